#include "runtime/qt/text/TextDocument.h"

#include "ParagraphList.h"
#include "TypedText.h"
#include "Utf16Scan.h"
#include "runtime/AppendOnly.h"
#include "runtime/DisplayText.h"
#include "runtime/Failure.h"
#include "runtime/TextRoutines.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace runtime::qt {

namespace {

// The top bit of a paragraph's `ref`. Without it the other 31 bits are a byte offset into the
// loaded text; with it they are an index into the edited paragraphs.
constexpr std::uint32_t editedFlag = 0x8000'0000u;

// From this many characters on, a pasted text is kept as the string it came
// in rather than copied.
constexpr qsizetype keptWhole = 4096;

// `text` cut at its paragraph breaks.
std::vector<QStringView> linesOf(QStringView text)
{
    std::vector<QStringView> lines;
    const char16_t* units = text.utf16();
    const auto size = std::size_t(text.size());
    std::size_t start = 0;
    for (std::size_t at = utf16::nextBreak(units, 0, size); at < size;
         at = utf16::nextBreak(units, start, size)) {
        lines.push_back(text.sliced(qsizetype(start), qsizetype(at - start)));
        if (units[at] == u'\r' && at + 1 < size && units[at + 1] == u'\n')
            ++at;
        start = at + 1;
    }
    lines.push_back(text.sliced(qsizetype(start)));
    return lines;
}

} // namespace

// One entry for each paragraph that makeParagraph() made. An entry must stay as it is once added,
// because the history and snapshots still find it by its index.
struct TextDocument::EditedParagraphs : AppendOnly<Pieces, std::size_t{1} << 12>
{
};

struct TextDocument::Edit
{
    // The index of the first paragraph swapped. Undo puts `removed` in place of `inserted` here
    // and redo does the reverse, so the index holds only while edits are undone and redone
    // strictly in order.
    qsizetype first = 0;
    ParagraphRun removed;
    ParagraphRun inserted;
    // Where the replaced text began and ended, and where the new text ends;
    // an undo leaves the caret at `undone`.
    TextPosition from;
    TextPosition undone;
    TextPosition after;
    // Where the characters that typing put in, or a deletion took out, are
    // kept (typed or the text's own), and how many: edits merge only over
    // characters that lie side by side there, as Qt's undo steps do.
    Piece source;
    EditKind kind = EditKind::other;
    // How many characters every edit up to this one has put in, line breaks
    // too, counted as Qt's document appends them to the one store it keeps
    // its text in; an undo or a redo puts back what is there already.
    qint64 putInUpTo = 0;
};

TextDocument::TextDocument()
    : m_typed(std::make_shared<TypedText>())
    , m_edited(std::make_shared<EditedParagraphs>())
    , m_paragraphs(std::make_unique<ParagraphList>())
{
    m_paragraphs->assign(runtime::crLfPieces(m_text), 0);
}

TextDocument::~TextDocument() = default;
TextDocument::TextDocument(TextDocument&&) noexcept = default;
TextDocument& TextDocument::operator=(TextDocument&&) noexcept = default;

void TextDocument::setText(const runtime::Text& text)
{
    // A paragraph's reference holds a byte offset below the flag that marks
    // an edited paragraph: a longer text would be misread, so it is refused.
    if (text.size() >= editedFlag)
        throw runtime::Failure("A text of " + std::to_string(text.size()) +
                               " bytes is too long for a text box");
    // Nothing has changed before this point, so a refused text leaves the document as it was.
    m_text = text;
    // Fresh stores: a snapshot may still read the old ones.
    m_typed = std::make_shared<TypedText>();
    m_edited = std::make_shared<EditedParagraphs>();
    // The old steps point into the old text and stores by offset and index, which would mean other
    // characters in the new ones.
    m_history.clear();
    m_done = 0;
    m_putIn = 0;

    // The paragraphs are the pieces between CR LF pairs.
    m_paragraphs->assign(runtime::crLfPieces(text), std::uint32_t(text.size()));
}

std::shared_ptr<const TextDocument> TextDocument::snapshot() const
{
    // The history is not copied, so the copy has nothing to undo. Later edits here only add to the
    // shared stores and change this document's own list, which leaves the copy's text as it was.
    auto copy = std::make_shared<TextDocument>();
    copy->m_text = m_text;
    copy->m_typed = m_typed;
    copy->m_edited = m_edited;
    *copy->m_paragraphs = *m_paragraphs;
    return copy;
}

// Tells whether an edit would fit; replace() makes no such check itself, so it has to be asked
// first. With the limit at 100 and 100 characters present, putting 5 in place of 5 passes and 6 in
// place of 5 does not.
bool TextDocument::canReplace(TextPosition from, TextPosition to, qint64 inserted, bool typed) const
{
    const qint64 removed = std::abs(offsetOf(to) - offsetOf(from));
    // Typed text is found by 32-bit offsets, however much of it undo keeps.
    return inserted >= 0 && characterCount() - removed + inserted <= m_characterLimit &&
           (!typed ||
            m_typed->size() + std::size_t(inserted) <= std::numeric_limits<std::uint32_t>::max());
}

bool TextDocument::sharesTextWith(const TextDocument& source) const noexcept
{
    // Compares where the text is kept, not what it says: equal words in separate stores give
    // false, since the offsets of one document mean nothing in the other. A snapshot taken before
    // setText() no longer matches afterwards.
    return source.m_typed == m_typed && source.m_edited == m_edited &&
           source.m_text.bytes().data() == m_text.bytes().data() &&
           source.m_text.size() == m_text.size();
}

qsizetype TextDocument::paragraphCount() const noexcept
{
    return m_paragraphs->size();
}

qint64 TextDocument::characterCount() const noexcept
{
    return m_paragraphs->characterCount();
}

Paragraph TextDocument::paragraphAt(qsizetype paragraph) const
{
    return m_paragraphs->at(paragraph);
}

qsizetype TextDocument::paragraphLength(qsizetype paragraph) const
{
    return paragraphAt(paragraph).length;
}

std::uint32_t TextDocument::paragraphKey(qsizetype paragraph) const
{
    // An edit gives the paragraphs it makes new refs, and an undo brings the old ref back with the
    // old text, so a key can stand for the text in a cache. This holds only until setText(), after
    // which the same key may mean other text.
    return paragraphAt(paragraph).ref;
}

QString TextDocument::paragraphText(qsizetype paragraph, qsizetype from, qsizetype length) const
{
    const Paragraph p = paragraphAt(paragraph);
    from = std::clamp<qsizetype>(from, 0, p.length);
    // A negative length means up to the paragraph's end, and a longer one than is left is cut:
    // from 3 with length 10 in a paragraph of 5 gives 2 characters.
    const qsizetype to = length < 0 ? p.length : std::min<qsizetype>(p.length, from + length);
    QString text(to - from, Qt::Uninitialized);
    Pieces pieces;
    writeSlice(p, from, to, pieces, text.data());
    return text;
}

// `out` needs room for `to - from` characters, and the return value points just past the last one
// written, so that text() can go on from there. `pieces` is only scratch space, handed in so that
// a loop over many paragraphs can use it again.
QChar* TextDocument::writeSlice(Paragraph paragraph, qsizetype from, qsizetype to, Pieces& pieces,
                                QChar* out) const
{
    pieces.clear();
    appendSlice(pieces, paragraph, from, to);
    // One byte is shown as exactly one character, which is why columns and byte offsets can be
    // added to each other throughout.
    const std::array<char16_t, 256>& shown = runtime::byteCharacters();
    for (const Piece& piece : pieces) {
        if (piece.typed) {
            m_typed->copy(piece.start, piece.length, out);
        } else {
            // Read as unsigned because the byte is an index: 0xE9 must pick entry 233, where a
            // signed char would give -23.
            const auto* bytes =
                reinterpret_cast<const unsigned char*>(m_text.bytes().data()) + piece.start;
            for (std::uint32_t i = 0; i < piece.length; ++i)
                out[i] = QChar(shown[bytes[i]]);
        }
        out += piece.length;
    }
    return out;
}

namespace {

// The ASCII punctuation that makes words of its own when the caret moves.
bool isSeparator(QChar c)
{
    static constexpr std::u16string_view separators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|";
    return separators.find(c.unicode()) != std::u16string_view::npos;
}

bool isWordCharacter(QChar c)
{
    return !c.isSpace() && !isSeparator(c);
}

bool isSpace(QChar c)
{
    return c.isSpace();
}

} // namespace

const CharacterKind& CharacterKind::wordCharacters()
{
    static const CharacterKind kind(isWordCharacter, 1);
    return kind;
}

const CharacterKind& CharacterKind::separators()
{
    static const CharacterKind kind(isSeparator, 2);
    return kind;
}

const CharacterKind& CharacterKind::spaces()
{
    static const CharacterKind kind(isSpace, 4);
    return kind;
}

CharacterKind::CharacterKind(bool (*in)(QChar))
    : CharacterKind(in, 0)
{
}

CharacterKind::CharacterKind(bool (*in)(QChar), std::uint8_t noted)
    : m_in(in)
    , m_noted(noted)
{
    const std::array<char16_t, 256>& shown = runtime::byteCharacters();
    for (unsigned value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        if (in(QChar(shown[byte])))
            m_bytes.insert(byte);
        if (in(QChar(char16_t(value))))
            m_latin.insert(byte);
    }
}

qsizetype TextDocument::endOfRun(qsizetype paragraph, qsizetype from,
                                 const CharacterKind& kind) const
{
    const Paragraph p = paragraphAt(paragraph);
    from = std::clamp<qsizetype>(from, 0, p.length);
    Pieces pieces;
    appendSlice(pieces, p, from, p.length);
    qsizetype column = from;
    for (const Piece& piece : pieces) {
        if (piece.typed) {
            const std::size_t stop =
                m_typed->endOfRun(piece.start, std::size_t(piece.start) + piece.length, kind);
            column += qsizetype(stop - piece.start);
            if (stop < std::size_t(piece.start) + piece.length)
                return column;
        } else {
            const std::string_view bytes = m_text.bytes().substr(piece.start, piece.length);
            const std::size_t stop = kind.bytes().endOfRun(bytes, 0);
            column += qsizetype(stop);
            if (stop < bytes.size())
                return column;
        }
    }
    return column;
}

qsizetype TextDocument::startOfRun(qsizetype paragraph, qsizetype to,
                                   const CharacterKind& kind) const
{
    const Paragraph p = paragraphAt(paragraph);
    to = std::clamp<qsizetype>(to, 0, p.length);
    Pieces pieces;
    appendSlice(pieces, p, 0, to);
    qsizetype column = to;
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        if (piece->typed) {
            const std::size_t end = std::size_t(piece->start) + piece->length;
            const std::size_t start = m_typed->startOfRun(piece->start, end, kind);
            column -= qsizetype(end - start);
            if (start > piece->start)
                return column;
        } else {
            const std::string_view bytes = m_text.bytes().substr(piece->start, piece->length);
            const std::size_t start = kind.bytes().startOfRun(bytes, bytes.size());
            column -= qsizetype(bytes.size() - start);
            if (start > 0)
                return column;
        }
    }
    return column;
}

qint64 TextDocument::offsetOf(TextPosition position) const
{
    position = clamped(position);
    return m_paragraphs->offsetOf(position.paragraph) + position.column;
}

TextPosition TextDocument::positionAt(qint64 offset) const
{
    // The offset counts one character for a paragraph break, as offsetOf() does. If paragraph 3
    // starts at offset 50, offset 52 is column 2 of it; a column outside the paragraph is pulled
    // back into it.
    const qsizetype paragraph = m_paragraphs->indexAt(offset);
    const qint64 column = offset - m_paragraphs->offsetOf(paragraph);
    return clamped({paragraph, qsizetype(std::max<qint64>(0, column))});
}

TextPosition TextDocument::end() const
{
    const qsizetype last = paragraphCount() - 1;
    return {last, paragraphLength(last)};
}

TextPosition TextDocument::clamped(TextPosition position) const
{
    // The paragraph goes first, since the column's limit is read from it. With 3 paragraphs, the
    // last of 4 characters, {9, 50} becomes {2, 4} and {9, 1} becomes {2, 1}. There must be at
    // least one paragraph, or the range would be upside down.
    position.paragraph = std::clamp<qsizetype>(position.paragraph, 0, paragraphCount() - 1);
    position.column =
        std::clamp<qsizetype>(position.column, 0, paragraphLength(position.paragraph));
    return position;
}

QString TextDocument::text(TextPosition from, TextPosition to) const
{
    from = clamped(from);
    to = clamped(to);
    if (to < from)
        std::swap(from, to);
    // Written in place, paragraph after paragraph: a screen reader may ask
    // for all of a huge text at once.
    QString text(qsizetype(offsetOf(to) - offsetOf(from)), Qt::Uninitialized);
    QChar* out = text.data();
    Pieces pieces;
    for (qsizetype p = from.paragraph; p <= to.paragraph; ++p) {
        const Paragraph paragraph = paragraphAt(p);
        const qsizetype start = p == from.paragraph ? from.column : 0;
        const qsizetype end = p == to.paragraph ? to.column : paragraph.length;
        if (p > from.paragraph)
            *out++ = u'\n';
        out = writeSlice(paragraph, start, end, pieces, out);
    }
    // The size came from offsets and the writing went by pieces; they agree only while a break
    // counts as one character in both. From {0, 1} to {1, 1} in "ab", "cd" that is 3: "b\nc".
    Q_ASSERT(out == text.data() + text.size());
    return text;
}

TextPosition TextDocument::replace(TextPosition from, TextPosition to, QStringView text,
                                   EditKind kind)
{
    return replaceWithText(from, to, text, nullptr, kind);
}

TextPosition TextDocument::replaceKeeping(TextPosition from, TextPosition to, const QString& text,
                                          EditKind kind)
{
    return replaceWithText(from, to, text, &text, kind);
}

TextPosition TextDocument::replaceWithText(TextPosition from, TextPosition to, QStringView text,
                                           const QString* whole, EditKind kind)
{
    from = clamped(from);
    to = clamped(to);
    if (to < from)
        std::swap(from, to);
    if (from == to && text.isEmpty())
        return from;
    const Paragraph first = paragraphAt(from.paragraph);
    const Paragraph last = paragraphAt(to.paragraph);
    const std::vector<QStringView> lines = linesOf(text);
    const auto typedStart = std::uint32_t(m_typed->size());
    // A long text is kept as it came, its breaks too, and its lines are
    // pieces of it; a short one is copied a line at a time.
    const bool kept = whole != nullptr && whole->size() >= keptWhole;
    if (kept)
        m_typed->adopt(*whole);

    std::vector<Paragraph> made;
    Pieces pieces;
    appendSlice(pieces, first, 0, from.column);
    qsizetype column = from.column;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (line > 0) {
            made.push_back(makeParagraph(std::move(pieces)));
            pieces.clear();
            column = 0;
        }
        if (!lines[line].isEmpty()) {
            const auto start = kept ? typedStart + std::uint32_t(lines[line].data() - whole->data())
                                    : std::uint32_t(m_typed->size());
            const Piece typed{start, std::uint32_t(lines[line].size()), true};
            if (!kept)
                m_typed->append(lines[line]);
            if (!pieces.empty() && pieces.back().typed &&
                pieces.back().start + pieces.back().length == typed.start)
                pieces.back().length += typed.length;
            else
                pieces.push_back(typed);
            column += typed.length;
        }
    }
    const TextPosition after{from.paragraph + qsizetype(lines.size()) - 1, column};
    appendSlice(pieces, last, to.column, last.length);
    made.push_back(makeParagraph(std::move(pieces)));

    Edit edit;
    if (kind == EditKind::typing || kind == EditKind::paste)
        edit.source = {typedStart, std::uint32_t(m_typed->size()) - typedStart, true};
    else if (kind == EditKind::deletion && from.paragraph == to.paragraph)
        edit.source = sourceOf(first, from.column, to.column);
    return putIn(std::move(edit), from, to, after, ParagraphRun(made), kind);
}

// Puts in a stretch of a document that shares this one's stores without copying a character: the
// ends are cut into pieces and the whole paragraphs between them keep their refs. It needs
// sharesTextWith(source), as those refs would otherwise point at unrelated text.
TextPosition TextDocument::replace(TextPosition from, TextPosition to, const TextDocument& source,
                                   TextPosition sourceFrom, TextPosition sourceTo, EditKind kind)
{
    Q_ASSERT(sharesTextWith(source));
    from = clamped(from);
    to = clamped(to);
    if (to < from)
        std::swap(from, to);
    sourceFrom = source.clamped(sourceFrom);
    sourceTo = source.clamped(sourceTo);
    if (sourceTo < sourceFrom)
        std::swap(sourceFrom, sourceTo);
    if (from == to && sourceFrom == sourceTo)
        return from;
    const Paragraph first = paragraphAt(from.paragraph);
    const Paragraph last = paragraphAt(to.paragraph);
    const Paragraph sourceFirst = source.paragraphAt(sourceFrom.paragraph);
    const Paragraph sourceLast = source.paragraphAt(sourceTo.paragraph);
    // The source's paragraphs are kept in this document's own stores, so
    // their pieces are this document's pieces.
    Pieces head;
    appendSlice(head, first, 0, from.column);
    TextPosition after;
    ParagraphRun inserted;
    if (sourceFrom.paragraph == sourceTo.paragraph) {
        appendSlice(head, sourceFirst, sourceFrom.column, sourceTo.column);
        after = {from.paragraph, from.column + sourceTo.column - sourceFrom.column};
        appendSlice(head, last, to.column, last.length);
        inserted = ParagraphRun({makeParagraph(std::move(head))});
    } else {
        appendSlice(head, sourceFirst, sourceFrom.column, sourceFirst.length);
        Pieces tail;
        appendSlice(tail, sourceLast, 0, sourceTo.column);
        appendSlice(tail, last, to.column, last.length);
        after = {from.paragraph + sourceTo.paragraph - sourceFrom.paragraph, sourceTo.column};
        inserted = ParagraphRun({makeParagraph(std::move(head))});
        // Only the paragraphs strictly between the two ends: from source paragraph 2 to 5 these
        // are 3 and 4, so 5 - 2 - 1 = 2.
        inserted.append(source.m_paragraphs->copy(sourceFrom.paragraph + 1,
                                                  sourceTo.paragraph - sourceFrom.paragraph - 1));
        inserted.append(ParagraphRun({makeParagraph(std::move(tail))}));
    }

    Edit edit;
    // Typing right after it goes on from where the typed text stands now,
    // as it does after a paste of typed text.
    if (kind == EditKind::typing || kind == EditKind::paste)
        edit.source = {std::uint32_t(m_typed->size()), 0, true};
    return putIn(std::move(edit), from, to, after, inserted, kind);
}

// The common end of both replace() methods: swaps whole paragraphs, `from` through `to`, for
// `inserted` and records the step. `from` and `to` must be clamped and in order by now, and
// `after` is a place in the new text.
TextPosition TextDocument::putIn(Edit edit, TextPosition from, TextPosition to, TextPosition after,
                                 const ParagraphRun& inserted, EditKind kind)
{
    edit.first = from.paragraph;
    edit.inserted = inserted;
    edit.removed =
        m_paragraphs->replace(from.paragraph, to.paragraph - from.paragraph + 1, edit.inserted);
    edit.from = from;
    edit.undone = to;
    edit.after = after;
    edit.kind = kind;
    // Must come after the swap, as `after` may not exist in the old text; the offset of `from` is
    // the same in both. For "X\nY" the difference is 3, and for a plain deletion 0.
    edit.putInUpTo = m_putIn + offsetOf(after) - offsetOf(from);
    record(std::move(edit));
    return after;
}

bool TextDocument::canUndo() const noexcept
{
    // Steps below `m_done` are in the text and those from it on are undone. After 5 steps and 2
    // undos it is 3: undo takes step 2 next and redo step 3.
    return m_done > 0;
}

bool TextDocument::canRedo() const noexcept
{
    return m_done < m_history.size();
}

std::optional<TextDocument::Step> TextDocument::nextUndo() const
{
    if (!canUndo())
        return std::nullopt;
    const Edit& edit = m_history[m_done - 1];
    // The stretch from `from` to `after` is what stands in the text now and `undone` is where it
    // will end after the undo; nextRedo() gives the two ends the other way round.
    return Step{edit.from, edit.after, edit.undone};
}

std::optional<TextDocument::Step> TextDocument::nextRedo() const
{
    if (!canRedo())
        return std::nullopt;
    const Edit& edit = m_history[m_done];
    return Step{edit.from, edit.undone, edit.after};
}

std::optional<TextSelection> TextDocument::undo()
{
    if (!canUndo())
        return std::nullopt;
    const Edit& edit = m_history[--m_done];
    // The step stays in the history for redo(). `m_putIn` is left alone on purpose, as record()
    // tells by it whether something was put in and undone in between.
    m_paragraphs->replace(edit.first, qsizetype(edit.inserted.size()), edit.removed);
    return TextSelection{edit.undone, edit.undone};
}

std::optional<TextSelection> TextDocument::redo()
{
    if (!canRedo())
        return std::nullopt;
    const Edit& edit = m_history[m_done++];
    m_paragraphs->replace(edit.first, qsizetype(edit.removed.size()), edit.inserted);
    return TextSelection{edit.after, edit.after};
}

// Adds the pieces that make up columns `from` to `to` after those already in `pieces`, joining two
// that lie side by side in the same store. An empty or reversed range adds nothing.
void TextDocument::appendSlice(Pieces& pieces, Paragraph paragraph, qsizetype from,
                               qsizetype to) const
{
    if (from >= to)
        return;
    const auto add = [&pieces](Piece piece) {
        if (!pieces.empty() && pieces.back().typed == piece.typed &&
            pieces.back().start + pieces.back().length == piece.start)
            pieces.back().length += piece.length;
        else
            pieces.push_back(piece);
    };
    if (!(paragraph.ref & editedFlag)) {
        // An unedited paragraph is one stretch of bytes: ref 100 with columns 3 to 8 gives 5 bytes
        // at 103.
        add({paragraph.ref + std::uint32_t(from), std::uint32_t(to - from), false});
        return;
    }
    qsizetype start = 0;
    // `start` and `end` are the piece's columns in the paragraph. For pieces of 4 and 6 characters
    // and columns 2 to 7, the first gives its last 2 and the second its first 3.
    for (const Piece& piece : (*m_edited)[paragraph.ref & ~editedFlag]) {
        const qsizetype end = start + piece.length;
        const qsizetype cutFrom = std::max(from, start);
        const qsizetype cutTo = std::min(to, end);
        if (cutFrom < cutTo)
            add({piece.start + std::uint32_t(cutFrom - start), std::uint32_t(cutTo - cutFrom),
                 piece.typed});
        start = end;
        if (start >= to)
            break;
    }
}

// Adds a new entry even if the same pieces are there already, so the ref is new too: the third
// entry has index 2 and ref 0x80000002. No pieces make an empty paragraph.
Paragraph TextDocument::makeParagraph(Pieces pieces)
{
    std::uint32_t length = 0;
    for (const Piece& piece : pieces)
        length += piece.length;
    m_edited->append(std::move(pieces));
    return {std::uint32_t(m_edited->size() - 1) | editedFlag, length};
}

void TextDocument::record(Edit edit)
{
    // As in Qt's undo, typing goes on in the step before it only when
    // nothing else was put in since that step: not after a line break that
    // was undone, but after an undone deletion.
    const qint64 putInBefore = m_putIn;
    m_putIn = edit.putInUpTo;
    // A new edit drops the steps that were undone. This comes before the merge so that the
    // history's back is the last step still in the text.
    m_history.resize(m_done);
    if (!m_history.empty() && mergeWithLast(edit, putInBefore))
        return;
    m_history.push_back(std::move(edit));
    m_done = m_history.size();
}

// Tries to widen the last step to cover `edit` as well. On false both are unchanged, so record()
// can still add `edit` as a step of its own.
bool TextDocument::mergeWithLast(Edit& edit, qint64 putInBefore)
{
    Edit& last = m_history.back();
    // The edit must change exactly the paragraph the last step left at its end. If that step put
    // in 3 paragraphs from 4 on, this is paragraph 6, and its content must still be the same.
    if (edit.inserted.size() != 1 || edit.removed.size() != 1 || last.inserted.empty() ||
        edit.removed.front() != last.inserted.back() ||
        edit.first != last.first + qsizetype(last.inserted.size()) - 1 ||
        edit.source.typed != last.source.typed || edit.source.length == 0)
        return false;
    const bool followsInSource = last.source.start + last.source.length == edit.source.start;
    if (edit.kind == EditKind::typing) {
        // Typing on where the last typing or paste ended, with nothing
        // selected (Qt's undo takes typing after a paste with the paste,
        // unless the paste ended in a line break, which Qt's document keeps
        // as a step of another kind).
        const bool pasteEndedInBreak = last.kind == EditKind::paste && last.after.column == 0;
        if ((last.kind != EditKind::typing && last.kind != EditKind::paste) || pasteEndedInBreak ||
            edit.from != edit.undone || edit.from != last.after || !followsInSource ||
            last.putInUpTo != putInBefore)
            return false;
        last.source.length += edit.source.length;
    } else if (edit.kind == EditKind::deletion && last.kind == EditKind::deletion) {
        // A deletion inside one paragraph that touches the last one: a Delete
        // at the same place, or a Backspace just before it.
        if (last.removed.size() != 1)
            return false;
        // Delete: the first took column 5 and the next character has since moved to 5. In the text
        // before both, the removed stretch ran from 5 to 7, so `undone` grows from 6 to 7.
        if (edit.from == last.after && followsInSource) {
            last.undone.column += edit.undone.column - edit.from.column;
            last.source.length += edit.source.length;
        } else if (edit.undone == last.after &&
                   edit.source.start + edit.source.length == last.source.start) {
            // Backspace: after column 5 was deleted, column 4 goes too. The source grows at its
            // front, and `undone` stays at 6, where the stretch ended before both.
            last.source = {edit.source.start, edit.source.length + last.source.length,
                           edit.source.typed};
        } else {
            return false;
        }
        last.from = edit.from;
    } else {
        return false;
    }
    // Only the last paragraph put in changes, so the others of a longer paste stay. `removed` is
    // left as it was, which makes one undo go back to before the first of the merged edits.
    last.inserted.setBack(edit.inserted.front());
    last.after = edit.after;
    last.putInUpTo = edit.putInUpTo;
    return true;
}

TextDocument::Piece TextDocument::sourceOf(Paragraph paragraph, qsizetype from, qsizetype to) const
{
    // appendSlice() joins what lies side by side, so more than one piece here means there is a gap
    // or a change of store between them.
    Pieces pieces;
    appendSlice(pieces, paragraph, from, to);
    // Characters that do not lie side by side in one place have no source
    // to merge over.
    return pieces.size() == 1 ? pieces.front() : Piece{};
}

} // namespace runtime::qt
