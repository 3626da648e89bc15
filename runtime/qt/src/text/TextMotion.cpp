/*
 * Answers where a position moves to by character, word, sentence or paragraph, keeping no state
 * between calls. The caret's word moves are put together from runs: pastWord and backOverWord pick
 * the kind of run from one character, and the moves add the spaces and paragraph breaks around it.
 * The screen reader's units take another way: a stretch of text around the position is cut into
 * starts, and unitToRead picks the two that enclose it. The caret's moves expect a position inside
 * the document, while wordToRead and sentenceToRead clamp it first.
 */
#include "TextMotion.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace runtime::qt::motion {

namespace {

// For a screen reader a word goes on over letters, digits, marks and '_'.
bool inWord(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

bool isSeparator(QChar c)
{
    return CharacterKind::separators().contains(c);
}

bool isWordCharacter(QChar c)
{
    return CharacterKind::wordCharacters().contains(c);
}

// A screen reader's word is looked for this far from where it is asked.
constexpr qsizetype wordSearch = 4096;

// The column must lie inside the paragraph, or front() would read an empty string. Callers deal
// with the paragraph's end, or with column 0 before asking for column - 1.
QChar characterAt(const TextDocument& document, qsizetype paragraph, qsizetype column)
{
    return document.paragraphText(paragraph, column, 1).front();
}

// Past the word that starts at `column`: a run of punctuation or of other
// characters that are not spaces.
qsizetype pastWord(const TextDocument& document, qsizetype paragraph, qsizetype column)
{
    if (column >= document.paragraphLength(paragraph))
        return column;
    return document.endOfRun(paragraph, column,
                             isSeparator(characterAt(document, paragraph, column))
                                 ? CharacterKind::separators()
                                 : CharacterKind::wordCharacters());
}

// Back over the spaces before `column`, then to the start of the word before
// them.
qsizetype backOverWord(const TextDocument& document, qsizetype paragraph, qsizetype column)
{
    column = document.startOfRun(paragraph, column, CharacterKind::spaces());
    if (column == 0)
        return column;
    // The column is now just past a word, so the character before it says which kind of run to go
    // back over. In "foo ..." from column 7 that is a dot, and the run starts at 4.
    return document.startOfRun(paragraph, column,
                               isSeparator(characterAt(document, paragraph, column - 1))
                                   ? CharacterKind::separators()
                                   : CharacterKind::wordCharacters());
}

// The size comes first: at column 1 previousCharacter reads a single unit, and pair[1] would lie
// outside the string.
bool isSurrogatePair(const QString& pair)
{
    return pair.size() == 2 && pair[0].isHighSurrogate() && pair[1].isLowSurrogate();
}

} // namespace

TextPosition nextCharacter(const TextDocument& document, TextPosition position)
{
    if (position.column < document.paragraphLength(position.paragraph)) {
        const QString pair = document.paragraphText(position.paragraph, position.column, 2);
        return {position.paragraph, position.column + (isSurrogatePair(pair) ? 2 : 1)};
    }
    if (position.paragraph + 1 < document.paragraphCount())
        return {position.paragraph + 1, 0};
    return position;
}

TextPosition previousCharacter(const TextDocument& document, TextPosition position)
{
    if (position.column > 0) {
        const qsizetype from = std::max<qsizetype>(0, position.column - 2);
        const QString pair =
            document.paragraphText(position.paragraph, from, position.column - from);
        return {position.paragraph, position.column - (isSurrogatePair(pair) ? 2 : 1)};
    }
    if (position.paragraph > 0)
        return {position.paragraph - 1, document.paragraphLength(position.paragraph - 1)};
    return position;
}

TextPosition nextWord(const TextDocument& document, TextPosition position)
{
    if (position.column >= document.paragraphLength(position.paragraph))
        return nextCharacter(document, position);
    const qsizetype end = pastWord(document, position.paragraph, position.column);
    // From column 0 of "foo  bar" the word ends at 3 and the spaces at 5. From a space the word
    // part is empty and just the spaces are passed.
    return {position.paragraph,
            document.endOfRun(position.paragraph, end, CharacterKind::spaces())};
}

TextPosition previousWord(const TextDocument& document, TextPosition position)
{
    if (position.column == 0)
        return previousCharacter(document, position);
    return {position.paragraph, backOverWord(document, position.paragraph, position.column)};
}

bool noWordStartFrom(const TextDocument& document, TextPosition position)
{
    // Column 0 is tested first, so an empty paragraph never reaches characterAt with column -1.
    return position.column == 0 ||
           (position.column == document.paragraphLength(position.paragraph) &&
            !isWordCharacter(characterAt(document, position.paragraph, position.column - 1)));
}

TextPosition startOfWord(const TextDocument& document, TextPosition position)
{
    const qsizetype length = document.paragraphLength(position.paragraph);
    if (noWordStartFrom(document, position))
        return position;
    // Inside the paragraph the word is looked for from just after the
    // position, so that a position at a word's start stays in that word.
    const qsizetype from = std::min(length, position.column + 1);
    // In "foo bar" a position at 4 looks back from 5 and stays at 4, where looking back from 4
    // would give 0. At the space, 3, it looks from 4, passes the space and gives 0.
    return {position.paragraph, backOverWord(document, position.paragraph, from)};
}

TextPosition endOfWord(const TextDocument& document, TextPosition position)
{
    return {position.paragraph, pastWord(document, position.paragraph, position.column)};
}

std::pair<TextPosition, TextPosition> wordUnderCaret(const TextDocument& document,
                                                     TextPosition position)
{
    const TextPosition start = startOfWord(document, position);
    return {start, endOfWord(document, start)};
}

TextPosition afterParagraph(const TextDocument& document, qsizetype paragraph)
{
    if (paragraph + 1 < document.paragraphCount())
        return {paragraph + 1, 0};
    return {paragraph, document.paragraphLength(paragraph)};
}

namespace {

// The unit around `position` whose starts in a stretch of a paragraph's
// text `starts` finds (in order, after its first character).
template <typename Starts>
std::pair<TextPosition, TextPosition> unitToRead(const TextDocument& document,
                                                 TextPosition position, Starts starts)
{
    const qsizetype paragraph = position.paragraph;
    const qsizetype length = document.paragraphLength(paragraph);
    const qsizetype from = std::max<qsizetype>(0, position.column - wordSearch);
    const qsizetype to = std::min(length, position.column + wordSearch);
    const std::vector<qsizetype> found = starts(document.paragraphText(paragraph, from, to - from));
    const qsizetype column = position.column - from;
    // The first start beyond the column, so a position right at a start belongs to the unit
    // beginning there. With starts 4 and 8 and column 4 the unit is 4 to 8.
    const auto after = std::upper_bound(found.begin(), found.end(), column);
    // With no start at or before the column, the unit begins where the stretch does: at the
    // paragraph's start or 4096 characters back.
    const qsizetype start = after == found.begin() ? 0 : *std::prev(after);
    if (after != found.end())
        return {{paragraph, from + start}, {paragraph, from + *after}};
    // The stretch ended before the paragraph did. Its end lies past the position, so a reader
    // going on from there still gets ahead.
    if (to < length)
        return {{paragraph, from + start}, {paragraph, to}};
    return {{paragraph, from + start}, afterParagraph(document, paragraph)};
}

} // namespace

std::pair<TextPosition, TextPosition> wordToRead(const TextDocument& document,
                                                 TextPosition position)
{
    return unitToRead(document, document.clamped(position), [](const QString& text) {
        std::vector<qsizetype> starts;
        // Index 0 is left out, as unitToRead takes the stretch's start for a start anyway. "foo,
        // bar" gives 5, so the first word is read with its comma and space.
        for (qsizetype i = 1; i < text.size(); ++i)
            if (inWord(text[i]) && !inWord(text[i - 1]))
                starts.push_back(i);
        return starts;
    });
}

std::pair<TextPosition, TextPosition> sentenceToRead(const TextDocument& document,
                                                     TextPosition position)
{
    return unitToRead(document, document.clamped(position), [](const QString& text) {
        std::vector<qsizetype> starts;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
        // toNextBoundary gives -1 when there are no more, which ends the loop. The boundary at the
        // text's end is left out too, since unitToRead decides how the last unit ends.
        for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size();
             at = finder.toNextBoundary())
            starts.push_back(at);
        return starts;
    });
}

TextPosition startOfParagraph(TextPosition position)
{
    return {position.paragraph, 0};
}

TextPosition endOfParagraph(const TextDocument& document, TextPosition position)
{
    return {position.paragraph, document.paragraphLength(position.paragraph)};
}

} // namespace runtime::qt::motion
