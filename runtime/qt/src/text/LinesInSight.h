#pragma once

#include "layout/LayoutCache.h"

#include <QPointF>

#include <optional>
#include <utility>
#include <vector>

namespace runtime::qt {

// A line in sight: which line, and where it lies in the viewport.
struct LineInSight
{
    VisualLine line;
    qreal y = 0;
    qreal height = 0;

    qreal bottom() const noexcept { return y + height; }
};

// The one place that knows which lines a text view shows and where: from the
// top line down to the viewport's bottom, each with its y. Painting,
// hit-testing, scrolling a line into sight, paging and the scroll bar all ask
// it. It is laid out again, lazily, when the top line, the width, the height
// or the text changes.
class LinesInSight
{
public:
    // The space around the text, as in Qt's own text boxes: above the first
    // line and below the last, and left of every line.
    static constexpr qreal margin = 4;

    explicit LinesInSight(LayoutCache& lines);

    const VisualLine& top() const noexcept { return m_top; }
    // The document's offsets from the first shown line's start to the last
    // one's end, as lines() last found them (no character outside them is in
    // sight), or everything while the lines are stale: read without laying
    // anything out.
    const std::pair<qint64, qint64>& span() const noexcept { return m_span; }
    // Puts `top` at the top, kept in the text and no further down than the
    // top that shows the text's end.
    void setTop(const VisualLine& top);
    void setHeight(qreal height);
    // Moves the top `lines` lines down (up when negative), as far as the
    // text goes.
    void scrollBy(int lines);
    // Moves the top so that `line` is in sight, if it is not; whether it
    // moved. As in Qt's box, a line is in sight when its glyphs end above
    // the bottom edge, though the space below them may not.
    bool reveal(const VisualLine& line);
    // The text or the width changed: the top line is kept in the text, and
    // the lines are laid out again.
    void invalidate();
    // A new text: the top is its first line, drawn where nothing scrolled.
    void reset();

    // The lines from the top down whose tops lie above the viewport's bottom;
    // never empty. The last one may be cut off by the bottom.
    const std::vector<LineInSight>& lines() const;
    // The shown line `line`, or null when it is out of sight.
    const LineInSight* find(const VisualLine& line) const;
    // The shown line that holds `y`, or the last one below them all.
    const LineInSight& at(qreal y) const;
    // The line that holds `y` and where its top is, in sight or not: the
    // lines above the top and below the bottom go on from those shown. Above
    // the first line it is the first, below the last the last.
    std::pair<VisualLine, qreal> lineAt(qreal y) const;
    // The position at a point of the viewport, as Qt's box finds it: on the
    // line at its height, in sight or not (as while a drag goes on past the
    // box's edge); above the text's first line its start, below its last
    // line its end.
    TextPosition positionAt(QPointF point) const;
    // How many lines are shown whole; at least one.
    int wholeLineCount() const;
    const LineInSight& lastWholeLine() const { return lines()[std::size_t(wholeLineCount() - 1)]; }
    // How far the view has scrolled down from the start of the paragraph
    // at the top, as Qt's text box counts it for its mouse (its "vertical
    // offset"): the lines of that paragraph above the top, less where the
    // top line is drawn. Far into a long paragraph it is an estimate, and
    // past its numbered lines a lower bound.
    qreal scrolledInTopParagraph() const;

    // What a scroll bar that counts characters shows, as offsets: where the
    // top line starts, how many characters the whole lines hold, and where
    // the top that shows the text's end starts. While a long paragraph at
    // the end has not been laid out that far, a page's worth of characters
    // before the end stands for the last.
    struct Extent
    {
        qint64 top = 0;
        qint64 shown = 0;
        qint64 lastTop = 0;
    };
    Extent extent() const;

    // The top that shows the text's end with the bottom margin below it.
    VisualLine lastTop() const;
    // Whether the top is lastTop(), found without laying out the text's
    // end unless it is near.
    bool atLastTop() const;
    // How many lines the view shows from lastTop() down: a page, as Qt's
    // text box counts one for its scroll bar and the wheel.
    int lastPageLineCount() const;
    // Page Down and Page Up, as Qt's text box turns a page: the view turns,
    // and the caret, on `caretLine` and `remembered` down from the viewport's
    // top before, goes to the line it keeps that height on, or nowhere.
    std::optional<VisualLine> pageDown(const VisualLine& caretLine, qreal remembered);
    std::optional<VisualLine> pageUp(const VisualLine& caretLine, qreal remembered);
    // The top that shows `line` as the last whole line.
    VisualLine topShowingLast(const VisualLine& line) const;

private:
    // Where the top line is drawn.
    qreal textTop() const;
    // The height the lines of the last page may take.
    qreal lastPageRoom() const;
    // Where a top line is drawn before any fraction a scroll left over.
    qreal topOffset(const VisualLine& top) const;
    void keepPhase(const VisualLine& oldTop);
    // The same from a top drawn `oldOffset` below where its line starts.
    void keepPhase(const VisualLine& oldTop, qreal oldOffset);
    // The highest top from which the lines down to `line` take at most `room`.
    VisualLine topAbove(const VisualLine& line, qreal room) const;
    // `top`, or lastTop() when that is higher; only the lines from `top`
    // down to a page below it are laid out unless the end is that near.
    VisualLine notPastLastTop(const VisualLine& top) const;
    void putTop(const VisualLine& top);

    LayoutCache& m_lines;
    VisualLine m_top;
    // The top's number in its paragraph, which an edit leaves it; see
    // LayoutCache::numberInParagraph.
    qsizetype m_topNumber = 0;
    qreal m_height = 0;
    // The fraction of a pixel the lines sit above their place; see keepPhase.
    qreal m_phase = 0;
    void becomeStale();

    mutable std::vector<LineInSight> m_shown; // empty when stale
    mutable std::pair<qint64, qint64> m_span;
};

} // namespace runtime::qt
