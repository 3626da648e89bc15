#pragma once

#include "runtime/ByteSet.h"
#include "runtime/Text.h"

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace runtime::qt {

// A kind of character, for finding runs of it: which characters belong,
// and which of the text's bytes show as one that belongs.
class CharacterKind
{
public:
    explicit CharacterKind(bool (*in)(QChar));

    // The kinds the moves by words go over: characters of a word, the ASCII
    // punctuation that makes words of its own, and white space. What was
    // typed and pasted notes where long runs of these lie.
    static const CharacterKind& wordCharacters();
    static const CharacterKind& separators();
    static const CharacterKind& spaces();

    bool contains(QChar c) const
    {
        return c.unicode() < 256 ? m_latin.contains(static_cast<unsigned char>(c.unicode()))
                                 : m_in(c);
    }
    const runtime::ByteSet& bytes() const noexcept { return m_bytes; }
    // This kind's bit among the kinds typed text notes; 0 for any other kind.
    std::uint8_t noted() const noexcept { return m_noted; }

private:
    CharacterKind(bool (*in)(QChar), std::uint8_t noted);

    bool (*m_in)(QChar);
    runtime::ByteSet m_bytes; // the bytes whose shown character belongs
    runtime::ByteSet m_latin; // the characters below 256 that belong
    std::uint8_t m_noted = 0;
};

struct Paragraph;
class ParagraphList;
class TypedText;
class ParagraphRun;

// A place between two characters: a paragraph and a column in it.
struct TextPosition
{
    qsizetype paragraph = 0;
    qsizetype column = 0;

    friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};

struct TextSelection
{
    TextPosition anchor;
    TextPosition caret;

    friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

// The text of a text view: the shown text's bytes, held once and shared, plus
// what the user has typed. Paragraphs are the pieces between CR LF pairs; each
// byte is one character (see runtime::displayText). An edit never copies the
// bytes: an edited paragraph is a list of pieces of the bytes and of the typed
// text, and undo puts the paragraphs of before back in place.
class TextDocument
{
public:
    enum class EditKind { typing, deletion, paste, other };

    TextDocument();
    ~TextDocument();
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;
    TextDocument(TextDocument&&) noexcept;
    TextDocument& operator=(TextDocument&&) noexcept;

    // Replaces everything and forgets the edits. The text is shorter than 2 GiB.
    void setText(const runtime::Text& text);

    // The text as it stands now, made in a moment whatever its size: it
    // shares what this document holds, which edits only ever add to, so
    // later edits leave it as it was. It has no history of edits.
    std::shared_ptr<const TextDocument> snapshot() const;

    // A document holds at most this many characters (2^31 - 1, as the
    // offsets of screen readers and scroll bars count): an edit that would
    // pass it is refused. Tests lower it.
    static constexpr qint64 characterLimit = 0x7fff'ffff;
    void setCharacterLimit(qint64 limit) noexcept { m_characterLimit = limit; }
    // Whether putting `inserted` characters in place of what lies between
    // `from` and `to` keeps the document within its limits; `typed` when
    // they are new text to keep, not a part of a snapshot (see replace()).
    bool canReplace(TextPosition from, TextPosition to, qint64 inserted, bool typed = true) const;

    qsizetype paragraphCount() const noexcept;
    qsizetype paragraphLength(qsizetype paragraph) const;
    // Stands for the paragraph's content: equal keys, equal text.
    std::uint32_t paragraphKey(qsizetype paragraph) const;
    QString paragraphText(qsizetype paragraph, qsizetype from = 0, qsizetype length = -1) const;
    // The run of characters of `kind` in a paragraph that starts at `from`:
    // the first column from there on whose character is not of it (the
    // paragraph's length when none is); and the one that ends at `to`: the
    // column where it starts. The text's bytes are looked at many at a time,
    // so that a run as long as the paragraph costs about reading it.
    qsizetype endOfRun(qsizetype paragraph, qsizetype from, const CharacterKind& kind) const;
    qsizetype startOfRun(qsizetype paragraph, qsizetype to, const CharacterKind& kind) const;

    // Offsets count a line break between paragraphs as one character.
    qint64 characterCount() const noexcept;
    qint64 offsetOf(TextPosition position) const;
    TextPosition positionAt(qint64 offset) const;
    TextPosition end() const;
    TextPosition clamped(TextPosition position) const;
    // The text between two positions, paragraphs joined by '\n'.
    QString text(TextPosition from, TextPosition to) const;

    // Puts `text` in place of what lies between `from` and `to`; CR LF, CR,
    // LF, U+2028 and U+2029 in it break paragraphs. Returns where the new text
    // ends. Replacing nothing by nothing is no edit. As in Qt's text boxes,
    // consecutive typing is one step of undo (with a paste just before it),
    // and so are deletions one after another that touch (Delete and
    // Backspace inside one paragraph).
    TextPosition replace(TextPosition from, TextPosition to, QStringView text,
                         EditKind kind = EditKind::other);
    // The same, but a long `text` is kept as the string it is, shared with
    // its other holders, rather than copied: a paste costs about a look at
    // each of its characters.
    TextPosition replaceKeeping(TextPosition from, TextPosition to, const QString& text,
                                EditKind kind = EditKind::other);
    // Whether `source` keeps its text where this document does: a snapshot
    // of it, made since its text was last set.
    bool sharesTextWith(const TextDocument& source) const noexcept;
    // The same with the text between `sourceFrom` and `sourceTo` of such a
    // source, which goes in as the paragraphs it is made of: nothing is
    // copied, so a paste of a whole huge text costs about a pointer for
    // every few thousand of its lines.
    TextPosition replace(TextPosition from, TextPosition to, const TextDocument& source,
                         TextPosition sourceFrom, TextPosition sourceTo,
                         EditKind kind = EditKind::other);

    bool canUndo() const noexcept;
    bool canRedo() const noexcept;

    // What the next undo or redo changes: the text it takes out lies between
    // `from` and `to` before it, and what it puts in between `from` and
    // `end` after it.
    struct Step
    {
        TextPosition from;
        TextPosition to;
        TextPosition end;
    };
    std::optional<Step> nextUndo() const;
    std::optional<Step> nextRedo() const;
    // Each returns the selection to show afterwards, or nothing when there is
    // nothing to undo or redo: a caret after the text an undo brings back, or
    // after the text a redo puts in.
    std::optional<TextSelection> undo();
    std::optional<TextSelection> redo();

private:
    struct Piece
    {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
        bool typed = false; // in m_typed; otherwise in the bytes
    };
    using Pieces = std::vector<Piece>;

    struct Edit;
    struct EditedParagraphs;

    Paragraph paragraphAt(qsizetype paragraph) const;
    void appendSlice(Pieces& pieces, Paragraph paragraph, qsizetype from, qsizetype to) const;
    // Writes the paragraph's characters from `from` to `to` at `out`, with
    // `pieces` as room to work in; returns where they end.
    QChar* writeSlice(Paragraph paragraph, qsizetype from, qsizetype to, Pieces& pieces,
                      QChar* out) const;
    Paragraph makeParagraph(Pieces pieces);
    // replace() with text; `whole`, when given, is the string `text` views,
    // which a long text is kept as.
    TextPosition replaceWithText(TextPosition from, TextPosition to, QStringView text,
                                 const QString* whole, EditKind kind);
    // Puts `inserted` in place of the paragraphs from `from`'s to `to`'s,
    // and records `edit` with it; returns `after`.
    TextPosition putIn(Edit edit, TextPosition from, TextPosition to, TextPosition after,
                       const ParagraphRun& inserted, EditKind kind);
    void record(Edit edit);
    // Folds `edit` into the last step of undo when it goes on from it;
    // `putInBefore` is what the edits had put in before it.
    bool mergeWithLast(Edit& edit, qint64 putInBefore);
    // Where the characters between two columns of a paragraph are kept, when
    // they lie side by side in one place.
    Piece sourceOf(Paragraph paragraph, qsizetype from, qsizetype to) const;

    runtime::Text m_text;
    // What was typed, and the edited paragraphs: added to, never changed, and
    // shared with snapshots.
    std::shared_ptr<TypedText> m_typed;
    std::shared_ptr<EditedParagraphs> m_edited;
    std::unique_ptr<ParagraphList> m_paragraphs;
    std::vector<Edit> m_history;
    std::size_t m_done = 0; // edits in m_history not undone
    qint64 m_putIn = 0;     // characters the edits have put in (see Edit::putInUpTo)
    qint64 m_characterLimit = characterLimit;
};

} // namespace runtime::qt
