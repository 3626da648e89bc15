#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>

#include <optional>
#include <utility>

class QWidget;

namespace runtime::qt {

class LayoutCache;
class LinesInSight;

// Where a text view's characters lie on the screen, as a screen reader asks
// for them by offset, and the other way round. In sight, a character's glyph;
// above or below the lines in sight, a rectangle as far off the window's edge
// as the lines between would reach, guessed from the lines in sight, so that
// the rectangles keep the text's order, lie nowhere in the window, and each
// answer takes a few comparisons.
class ScreenExtents
{
public:
    ScreenExtents(LayoutCache& lines, const LinesInSight& shown, const QWidget& viewport);

    void setFont(const QFont& font);
    // The viewport moved on the screen (or its window did): where it lies is
    // found again when next asked.
    void moved() noexcept { m_viewportOrigin.reset(); }

    QRect characterExtents(qint64 offset) const;
    qint64 offsetAt(QPoint screenPoint) const;

private:
    // What the answers need for offsets out of sight, in screen
    // coordinates, made again when the lines in sight change.
    struct OutOfSight
    {
        std::pair<qint64, qint64> span{-1, -1};
        int above = 0; // the window's top, or the first shown line's if higher
        int below = 0; // the window's bottom, or the last shown line's if lower
        int height = 1;
        int left = 0;
        int width = 1;
        double linesPerCharacter = 1;
    };
    const OutOfSight& outOfSight() const;
    // Where the viewport lies on the screen, worked out once after each move.
    QPoint viewportOrigin() const;

    LayoutCache& m_lines;
    const LinesInSight& m_shown;
    const QWidget& m_viewport;
    QFont m_font;
    qreal m_averageCharWidth = 1;
    mutable std::optional<QPoint> m_viewportOrigin;
    mutable OutOfSight m_outOfSight;
};

} // namespace runtime::qt
