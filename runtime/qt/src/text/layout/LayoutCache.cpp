#include "LayoutCache.h"

#include "IntRange.h"

#include <QTextOption>

#include <algorithm>
#include <optional>

namespace runtime::qt {

namespace {

constexpr qsizetype chunkSize = 2048;
// How far back from a chunk's nominal end a space is looked for.
constexpr qsizetype spaceSearch = 256;
// A paragraph up to this long wraps exactly as one layout of it would; see
// ExactWrap. Finding where its lines start takes laying it out from its
// start as far as it is shown, once for each width, which at this length
// is still a moment (far less than Qt's own box takes to show it; see the
// benchmark); past it, the cost would grow without bound.
constexpr qsizetype wrappedWhole = qsizetype(1) << 20;

} // namespace

LayoutCache::LayoutCache(const TextDocument& document)
    : m_document(document)
    , m_exactWrap(document)
{
}

void LayoutCache::setFont(const QFont& font)
{
    m_font = font;
    m_exactWrap.setFont(font);
    clear();
}

void LayoutCache::setWidth(qreal width)
{
    width = std::max<qreal>(width, 1);
    if (width == m_width)
        return;
    m_width = width;
    m_exactWrap.setWidth(width);
    clear();
}

void LayoutCache::clear()
{
    m_layouts.clear();
    m_exactWrap.clear();
}

bool LayoutCache::wrapsWhole(qsizetype paragraph) const
{
    const qsizetype length = m_document.paragraphLength(paragraph);
    return length > chunkSize && length <= wrappedWhole;
}

LayoutCache::Edit LayoutCache::beforeEdit(TextPosition from, TextPosition to) const
{
    return {from,
            to.column - from.column,
            m_document.paragraphKey(from.paragraph),
            m_document.paragraphLength(from.paragraph),
            m_document.paragraphCount(),
            from.paragraph == to.paragraph};
}

void LayoutCache::edited(const Edit& edit)
{
    const qsizetype paragraph = edit.from.paragraph;
    if (!wrapsWhole(paragraph))
        return;
    // Within one paragraph, what follows the edit is as it was.
    const bool within = edit.withinParagraph && edit.paragraphs == m_document.paragraphCount();
    const qsizetype inserted =
        m_document.paragraphLength(paragraph) - (edit.oldLength - edit.removed);
    m_exactWrap.edited(paragraph, edit.oldKey, edit.from.column, within ? edit.removed : 0,
                       within ? inserted : 0, within);
}

qsizetype LayoutCache::chunkCount(qsizetype paragraph) const
{
    const qsizetype length = m_document.paragraphLength(paragraph);
    if (wrapsWhole(paragraph))
        return qsizetype(m_exactWrap.find(paragraph, length, 0)->starts.size());
    return std::max<qsizetype>(1, (length + chunkSize - 1) / chunkSize);
}

qsizetype LayoutCache::chunkStart(qsizetype paragraph, qsizetype chunk) const
{
    if (chunk <= 0)
        return 0;
    if (wrapsWhole(paragraph)) {
        const auto found = m_exactWrap.find(paragraph, -1, chunk);
        return chunk < qsizetype(found->starts.size()) ? found->starts[std::size_t(chunk)]
                                                       : m_document.paragraphLength(paragraph);
    }
    if (chunk >= chunkCount(paragraph))
        return m_document.paragraphLength(paragraph);
    // After the last space shortly before the nominal end, else at the nominal
    // end: found from the chunk's number alone, without the chunks before it.
    const qsizetype nominal = chunk * chunkSize;
    const QString before = m_document.paragraphText(paragraph, nominal - spaceSearch, spaceSearch);
    const qsizetype space = before.lastIndexOf(u' ');
    return space < 0 ? nominal : nominal - spaceSearch + space + 1;
}

qsizetype LayoutCache::chunkAt(TextPosition position) const
{
    if (wrapsWhole(position.paragraph)) {
        const auto found = m_exactWrap.find(position.paragraph, position.column, 0);
        const std::vector<qsizetype>& starts = found->starts;
        const auto after = std::upper_bound(starts.begin(), starts.end(), position.column);
        return std::max<qsizetype>(0, (after - starts.begin()) - 1);
    }
    const qsizetype count = chunkCount(position.paragraph);
    qsizetype chunk = std::min(position.column / chunkSize, count - 1);
    if (chunk > 0 && position.column < chunkStart(position.paragraph, chunk))
        --chunk;
    else if (chunk + 1 < count && position.column >= chunkStart(position.paragraph, chunk + 1))
        ++chunk;
    return chunk;
}

const QTextLayout& LayoutCache::layout(qsizetype paragraph, qsizetype chunk)
{
    const quint64 key = (quint64(m_document.paragraphKey(paragraph)) << 32) | quint64(chunk);
    if (QTextLayout* cached = m_layouts.object(key))
        return *cached;
    std::unique_ptr<QTextLayout> made = layoutWithPreedit(paragraph, chunk, -1, {});
    // Bounded by characters: a cache of long chunks holds fewer of them. A
    // chunk too long for the cache at all, which would delete it at once,
    // is kept on its own until the next such chunk.
    const qsizetype cost = std::max<qsizetype>(64, made->text().size());
    if (cost > m_layouts.maxCost()) {
        m_oversized = std::move(made);
        return *m_oversized;
    }
    QTextLayout* kept = made.release();
    m_layouts.insert(key, kept, cost);
    return *kept;
}

std::unique_ptr<QTextLayout> LayoutCache::layoutWithPreedit(qsizetype paragraph, qsizetype chunk,
                                                            int preeditColumn,
                                                            const QString& preedit) const
{
    const qsizetype start = chunkStart(paragraph, chunk);
    const qsizetype end = chunkStart(paragraph, chunk + 1);
    std::unique_ptr<QTextLayout> layout;
    std::optional<std::vector<qsizetype>> lines;
    if (wrapsWhole(paragraph) && preedit.isEmpty()) {
        layout = m_exactWrap.shaped(paragraph, start, end);
        lines = m_exactWrap.chunkLines(paragraph, chunk);
    } else {
        layout = std::make_unique<QTextLayout>(
            m_document.paragraphText(paragraph, start, end - start), m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        if (!preedit.isEmpty())
            layout->setPreeditArea(preeditColumn, preedit);
    }
    layout->setCacheEnabled(true);
    layout->beginLayout();
    const bool filled = lines && !lines->empty();
    if (!filled ||
        !breaksAt(*layout, *lines, start, end == m_document.paragraphLength(paragraph))) {
        if (filled) { // again, at the width
            layout->endLayout();
            layout->beginLayout();
        }
        qreal y = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(m_width);
            line.setPosition({0, y});
            y += line.height();
        }
    }
    layout->endLayout();
    return layout;
}

// The chunk's lines, filled as the whole paragraph's, are not always what a
// layout of the chunk alone makes at the width: the text ends at the chunk's
// end, and where the layout's items start, which it looks at to find a
// glyph's overhang, depends on where its text starts. So its lines are made
// to break there, each to a count of characters (or of glyphs, a ligature
// being one); the paragraph's last line, which takes in its trailing spaces
// as no other line does, is filled at the width as in the whole.
bool LayoutCache::breaksAt(QTextLayout& layout, const std::vector<qsizetype>& starts,
                           qsizetype chunkStart, bool lastInParagraph) const
{
    const QString& text = layout.text();
    qreal y = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const int from = int(starts[i] - chunkStart);
        const int to = i + 1 < starts.size() ? int(starts[i + 1] - chunkStart) : int(text.size());
        int content = to;
        while (content > from && text[content - 1] == u' ')
            --content;
        QTextLine line = layout.createLine();
        if (!line.isValid() || line.textStart() != from || content == from)
            return false;
        if (lastInParagraph && to == text.size()) {
            line.setLineWidth(m_width);
        } else {
            const auto reaches = [&](int count) {
                line.setNumColumns(count);
                return line.textStart() + line.textLength() == to;
            };
            int columns = content - from;
            line.setNumColumns(columns);
            while (line.textStart() + line.textLength() > to && columns > 1)
                line.setNumColumns(--columns);
            // The count is of glyphs, and where the text ends after the
            // line's trailing spaces they count too, unless the fewest that
            // reach its end are given: those leave them out of its width,
            // as the whole does. Only a ligature makes that fewer.
            if (to == text.size() && reaches(columns)) {
                while (columns > 1 && reaches(columns - 1))
                    --columns;
                reaches(columns);
            }
        }
        if (line.textStart() + line.textLength() != to)
            return false;
        line.setPosition({0, y});
        y += line.height();
    }
    return true;
}

VisualLine LayoutCache::lineOf(TextPosition position)
{
    position = m_document.clamped(position);
    const qsizetype chunk = chunkAt(position);
    const QTextLayout& chunkLayout = layout(position.paragraph, chunk);
    const int column = int(position.column - chunkStart(position.paragraph, chunk));
    int line = chunkLayout.lineForTextPosition(column).lineNumber();
    if (line < 0)
        line = chunkLayout.lineCount() - 1;
    return {position.paragraph, chunk, std::max(line, 0)};
}

VisualLine LayoutCache::lastLine()
{
    return lineOf(m_document.end());
}

bool LayoutCache::endIsFound() const
{
    const qsizetype last = m_document.paragraphCount() - 1;
    if (!wrapsWhole(last))
        return true;
    return m_exactWrap.complete(last);
}

bool LayoutCache::isLast(VisualLine line)
{
    return !next(line);
}

bool LayoutCache::hasChunk(qsizetype paragraph, qsizetype chunk) const
{
    if (wrapsWhole(paragraph))
        return chunk < qsizetype(m_exactWrap.find(paragraph, -1, chunk)->starts.size());
    return chunk < chunkCount(paragraph);
}

bool LayoutCache::next(VisualLine& line)
{
    if (line.line + 1 < layout(line.paragraph, line.chunk).lineCount()) {
        ++line.line;
        return true;
    }
    if (hasChunk(line.paragraph, line.chunk + 1)) {
        line = {line.paragraph, line.chunk + 1, 0};
        return true;
    }
    if (line.paragraph + 1 < m_document.paragraphCount()) {
        line = {line.paragraph + 1, 0, 0};
        return true;
    }
    return false;
}

bool LayoutCache::previous(VisualLine& line)
{
    if (line.line > 0) {
        --line.line;
        return true;
    }
    if (line.chunk > 0) {
        --line.chunk;
    } else if (line.paragraph > 0) {
        --line.paragraph;
        line.chunk = chunkCount(line.paragraph) - 1;
    } else {
        return false;
    }
    line.line = std::max(0, layout(line.paragraph, line.chunk).lineCount() - 1);
    return true;
}

qreal LayoutCache::height(const VisualLine& line)
{
    return textLine(line).height();
}

qreal LayoutCache::glyphHeight(const VisualLine& line)
{
    const QTextLine text = textLine(line);
    return text.ascent() + text.descent();
}

TextPosition LayoutCache::start(const VisualLine& line)
{
    return {line.paragraph, chunkStart(line.paragraph, line.chunk) + textLine(line).textStart()};
}

TextPosition LayoutCache::end(const VisualLine& line, bool beforeWrap)
{
    const QTextLine shown = textLine(line);
    const qsizetype chunkBegin = chunkStart(line.paragraph, line.chunk);
    qsizetype end = chunkBegin + shown.textStart() + shown.textLength();
    const bool lastOfParagraph = end >= m_document.paragraphLength(line.paragraph);
    // A line that wraps at a space ends before that space; one cut inside a
    // word longer than the line ends after its last letter, as Qt's End does.
    if (beforeWrap && !lastOfParagraph && shown.textLength() > 0 &&
        m_document.paragraphText(line.paragraph, end - 1, 1).front().isSpace())
        --end;
    return {line.paragraph, end};
}

TextPosition LayoutCache::positionAtX(const VisualLine& line, qreal x)
{
    // What the line tells is read before end() and layout() run: they may
    // lay the chunk out anew and let the layout it belongs to go.
    const QTextLine shown = textLine(line);
    qsizetype column = chunkStart(line.paragraph, line.chunk) + shown.xToCursor(x);
    const bool shownHasText = shown.textLength() > 0;
    // Qt's layout keeps the caret right of a wrapped line before its last
    // character, but it takes a chunk's last line for the paragraph's last;
    // there the caret is kept back as Qt's would be.
    const qsizetype lineEnd = end(line).column;
    const bool chunkEndsHere = line.line == layout(line.paragraph, line.chunk).lineCount() - 1;
    if (chunkEndsHere && lineEnd < m_document.paragraphLength(line.paragraph) && shownHasText &&
        column == lineEnd)
        --column;
    return {line.paragraph, column};
}

qreal LayoutCache::xOf(TextPosition position)
{
    const VisualLine line = lineOf(position);
    const int column = int(position.column - chunkStart(position.paragraph, line.chunk));
    return textLine(line).cursorToX(column);
}

VisualLine LayoutCache::clamped(VisualLine line)
{
    line.paragraph = std::clamp<qsizetype>(line.paragraph, 0, m_document.paragraphCount() - 1);
    line.chunk = std::max<qsizetype>(line.chunk, 0);
    if (!hasChunk(line.paragraph, line.chunk))
        line.chunk = chunkCount(line.paragraph) - 1;
    line.line =
        std::clamp(line.line, 0, std::max(0, layout(line.paragraph, line.chunk).lineCount() - 1));
    return line;
}

qsizetype LayoutCache::numberInParagraph(const VisualLine& line)
{
    if (!wrapsWhole(line.paragraph))
        return chunkCount(line.paragraph) == 1 ? line.line : -1;
    const auto found = m_exactWrap.find(line.paragraph, -1, line.chunk);
    return found->firstLines[std::size_t(line.chunk)] + line.line;
}

VisualLine LayoutCache::numbered(qsizetype paragraph, qsizetype number)
{
    if (!wrapsWhole(paragraph))
        return clamped({paragraph, 0, clampedToInt(number)});
    const auto found = m_exactWrap.find(paragraph, -1, 0, number);
    const std::vector<qsizetype>& firstLines = found->firstLines;
    const auto after = std::upper_bound(firstLines.begin(), firstLines.end(), number);
    const qsizetype chunk = (after - firstLines.begin()) - 1;
    return clamped({paragraph, chunk, int(number - firstLines[std::size_t(chunk)])});
}

} // namespace runtime::qt
