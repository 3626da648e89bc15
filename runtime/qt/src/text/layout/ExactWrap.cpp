#include "ExactWrap.h"

#include "LineFilling.h"
#include "QtRunning.h"

#include <QTextBoundaryFinder>
#include <QTextOption>

#include <algorithm>
#include <array>

namespace runtime::qt {

namespace {

// The text whose lines are filled at once (see filledLines).
constexpr qsizetype filledAtOnce = 4 * ExactWrap::window;
// The longest item of Qt's layout.
constexpr qsizetype longestItem = 4096;
// Paragraphs whose line starts are kept: each edit makes a paragraph anew,
// and undo brings the old one back.
constexpr std::size_t keptParagraphs = 512;
// After the first filled window for a font and width, one in this many is
// also laid out by Qt, to be held to it.
constexpr int checkedOneIn = 64;

// The fonts (by QFont::key) in which no line is filled any more: filling
// was found to part from Qt's layout there.
std::set<QString>& disprovedFonts()
{
    static std::set<QString> fonts;
    return fonts;
}

// Whether the lines filled and those laid out from one start agree as far
// as both go. From Qt 6.5 on, the lines laid out window by window may start
// a character or two from Qt's within `margin` of an item cut (see
// docs/design.md), so they are held to the filled ones apart from there.
bool agree(const std::vector<qsizetype>& filled, const std::vector<qsizetype>& laidOut,
           const std::vector<qsizetype>& cuts, qsizetype margin)
{
    const qsizetype reach = std::min(filled.back(), laidOut.back());
    const bool nearCutsDiffer = qtRunsAtLeast(6, 5);
    const auto held = [&](const std::vector<qsizetype>& starts) {
        std::vector<qsizetype> kept;
        for (const qsizetype start : starts) {
            const auto cut = std::lower_bound(cuts.begin(), cuts.end(), start - margin);
            if (start <= reach && (!nearCutsDiffer || cut == cuts.end() || *cut > start + margin))
                kept.push_back(start);
        }
        return kept;
    };
    return held(filled) == held(laidOut);
}

bool inLatinText(QChar c)
{
    // Inherited and Common signs go with the letters around them; every
    // character up to U+024F is Latin or Common.
    if (c.unicode() < 0x250)
        return true;
    const QChar::Script script = c.script();
    return script == QChar::Script_Latin || script <= QChar::Script_Common;
}

bool anyIn(const std::vector<qsizetype>& sorted, qsizetype from, qsizetype to)
{
    const auto first = std::lower_bound(sorted.begin(), sorted.end(), from);
    return first != sorted.end() && *first < to;
}

// A word longer than a few pieces is measured a piece at a time, the pieces
// cut where the paragraph's multiples of the piece's length fall, so that
// those of a long word are alike wherever a window starts.
constexpr qsizetype piece = 32;
// How much shorter a piece may be made, that it not end within a ligature.
constexpr qsizetype shortest = 3;
// How far back from the end of the text read a break is looked for to end
// what is measured, so that a word is measured whole.
constexpr qsizetype breakSearch = 256;

struct Kind
{
    bool plain = false;  // what LineFilling and WordAdvances can follow
    bool simple = false; // and breaks only after spaces, between letters and digits
};

Kind classify(char16_t c)
{
    if (c == u' ')
        return {true, true};
    if (c == 0x00a0) // a no-break space, which only the breaks found by Qt know
        return {true, false};
    const QChar ch(c);
    if (ch.isSurrogate() || ch.isSpace())
        return {};
    switch (ch.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return {};
    default:
        break;
    }
    const QChar::Script script = ch.script();
    if (script != QChar::Script_Latin && script != QChar::Script_Common)
        return {};
    return {true, (c >= u'0' && c <= u'9') || (ch.isLetter() && script == QChar::Script_Latin)};
}

Kind kindOf(char16_t c)
{
    static const auto latin = [] {
        std::array<Kind, 0x250> kinds;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            kinds[i] = classify(char16_t(i));
        return kinds;
    }();
    return c < latin.size() ? latin[c] : classify(c);
}

void addChunk(ExactWrap::Chunks& chunks, qsizetype start, qsizetype firstLine)
{
    chunks.starts.push_back(start);
    chunks.firstLines.push_back(firstLine);
    chunks.lines.emplace_back();
}

} // namespace

ExactWrap::ExactWrap(const TextDocument& document)
    : m_document(document)
{
}

ExactWrap::Paragraph& ExactWrap::paragraphOf(qsizetype paragraph) const
{
    const std::uint32_t key = m_document.paragraphKey(paragraph);
    const auto found = m_paragraphs.find(key);
    if (found != m_paragraphs.end())
        return found->second;
    if (m_paragraphs.size() >= keptParagraphs)
        m_paragraphs.clear();
    Paragraph& made = m_paragraphs[key];
    made.chunks = std::make_shared<Chunks>();
    addChunk(*made.chunks, 0, 0);
    return made;
}

bool ExactWrap::complete(qsizetype paragraph) const
{
    const auto found = m_paragraphs.find(m_document.paragraphKey(paragraph));
    return found != m_paragraphs.end() && found->second.chunks->complete;
}

qsizetype ExactWrap::lookahead() const
{
    // Where a line ends depends on the words after it as far as the next
    // line could reach, and no glyph is narrower than a pixel.
    return qsizetype(m_width) + 64;
}

void ExactWrap::scanItems(qsizetype paragraph, Chunks& chunks, qsizetype to) const
{
    to = std::min(to, m_document.paragraphLength(paragraph));
    if (!chunks.latin || chunks.scanned >= to)
        return;
    const QString text = m_document.paragraphText(paragraph, chunks.scanned, to - chunks.scanned);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype at = chunks.scanned + i;
        if (text[i] == u'\t') {
            chunks.itemStart = at + 1;
        } else if (!inLatinText(text[i])) {
            chunks.latin = false;
            return;
        } else if (at - chunks.itemStart == longestItem) {
            chunks.cuts.push_back(at);
            chunks.itemStart = at;
        }
    }
    chunks.scanned = to;
}

std::unique_ptr<QTextLayout> ExactWrap::shaped(qsizetype paragraph, qsizetype from,
                                               qsizetype to) const
{
    auto layout =
        std::make_unique<QTextLayout>(m_document.paragraphText(paragraph, from, to - from), m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    if (to <= longestItem)
        return layout;
    Chunks& chunks = *paragraphOf(paragraph).chunks;
    scanItems(paragraph, chunks, to);
    // A format range's ends cut the layout's items there; the format itself
    // changes nothing.
    QList<QTextLayout::FormatRange> ranges;
    int rangeStart = 0;
    for (auto cut = std::upper_bound(chunks.cuts.begin(), chunks.cuts.end(), from);
         cut != chunks.cuts.end() && *cut < to; ++cut) {
        const int at = int(*cut - from);
        ranges.append({rangeStart, at - rangeStart, {}});
        rangeStart = at;
    }
    if (!ranges.isEmpty()) {
        ranges.append({rangeStart, int(to - from) - rangeStart, {}});
        layout->setFormats(ranges);
    }
    return layout;
}

std::vector<qsizetype> ExactWrap::trustedStarts(qsizetype paragraph, Chunks& chunks, qsizetype from,
                                                qsizetype span) const
{
    // Item cuts are looked for beyond the window, for the chunks of before
    // an edit to be checked against (see takeChunkOfBefore).
    scanItems(paragraph, chunks, from + span + window + lookahead());
    // Where a line ends may depend on the text as far as a line's width
    // after it: the text laid out goes that far past the window, and only
    // the lines that start within the window are kept.
    const qsizetype length = m_document.paragraphLength(paragraph);
    const qsizetype to = std::min(from + span + lookahead(), length);
    const qsizetype sure = to == length ? to : to - lookahead();
    const std::unique_ptr<QTextLayout> layout = shaped(paragraph, from, to);
    std::vector<qsizetype> starts;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(m_width);
        const qsizetype lineStart = from + line.textStart();
        if (lineStart > sure)
            break;
        starts.push_back(lineStart);
    }
    layout->endLayout();
    // Lines as long as the window (at a huge width) are cut where it ends.
    if (starts.size() < 2)
        starts = {from, sure};
    return starts;
}

// The text a window's lines are filled from, and what is found of it step
// by step.
struct ExactWrap::FillingWindow
{
    qsizetype paragraph = 0;
    qsizetype from = 0;
    qsizetype length = 0;           // the paragraph's
    QString read;                   // from the character before `from`, when there is one
    const char16_t* text = nullptr; // at `from`
    qsizetype readLength = 0;       // from `from`
    bool readToEnd = false;
    qsizetype known = 0; // what is measured and filled
    bool simple = true;
    std::vector<std::uint8_t> breakBefore;
    std::vector<Advance> advances;
    std::vector<Overhang> overhangs;

    bool endsParagraph() const { return readToEnd && known == readLength; }
};

std::vector<qsizetype> ExactWrap::filledLines(qsizetype paragraph, Chunks& chunks, qsizetype from,
                                              qsizetype span, bool* toEnd) const
{
    if (toEnd != nullptr)
        *toEnd = false;
    if (m_rule == LineFilling::Rule::notRead || disprovedFonts().contains(m_fontKey))
        return {};
    FillingWindow plain;
    if (!readPlainText(plain, paragraph, chunks, from, span))
        return {};
    findBreaks(plain);
    endAtABreak(plain);
    if (!measureWords(plain, chunks))
        return {};
    const LineFilling::Text filling = fillingText(plain, chunks);
    std::vector<qsizetype> starts = LineFilling::lineStarts(filling, span, toEnd);
    for (qsizetype& start : starts)
        start += from;
    return starts;
}

bool ExactWrap::readPlainText(FillingWindow& plain, qsizetype paragraph, Chunks& chunks,
                              qsizetype from, qsizetype span) const
{
    plain.paragraph = paragraph;
    plain.from = from;
    plain.length = m_document.paragraphLength(paragraph);
    const qsizetype reach = std::min(plain.length, from + span + lookahead());
    // Past the text read, the cuts tell whether the item after each is a
    // whole one.
    scanItems(paragraph, chunks, reach + longestItem + 1);
    if (!chunks.latin)
        return false;
    const qsizetype first = from > 0 ? from - 1 : 0;
    plain.read = m_document.paragraphText(paragraph, first, reach - first);
    plain.text = reinterpret_cast<const char16_t*>(plain.read.utf16()) + (from - first);
    plain.readToEnd = reach == plain.length;
    // The last character read only follows what is measured; before one
    // that is not plain text, the one before it does.
    plain.readLength = reach - from;
    plain.known = plain.readLength - (plain.readToEnd ? 0 : 1);
    for (qsizetype i = 0; i < plain.readLength; ++i) {
        const Kind kind = kindOf(plain.text[i]);
        if (!kind.plain) {
            plain.known = std::min(plain.known, std::max<qsizetype>(0, i - 1));
            break;
        }
        plain.simple = plain.simple && kind.simple;
    }
    return true;
}

void ExactWrap::findBreaks(FillingWindow& plain) const
{
    const qsizetype known = plain.known;
    plain.breakBefore.assign(std::size_t(known) + 1, 0);
    if (plain.simple) {
        for (qsizetype i = 1; i <= known && i < plain.readLength; ++i)
            plain.breakBefore[std::size_t(i)] = plain.text[i - 1] == u' ' && plain.text[i] != u' ';
        return;
    }
    const qsizetype before = plain.text - reinterpret_cast<const char16_t*>(plain.read.utf16());
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, plain.read);
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        const qsizetype i = at - before;
        if (i > 0 && i <= known)
            plain.breakBefore[std::size_t(i)] = 1;
    }
}

void ExactWrap::endAtABreak(FillingWindow& plain) const
{
    if (plain.endsParagraph())
        return;
    // What is measured ends at a break, or else at a piece's end.
    const qsizetype known = plain.known;
    qsizetype end = known;
    while (end > 0 && end > known - breakSearch && !plain.breakBefore[std::size_t(end)])
        --end;
    if (end <= 0 || !plain.breakBefore[std::size_t(end)])
        end = known - (plain.from + known) % piece;
    plain.known = std::max<qsizetype>(0, end);
}

bool ExactWrap::measureWords(FillingWindow& plain, const Chunks& chunks) const
{
    // Each word, and each piece of a long one, measured where it stands.
    const bool endsParagraph = plain.readToEnd && plain.known == plain.readLength;
    const qsizetype from = plain.from;
    qsizetype known = plain.known;
    plain.advances.assign(std::size_t(known) + 1, Advance::inCluster);
    plain.overhangs.assign(std::size_t(known) + 1, Overhang::notKnown);
    auto nextCut = std::upper_bound(chunks.cuts.begin(), chunks.cuts.end(), from);
    for (qsizetype start = 0; start < known;) {
        const qsizetype cut = (nextCut == chunks.cuts.end() ? plain.length : *nextCut) - from;
        qsizetype end = start + 1;
        while (end < known && !plain.breakBefore[std::size_t(end)] && end != cut)
            ++end;
        const bool whole = end - start <= 2 * piece;
        qsizetype measured = start;
        while (measured < end) {
            qsizetype next = measured + piece - (from + measured) % piece;
            if (next - measured <= shortest)
                next += piece; // after a piece made shorter
            if (whole || next > end)
                next = end;
            const auto measure = [&] {
                const bool followed = !(next == known && endsParagraph) && next != cut;
                return m_advances.measure(plain.text + measured, next - measured, followed,
                                          plain.advances.data() + measured,
                                          plain.overhangs.data() + measured);
            };
            // A piece may not end within a ligature; one a little shorter does not.
            bool drawn = measure();
            for (qsizetype shorter = 0;
                 !drawn && !whole && shorter < shortest && next - 1 > measured; ++shorter) {
                --next;
                drawn = measure();
            }
            if (!drawn)
                break;
            measured = next;
        }
        if (measured < end) {
            known = measured;
            break;
        }
        if (!m_advances.pairsAgree()) {
            // Its kerning looks further than the next glyph: no word
            // measured apart is sure to be as wide as in its line.
            stopFilling();
            return false;
        }
        if (nextCut != chunks.cuts.end() && end == cut)
            ++nextCut;
        start = end;
    }
    plain.known = known;
    return true;
}

LineFilling::Text ExactWrap::fillingText(const FillingWindow& plain, const Chunks& chunks) const
{
    const qsizetype from = plain.from;
    LineFilling::Text filling;
    filling.text = plain.text;
    filling.breakBefore = plain.breakBefore.data();
    filling.known = plain.known;
    filling.endsParagraph = plain.endsParagraph();
    filling.advances = plain.advances.data();
    filling.overhangs = plain.overhangs.data();
    filling.atParagraphStart = from == 0;
    if (from > 0) {
        filling.before = plain.text[-1];
        filling.beforeOverhang = m_advances.overhang(plain.text[-1]);
    }
    // At an item's start the layout takes for the glyph before it the one
    // at the last index of the item before, in the new item: a glyph there
    // only when the new item is as long as the longest.
    for (auto at = std::lower_bound(chunks.cuts.begin(), chunks.cuts.end(), from);
         at != chunks.cuts.end() && *at <= from + plain.known; ++at) {
        filling.itemStarts.push_back(*at - from);
        const qsizetype last = *at + longestItem - 1;
        Overhang overhang = Overhang::noGlyph;
        if (std::binary_search(chunks.cuts.begin(), chunks.cuts.end(), last + 1))
            overhang = m_advances.overhang(
                m_document.paragraphText(plain.paragraph, last, 1).front().unicode());
        else if (chunks.scanned <= last + 1 && chunks.scanned < plain.length)
            overhang = Overhang::notKnown;
        filling.overhangBeforeItem.push_back(overhang);
    }
    filling.leastBearing = m_advances.leastBearing();
    filling.width = std::int64_t(std::min<qreal>(m_width, qreal(1 << 24)) * 64) + m_fillingError;
    filling.rule = m_rule;
    return filling;
}

// From the last start found, a window of text is laid out, and every line of
// it that the window's end cannot have changed is taken; after an edit, the
// chunks of before are taken as they were wherever they are sure to be the
// same. So the lines are found only as far down the paragraph as they are
// needed, and once.
std::shared_ptr<const ExactWrap::Chunks> ExactWrap::find(qsizetype paragraph, qsizetype column,
                                                         qsizetype chunks, qsizetype line) const
{
    Paragraph& found = paragraphOf(paragraph);
    const std::shared_ptr<Chunks> kept = found.chunks;
    Chunks& own = *kept;
    const qsizetype length = m_document.paragraphLength(paragraph);
    while (!own.complete &&
           (own.starts.back() <= column || qsizetype(own.starts.size()) <= chunks ||
            own.firstLines.back() <= line)) {
        const qsizetype from = own.starts.back();
        if (from + window >= length) {
            own.complete = true;
            break;
        }
        if (found.before && takeChunkOfBefore(paragraph, found))
            continue;
        std::vector<qsizetype> starts = filledLines(paragraph, own, from, filledAtOnce);
        bool filled = starts.size() >= 2;
        if (!filled) {
            starts = trustedStarts(paragraph, own, from);
        } else if (checksFilling()) {
            // All the lines filled, and those the text after them may move.
            std::vector<qsizetype> laidOut =
                trustedStarts(paragraph, own, from, filledAtOnce + 2 * lookahead());
            if (!agree(starts, laidOut, own.cuts, lookahead())) {
                qWarning("Lines filled in the font %s part from Qt's layout of them at %g px: "
                         "that font's lines are laid out from now on",
                         qPrintable(m_fontKey), m_width);
                stopFilling();
                // A chunk of a window, as those laid out always are.
                starts = trustedStarts(paragraph, own, from);
                filled = false;
            }
        }
        std::size_t end = starts.size() - 1;
        // A line that starts where a chunk of before started ends the chunk,
        // so that the chunks of before can be taken from there on.
        for (std::size_t i = 1; found.before && i < end; ++i) {
            if (starts[i] >= found.editEnd &&
                std::binary_search(found.before->starts.begin(), found.before->starts.end(),
                                   starts[i] - found.shift)) {
                end = i;
                break;
            }
        }
        if (!filled) {
            // Laid out on its own, the chunk's last glyph would lose its
            // kerning with the next chunk's first, and its last line could
            // end a character early: its lines are kept to be made so.
            own.lines.back().assign(starts.begin(), starts.begin() + std::ptrdiff_t(end));
            addChunk(own, starts[end], own.firstLines.back() + qsizetype(end));
            continue;
        }
        // Lines filled at once make chunks of about a window each, as quick
        // to lay out when shown.
        for (std::size_t first = 0, i = 1; i <= end; ++i) {
            if (i < end && starts[i] - starts[first] < window)
                continue;
            own.lines.back().assign(starts.begin() + std::ptrdiff_t(first),
                                    starts.begin() + std::ptrdiff_t(i));
            addChunk(own, starts[i], own.firstLines.back() + qsizetype(i - first));
            ++m_filledChunks;
            first = i;
        }
    }
    if (own.complete && !own.lastLinesTried) {
        own.lastLinesTried = true;
        // The last chunk's lines, to the paragraph's end.
        const qsizetype from = own.starts.back();
        bool toEnd = false;
        std::vector<qsizetype> starts = filledLines(paragraph, own, from, length - from, &toEnd);
        if (toEnd)
            own.lines.back() = std::move(starts);
    }
    return kept;
}

bool ExactWrap::fillingDisproved(const QFont& font)
{
    return disprovedFonts().contains(font.key());
}

void ExactWrap::stopFilling() const
{
    disprovedFonts().insert(m_fontKey);
}

bool ExactWrap::checksFilling() const
{
    if (m_checked.insert({m_fontKey, m_width}).second || ++m_sinceCheck >= checkedOneIn) {
        m_sinceCheck = 0;
        return true;
    }
    return false;
}

std::vector<qsizetype> ExactWrap::chunkLines(qsizetype paragraph, qsizetype chunk) const
{
    const std::shared_ptr<const Chunks> chunks = find(paragraph, -1, chunk + 1);
    return std::size_t(chunk) < chunks->lines.size() ? chunks->lines[std::size_t(chunk)]
                                                     : std::vector<qsizetype>();
}

bool ExactWrap::takeChunkOfBefore(qsizetype paragraph, Paragraph& found) const
{
    const qsizetype length = m_document.paragraphLength(paragraph);
    const Chunks& before = *found.before;
    Chunks& own = *found.chunks;
    const qsizetype from = own.starts.back();
    const qsizetype oldFrom = from - found.shift;
    const auto at = std::lower_bound(before.starts.begin(), before.starts.end(), oldFrom);
    if (from < found.editEnd || at == before.starts.end() || *at != oldFrom)
        return false;
    const std::size_t chunk = std::size_t(at - before.starts.begin());
    const bool last = chunk + 1 == before.starts.size();
    if (last && !before.complete) {
        found.before.reset(); // nothing more is known of before
        return false;
    }
    // The same text, but where it is cut into items in either layout, the
    // lines near the cut may break otherwise.
    const qsizetype oldLength = length - found.shift;
    const qsizetype oldEnd = last ? oldLength : before.starts[chunk + 1];
    const qsizetype oldReach = std::min(oldEnd + lookahead(), oldLength);
    if (!before.latin || before.scanned < oldReach || anyIn(before.cuts, oldFrom, oldReach))
        return false;
    const qsizetype reach = oldReach + found.shift;
    scanItems(paragraph, own, reach);
    if (!own.latin || own.scanned < reach || anyIn(own.cuts, from, reach))
        return false;
    std::vector<qsizetype>& lines = own.lines.back();
    lines = before.lines[chunk];
    for (qsizetype& start : lines)
        start += found.shift;
    if (last) {
        own.complete = true;
        own.lastLinesTried = !lines.empty(); // known from before, not filled again
    } else {
        addChunk(own, oldEnd + found.shift,
                 own.firstLines.back() + before.firstLines[chunk + 1] - before.firstLines[chunk]);
    }
    return true;
}

void ExactWrap::edited(qsizetype paragraph, std::uint32_t oldKey, qsizetype column,
                       qsizetype removed, qsizetype inserted, bool sameAfter)
{
    const auto old = m_paragraphs.find(oldKey);
    if (old == m_paragraphs.end())
        return;
    const std::shared_ptr<const Chunks> before = old->second.chunks;
    Paragraph& made = paragraphOf(paragraph);
    Chunks& own = *made.chunks;
    if (own.starts.size() > 1 || own.complete)
        return; // known already: an undo or a redo brought it back
    // The chunk with the edit and the one before it may break otherwise now
    // (a word shortened by the edit may move up a line); those before stay.
    const auto edit = std::upper_bound(before->starts.begin(), before->starts.end(), column);
    const auto kept = std::max<std::ptrdiff_t>(1, (edit - before->starts.begin()) - 1);
    own.starts.assign(before->starts.begin(), before->starts.begin() + kept);
    own.firstLines.assign(before->firstLines.begin(), before->firstLines.begin() + kept);
    own.lines.assign(before->lines.begin(), before->lines.begin() + kept);
    own.lines.back().clear(); // its end is not known yet
    // So do the item cuts before it; the scan goes on from the last of them.
    const auto cuts = std::upper_bound(before->cuts.begin(), before->cuts.end(), column);
    if (before->latin && cuts != before->cuts.begin()) {
        own.cuts.assign(before->cuts.begin(), cuts);
        own.itemStart = own.cuts.back();
        own.scanned = own.itemStart + 1;
    }
    if (sameAfter) {
        made.before = before;
        made.shift = inserted - removed;
        made.editEnd = column + inserted;
    }
}

} // namespace runtime::qt
