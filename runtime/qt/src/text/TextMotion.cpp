#include "TextMotion.h"

#include <algorithm>

namespace runtime::qt::motion {

namespace {

// A word goes on over letters, digits, marks and '_'.
bool inWord(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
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
    qsizetype i = 0;
    while (i < after.size() && inWord(after[i]))
        ++i;
    if (i == 0)
        ++i; // over one character that is not a word's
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
    qsizetype i = before.size();
    while (i > 0 && before[i - 1].isSpace())
        --i;
    if (i > 0 && !inWord(before[i - 1]))
        --i;
    else
        while (i > 0 && inWord(before[i - 1]))
            --i;
    return {position.paragraph, from + i};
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
