#include "ExactWrap.h"

#include <QTextOption>

#include <algorithm>

namespace runtime::qt {

namespace {

// The text laid out at once. Qt's layout of a word with nowhere to break
// costs more per character the longer the text.
constexpr qsizetype window = 1024;
// The longest item of Qt's layout.
constexpr qsizetype longestItem = 4096;
// Paragraphs whose line starts are kept: each edit makes a paragraph anew,
// and undo brings the old one back.
constexpr std::size_t keptParagraphs = 512;

bool inLatinText(QChar c)
{
    // Inherited and Common signs go with the letters around them.
    const QChar::Script script = c.script();
    return script == QChar::Script_Latin || script <= QChar::Script_Common;
}

bool anyIn(const std::vector<qsizetype>& sorted, qsizetype from, qsizetype to)
{
    const auto first = std::lower_bound(sorted.begin(), sorted.end(), from);
    return first != sorted.end() && *first < to;
}

void addChunk(ExactWrap::Chunks& chunks, qsizetype start, qsizetype firstLine)
{
    chunks.starts.push_back(start);
    chunks.firstLines.push_back(firstLine);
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

std::vector<qsizetype> ExactWrap::trustedStarts(qsizetype paragraph, Chunks& chunks,
                                                qsizetype from) const
{
    // Item cuts are looked for beyond the window, for the chunks of before
    // an edit to be checked against (see takeChunkOfBefore).
    scanItems(paragraph, chunks, from + 2 * window + lookahead());
    const qsizetype to = std::min(from + window, m_document.paragraphLength(paragraph));
    const std::unique_ptr<QTextLayout> layout = shaped(paragraph, from, to);
    std::vector<qsizetype> starts;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(m_width);
        starts.push_back(from + line.textStart());
    }
    layout->endLayout();
    if (starts.size() >= 3)
        starts.pop_back();
    // Lines as long as the window (at a huge width) are cut where it ends.
    if (starts.size() < 2)
        starts = {from, from + window};
    return starts;
}

// From the last start found, a window of text is laid out, and every line of
// it that the window's end cannot have changed is taken; after an edit, the
// chunks of before are taken as they were wherever they are sure to be the
// same. So the lines are found only as far down the paragraph as they are
// needed, and once.
const ExactWrap::Chunks& ExactWrap::find(qsizetype paragraph, qsizetype column, qsizetype chunks,
                                         qsizetype line) const
{
    Paragraph& found = paragraphOf(paragraph);
    Chunks& own = *found.chunks;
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
        const std::vector<qsizetype> starts = trustedStarts(paragraph, own, from);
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
        addChunk(own, starts[end], own.firstLines.back() + qsizetype(end));
    }
    return own;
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
    if (last)
        own.complete = true;
    else
        addChunk(own, oldEnd + found.shift,
                 own.firstLines.back() + before.firstLines[chunk + 1] - before.firstLines[chunk]);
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
