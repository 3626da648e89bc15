#include "TextMotion.h"

#include <algorithm>
#include <string_view>

namespace runtime::qt::motion {

namespace {

// For a screen reader a word goes on over letters, digits, marks and '_'.
bool inWord(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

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

// Past the word that starts at `i`: a run of punctuation or of other
// characters that are not spaces.
qsizetype pastWord(const QString& text, qsizetype i)
{
    if (i < text.size() && isSeparator(text[i])) {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
    } else {
        while (i < text.size() && isWordCharacter(text[i]))
            ++i;
    }
    return i;
}

// Back over the spaces before `i`, then to the start of the word before them.
qsizetype backOverWord(const QString& text, qsizetype i)
{
    while (i > 0 && text[i - 1].isSpace())
        --i;
    if (i > 0 && isSeparator(text[i - 1])) {
        while (i > 0 && isSeparator(text[i - 1]))
            --i;
    } else {
        while (i > 0 && isWordCharacter(text[i - 1]))
            --i;
    }
    return i;
}

// Words are looked for this far from where a move starts.
constexpr qsizetype wordSearch = 4096;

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
    const qsizetype length = document.paragraphLength(position.paragraph);
    if (position.column >= length)
        return nextCharacter(document, position);
    const QString after = document.paragraphText(position.paragraph, position.column, wordSearch);
    qsizetype i = pastWord(after, 0);
    while (i < after.size() && after[i].isSpace())
        ++i;
    return {position.paragraph, position.column + i};
}

TextPosition previousWord(const TextDocument& document, TextPosition position)
{
    if (position.column == 0)
        return previousCharacter(document, position);
    const qsizetype from = std::max<qsizetype>(0, position.column - wordSearch);
    const QString before = document.paragraphText(position.paragraph, from, position.column - from);
    return {position.paragraph, from + backOverWord(before, before.size())};
}

TextPosition startOfWord(const TextDocument& document, TextPosition position)
{
    const qsizetype length = document.paragraphLength(position.paragraph);
    if (position.column == 0)
        return position;
    // Inside the paragraph the word is looked for from just after the
    // position, so that a position at a word's start stays in that word.
    const qsizetype from = std::max<qsizetype>(0, position.column - wordSearch);
    const qsizetype to = std::min(length, position.column + 1);
    const QString before = document.paragraphText(position.paragraph, from, to - from);
    if (position.column == length && !isWordCharacter(before.back()))
        return position;
    return {position.paragraph, from + backOverWord(before, before.size())};
}

TextPosition endOfWord(const TextDocument& document, TextPosition position)
{
    const QString after = document.paragraphText(position.paragraph, position.column, wordSearch);
    return {position.paragraph, position.column + pastWord(after, 0)};
}

std::pair<TextPosition, TextPosition> wordUnderCaret(const TextDocument& document,
                                                     TextPosition position)
{
    const TextPosition start = startOfWord(document, position);
    return {start, endOfWord(document, start)};
}

std::pair<TextPosition, TextPosition> wordAround(const TextDocument& document,
                                                 TextPosition position)
{
    const qsizetype length = document.paragraphLength(position.paragraph);
    const qsizetype from = std::max<qsizetype>(0, position.column - wordSearch);
    const qsizetype to = std::min(length, position.column + wordSearch);
    const QString around = document.paragraphText(position.paragraph, from, to - from);
    qsizetype start = position.column - from;
    qsizetype end = start;
    if (end < around.size() && !inWord(around[end]))
        return {{position.paragraph, from + start}, {position.paragraph, from + start + 1}};
    while (start > 0 && inWord(around[start - 1]))
        --start;
    while (end < around.size() && inWord(around[end]))
        ++end;
    return {{position.paragraph, from + start}, {position.paragraph, from + end}};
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
