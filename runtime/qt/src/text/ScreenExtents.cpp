#include "ScreenExtents.h"

#include "IntRange.h"
#include "LinesInSight.h"
#include "layout/LayoutCache.h"

#include <QFontMetricsF>
#include <QWidget>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace runtime::qt {

ScreenExtents::ScreenExtents(LayoutCache& lines, const LinesInSight& shown, const QWidget& viewport)
    : m_lines(lines)
    , m_shown(shown)
    , m_viewport(viewport)
{
}

void ScreenExtents::setFont(const QFont& font)
{
    m_font = font;
    m_averageCharWidth = QFontMetricsF(font).averageCharWidth();
    // No span in sight equals this one, so the next question measures again with the new font.
    m_outOfSight.span = {-1, -1};
}

QPoint ScreenExtents::viewportOrigin() const
{
    if (!m_viewportOrigin)
        m_viewportOrigin = m_viewport.mapToGlobal(QPoint(0, 0));
    return *m_viewportOrigin;
}

const ScreenExtents::OutOfSight& ScreenExtents::outOfSight() const
{
    const std::vector<LineInSight>& shown = m_shown.lines();
    const std::pair<qint64, qint64> span = m_shown.span();
    if (m_viewportOrigin && m_outOfSight.span == span)
        return m_outOfSight;
    const auto [first, last] = span;
    const QPoint origin = viewportOrigin();
    // Out of sight is outside the window too: a screen reader that reviews
    // the window by what lies inside it reads no line it does not show.
    const QWidget& window = *m_viewport.window();
    const int windowTop = window.mapToGlobal(QPoint(0, 0)).y();
    const int windowBottom = window.mapToGlobal(QPoint(0, window.height())).y();
    m_outOfSight = {span,
                    std::min(windowTop, origin.y() + int(std::floor(shown.front().y))),
                    std::max(windowBottom, origin.y() + int(std::ceil(shown.back().bottom()))),
                    std::max(1, int(std::ceil(shown.front().height))),
                    origin.x() + int(LinesInSight::margin),
                    std::max(1, int(std::ceil(m_averageCharWidth))),
                    double(shown.size()) / double(std::max<qint64>(1, last - first))};
    return m_outOfSight;
}

QRect ScreenExtents::characterExtents(qint64 offset) const
{
    const OutOfSight& out = outOfSight();
    if (offset < out.span.first || offset > out.span.second) {
        // As many lines off as the characters between would fill, kept well
        // inside int however far the text goes.
        const qint64 distance =
            offset < out.span.first ? out.span.first - offset : offset - out.span.second;
        const auto lines =
            qint64(std::min(std::ceil(double(distance) * out.linesPerCharacter), double(1 << 24)));
        const qint64 y = offset < out.span.first ? out.above - lines * out.height
                                                 : out.below + (lines - 1) * out.height;
        return {out.left, clampedToInt(y), out.width, out.height};
    }
    const TextDocument& document = m_lines.document();
    const TextPosition position = document.positionAt(offset);
    const LineInSight* line = m_shown.find(m_lines.lineOf(position));
    if (!line)
        return {};
    const qreal x = LinesInSight::margin + m_lines.xOf(position);
    const bool breakOrEnd = position.column >= document.paragraphLength(position.paragraph);
    const QString glyph =
        breakOrEnd ? u" "_s : document.paragraphText(position.paragraph, position.column, 1);
    const QRectF rect(x, line->y, QFontMetricsF(m_font).horizontalAdvance(glyph), line->height);
    return rect.toAlignedRect().translated(viewportOrigin());
}

qint64 ScreenExtents::offsetAt(QPoint point) const
{
    const OutOfSight& out = outOfSight();
    // A screen reader's point may lie anywhere in int's range: the distances
    // are worked out in 64 bits, and the characters they hold kept within
    // the text.
    const TextDocument& document = m_lines.document();
    const qint64 count = document.characterCount();
    const auto charactersIn = [&out, count](qint64 pixels) {
        const double characters = double(pixels) / out.height / out.linesPerCharacter;
        return qint64(std::min(characters, double(count)));
    };
    const qint64 y = point.y();
    // Off the viewport, as far off as characterExtents() puts the offsets.
    if (y < out.above && out.span.first > 0)
        return std::max<qint64>(0, out.span.first - charactersIn(out.above - y - 1) - 1);
    if (y >= out.below && out.span.second < count)
        return std::min(count, out.span.second + charactersIn(y - out.below) + 1);
    const QPoint origin = viewportOrigin();
    return document.offsetOf(m_shown.positionAt(
        QPoint(clampedToInt(qint64(point.x()) - origin.x()), clampedToInt(y - origin.y()))));
}

} // namespace runtime::qt
