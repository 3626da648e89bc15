/*
 * Paints the lines in sight chunk by chunk. For each chunk a layout comes from the cache, or is
 * made afresh while an input method composes in it, and is placed so that its first line in sight
 * falls at that line's height in the view. The selection goes in with the text, then the selected
 * line break and last the caret are painted over it.
 */
#include "TextRenderer.h"

#include "LinesInSight.h"
#include "layout/LayoutCache.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace runtime::qt {

namespace {

QList<QTextLayout::FormatRange> selectionIn(LayoutCache& lines, const VisualLine& line,
                                            const TextLook& look)
{
    // The anchor may lie after the caret, so the two are put in order first.
    const auto [from, to] = std::minmax(look.selection.anchor, look.selection.caret);
    if (from == to || line.paragraph < from.paragraph || line.paragraph > to.paragraph)
        return {};
    const qsizetype chunkStart = lines.chunkStart(line.paragraph, line.chunk);
    const qsizetype chunkEnd = lines.chunkStart(line.paragraph, line.chunk + 1);
    const qsizetype start =
        std::max(line.paragraph == from.paragraph ? from.column : 0, chunkStart);
    const qsizetype end =
        std::min(line.paragraph == to.paragraph ? to.column
                                                : lines.document().paragraphLength(line.paragraph),
                 chunkEnd);
    if (start >= end)
        return {};
    QTextLayout::FormatRange range;
    // A layout counts from its chunk's start. For a chunk from 2048 to 4096 and a selection from
    // 2000 to 2100, the range starts at 0 and is 52 long.
    range.start = int(start - chunkStart);
    range.length = int(end - start);
    range.format.setBackground(look.highlight);
    range.format.setForeground(look.highlightedText);
    return {range};
}

// A selected line break shows as a space's width of selection after the
// paragraph's last line, as in Qt's own text boxes.
void drawSelectedLineBreak(QPainter& painter, LayoutCache& lines, const VisualLine& block,
                           const QTextLayout& layout, QPointF origin, const TextLook& look)
{
    const auto [from, to] = std::minmax(look.selection.anchor, look.selection.caret);
    // The paragraph the selection ends in is left out, as its break lies past that end.
    const bool breakSelected = from != to && block.paragraph >= from.paragraph &&
                               block.paragraph < to.paragraph &&
                               block.chunk + 1 == lines.chunkCount(block.paragraph);
    if (!breakSelected || layout.lineCount() == 0)
        return;
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    const QRectF mark(origin.x() + last.cursorToX(last.textStart() + last.textLength()),
                      origin.y() + last.y(), look.lineBreakWidth, last.height());
    painter.fillRect(mark, look.highlight);
}

} // namespace

void drawLinesInSight(QPainter& painter, LayoutCache& lines, const LinesInSight& shown,
                      const TextLook& look, QRectF area)
{
    painter.setPen(look.text);
    const TextPosition caret = look.selection.caret;
    const qsizetype caretChunk = lines.chunkAt(caret);
    const std::vector<LineInSight>& inSight = shown.lines();
    for (std::size_t i = 0; i < inSight.size(); ++i) {
        const VisualLine& block = inSight[i].line;
        // The layout is drawn whole, so further lines of the same chunk, which follow one another
        // here, would paint it again.
        if (i > 0 && block.paragraph == inSight[i - 1].line.paragraph &&
            block.chunk == inSight[i - 1].line.chunk)
            continue;
        const bool holdsCaret = block.paragraph == caret.paragraph && block.chunk == caretChunk;
        const qsizetype chunkStart = lines.chunkStart(block.paragraph, block.chunk);
        const int caretColumn = int(caret.column - chunkStart);
        const std::unique_ptr<QTextLayout> composing =
            holdsCaret && !look.preedit.isEmpty()
                ? lines.layoutWithPreedit(block.paragraph, block.chunk, caretColumn, look.preedit)
                : nullptr;
        const QTextLayout& layout =
            composing ? *composing : lines.layout(block.paragraph, block.chunk);
        // A layout with composed text can wrap differently from the kept one, so the line number
        // is held to the lines there are. A line at 60 in its layout and at 0 in the view puts the
        // origin at -60.
        const qreal firstY = layout.lineAt(std::min(block.line, layout.lineCount() - 1)).y();
        const QPointF origin(LinesInSight::margin, inSight[i].y - firstY);
        layout.draw(&painter, origin, selectionIn(lines, block, look), area);
        drawSelectedLineBreak(painter, lines, block, layout, origin, look);
        // The composed text sits at the caret's column, so the caret is drawn after it: column 10
        // with 3 composed characters shows at 13.
        if (look.caretShown && holdsCaret)
            layout.drawCursor(&painter, origin, caretColumn + int(look.preedit.size()),
                              look.caretWidth);
    }
}

} // namespace runtime::qt
