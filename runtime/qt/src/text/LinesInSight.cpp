#include "LinesInSight.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace runtime::qt {

LinesInSight::LinesInSight(LayoutCache& lines)
    : m_lines(lines)
{
    becomeStale();
}

void LinesInSight::becomeStale()
{
    m_shown.clear();
    m_span = {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
}

void LinesInSight::setTop(const VisualLine& top)
{
    const VisualLine old = m_top;
    putTop(notPastLastTop(m_lines.clamped(top)));
    if (m_top != old)
        keepPhase(old);
    becomeStale();
}

void LinesInSight::scrollBy(int lines)
{
    VisualLine top = m_top;
    for (int i = 0; i < lines && m_lines.next(top); ++i) {
    }
    for (int i = 0; i > lines && m_lines.previous(top); --i) {
    }
    setTop(top);
}

bool LinesInSight::reveal(const VisualLine& line)
{
    if (line < m_top) {
        setTop(line);
        return true;
    }
    const LineInSight* shown = find(line);
    if (shown && shown->y + m_lines.glyphHeight(line) < m_height)
        return false;
    setTop(topShowingLast(line));
    return true;
}

LinesInSight::Extent LinesInSight::extent() const
{
    const TextDocument& document = m_lines.document();
    const qint64 top = document.offsetOf(m_lines.start(m_top));
    const qint64 shown = document.offsetOf(m_lines.end(lastWholeLine().line)) - top;
    const qint64 lastTop = m_lines.endIsFound() ? document.offsetOf(m_lines.start(this->lastTop()))
                                                : std::max(top, document.characterCount() - shown);
    return {top, shown, lastTop};
}

// Qt's text box scrolls its viewport by whole pixels and keeps the fraction
// that is left over, so that the lines it does not redraw stay where they
// were; its lines then sit that fraction off their place until a scroll of
// less than a pixel sets it back. Ours does the same, so that a click or a
// page turn near a line's edge lands where it lands in Qt's.
void LinesInSight::keepPhase(const VisualLine& oldTop)
{
    keepPhase(oldTop, topOffset(oldTop));
}

void LinesInSight::keepPhase(const VisualLine& oldTop, qreal oldOffset)
{
    // How far the text moved up, in whole pixels (every line is a whole
    // number of pixels high). Past a few pages only the direction matters:
    // the fraction left over is the same at any distance.
    const qreal far = 4 * std::max<qreal>(m_height, 1);
    const bool down = oldTop < m_top;
    qreal moved = 0;
    VisualLine line = down ? oldTop : m_top;
    const VisualLine end = down ? m_top : oldTop;
    while (line != end && moved < far) {
        moved += m_lines.height(line);
        if (!m_lines.next(line))
            break;
    }
    moved = std::max<qreal>(moved, 1);
    const qreal scrolled = (down ? -moved : moved) + topOffset(m_top) - oldOffset + m_phase;
    const qreal whole = std::trunc(scrolled);
    m_phase = whole == 0 ? 0 : scrolled - whole;
}

qreal LinesInSight::topOffset(const VisualLine& top) const
{
    // Only the first line of the text has the margin above it. As in Qt's
    // text box, a top line that goes on from the line above starts where the
    // glyphs of the line above end, which is a fraction of a pixel lower than
    // where that line ends.
    if (top == VisualLine{})
        return margin;
    VisualLine above = top;
    if (above.line == 0 && above.chunk == 0)
        return 0;
    m_lines.previous(above);
    return m_lines.height(above) - m_lines.glyphHeight(above);
}

void LinesInSight::setHeight(qreal height)
{
    if (height == m_height)
        return;
    m_height = height;
    becomeStale();
}

void LinesInSight::putTop(const VisualLine& top)
{
    m_top = top;
    m_topNumber = m_lines.numberInParagraph(top);
}

void LinesInSight::invalidate()
{
    // As in Qt's text box, the top keeps its paragraph and its line number
    // there; when an edit has left the paragraph fewer lines, the view goes
    // on from the paragraph after it.
    // When the top's paragraph is gone, the top is past the text's end: the
    // text's last line, as in Qt's box.
    const bool gone = m_top.paragraph >= m_lines.document().paragraphCount();
    const bool numbered = m_topNumber >= 0 && !gone;
    const VisualLine kept = gone       ? m_lines.lastLine()
                            : numbered ? m_lines.numbered(m_top.paragraph, m_topNumber)
                                       : m_lines.clamped(m_top);
    const bool fewer = numbered ? m_lines.numberInParagraph(kept) < m_topNumber
                                : kept.paragraph == m_top.paragraph && kept < m_top;
    const bool justPast = numbered && m_lines.numberInParagraph(kept) == m_topNumber - 1;
    VisualLine next = kept;
    const VisualLine old = m_top;
    putTop(fewer && m_lines.next(next) ? next : kept);
    // Where the paragraph now ends just before the top's line, Qt's box
    // goes on measuring from there, where the last line's glyphs end, so the
    // paragraph after it is drawn that much lower. Further past the lines,
    // it measures the scroll from the paragraph's start, as though nothing
    // of it were above the top. A jump from a paragraph that is gone leaves
    // no fraction over.
    if (gone)
        m_phase = 0;
    else if (fewer && justPast && m_top != kept)
        m_phase -= m_lines.height(kept) - m_lines.glyphHeight(kept);
    else if (fewer)
        keepPhase({.paragraph = old.paragraph}, 0);
    becomeStale();
}

void LinesInSight::reset()
{
    // Qt's box first empties its document, which leaves one empty
    // paragraph, and scrolls there from its old top. From a top in a later
    // paragraph that is a jump that leaves no fraction of a pixel over; from
    // a line of the first paragraph it scrolls from that paragraph's start,
    // an empty line it has not laid out, so that the old fraction stays, made
    // positive; from the very first line it does not scroll.
    if (m_top.paragraph > 0) {
        m_phase = 0;
    } else if (m_top != VisualLine{}) {
        const qreal scrolled = m_phase + margin;
        m_phase = scrolled - std::trunc(scrolled);
    }
    putTop({});
    becomeStale();
}

qreal LinesInSight::scrolledInTopParagraph() const
{
    // Lines above the top in its paragraph, counted as far as a few pages;
    // the rest, where the lines are numbered, as high as the top line.
    const qreal far = 4 * std::max<qreal>(m_height, 1);
    qreal above = 0;
    qsizetype counted = 0;
    VisualLine line = m_top;
    while ((line.line > 0 || line.chunk > 0) && above < far && m_lines.previous(line)) {
        above += m_lines.height(line);
        ++counted;
    }
    if (m_topNumber > counted)
        above += qreal(m_topNumber - counted) * m_lines.height(m_top);
    return above - textTop();
}

qreal LinesInSight::textTop() const
{
    return topOffset(m_top) - m_phase;
}

const std::vector<LineInSight>& LinesInSight::lines() const
{
    if (!m_shown.empty())
        return m_shown;
    qreal y = textTop();
    VisualLine line = m_top;
    do {
        const qreal height = m_lines.height(line);
        m_shown.push_back({line, y, height});
        y += height;
    } while (y < m_height && m_lines.next(line));
    const TextDocument& document = m_lines.document();
    m_span = {document.offsetOf(m_lines.start(m_shown.front().line)),
              document.offsetOf(m_lines.end(m_shown.back().line))};
    return m_shown;
}

const LineInSight* LinesInSight::find(const VisualLine& line) const
{
    const std::vector<LineInSight>& shown = lines();
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [&line](const LineInSight& s) { return s.line == line; });
    return found == shown.end() ? nullptr : &*found;
}

const LineInSight& LinesInSight::at(qreal y) const
{
    const std::vector<LineInSight>& shown = lines();
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [y](const LineInSight& s) { return y < s.bottom(); });
    return found == shown.end() ? shown.back() : *found;
}

std::pair<VisualLine, qreal> LinesInSight::lineAt(qreal y) const
{
    const std::vector<LineInSight>& shown = lines();
    VisualLine line = shown.front().line;
    qreal top = shown.front().y;
    if (y < top) {
        while (y < top && m_lines.previous(line))
            top -= m_lines.height(line);
        return {line, top};
    }
    const LineInSight& found = at(y);
    line = found.line;
    top = found.y;
    for (VisualLine next = line; y >= top + m_lines.height(line) && m_lines.next(next);) {
        top += m_lines.height(line);
        line = next;
    }
    return {line, top};
}

TextPosition LinesInSight::positionAt(QPointF point) const
{
    const auto [line, top] = lineAt(point.y());
    if (point.y() < top && line == VisualLine{})
        return {};
    if (point.y() >= top + m_lines.height(line) && m_lines.isLast(line))
        return m_lines.document().end();
    return m_lines.positionAtX(line, point.x() - margin);
}

int LinesInSight::wholeLineCount() const
{
    const std::vector<LineInSight>& shown = lines();
    const auto whole = std::count_if(shown.begin(), shown.end(), [this](const LineInSight& s) {
        return s.bottom() <= m_height;
    });
    return std::max(1, int(whole));
}

VisualLine LinesInSight::lastTop() const
{
    return topAbove(m_lines.lastLine(), lastPageRoom());
}

qreal LinesInSight::lastPageRoom() const
{
    // Room for both margins: when every line fits, the first line's top one
    // is shown too. Qt's box leaves a pixel more below the text's end.
    return m_height - 2 * margin - 1;
}

bool LinesInSight::atLastTop() const
{
    VisualLine next = m_top;
    return !m_lines.next(next) || notPastLastTop(next) == m_top;
}

VisualLine LinesInSight::notPastLastTop(const VisualLine& top) const
{
    // Below lastTop() the lines from the top to the end fit in the room it
    // leaves; above it they do not.
    const qreal room = lastPageRoom();
    qreal used = 0;
    VisualLine line = top;
    do {
        used += m_lines.height(line);
        if (used > room)
            return top;
    } while (m_lines.next(line));
    return std::min(top, topAbove(line, room));
}

int LinesInSight::lastPageLineCount() const
{
    int count = 1;
    for (VisualLine line = lastTop(); m_lines.next(line);)
        ++count;
    return count;
}

VisualLine LinesInSight::topShowingLast(const VisualLine& line) const
{
    // As in Qt's text box, a line scrolled into sight from below may touch
    // the bottom edge with its glyphs, the space below them cut off; only
    // the text's end keeps the margin (see lastTop).
    const qreal below = m_lines.height(line) - m_lines.glyphHeight(line);
    const VisualLine top = topAbove(line, m_height + below);
    if (top.paragraph > 0)
        return top;
    // Qt's box measures a top in the first paragraph as though the margin
    // above the text stood above it, wherever that top is: such a top is
    // found in the room less the margin, and the first line of the next
    // paragraph stands for one that would be past the first paragraph.
    const VisualLine lower = topAbove(line, m_height + below - margin);
    return lower.paragraph == 0 ? lower : VisualLine{.paragraph = 1};
}

std::optional<VisualLine> LinesInSight::pageDown(const VisualLine& caretLine, qreal remembered)
{
    std::optional<VisualLine> target;
    // As in Qt's box, the new top is in the first paragraph not wholly in
    // sight: its first line whose glyphs reach below the bottom, or the
    // line after the lines shown. When all down to the text's end is in
    // sight, the view stays and the caret goes to the last line.
    const std::vector<LineInSight>& shown = lines();
    auto cut = shown.end();
    bool paragraphCut = false;
    for (auto s = shown.begin(); s != shown.end(); ++s) {
        if (!paragraphCut) {
            // The paragraph is cut off unless its last line is shown whole.
            auto last = s;
            while (std::next(last) != shown.end() &&
                   std::next(last)->line.paragraph == s->line.paragraph)
                ++last;
            VisualLine after = last->line;
            const bool ends = !m_lines.next(after) || after.paragraph != s->line.paragraph;
            const qreal bottom = last->bottom() + (m_lines.isLast(last->line) ? margin : 0);
            paragraphCut = !ends || bottom > m_height;
            if (!paragraphCut) {
                s = last;
                continue;
            }
        }
        if (s->y + m_lines.glyphHeight(s->line) > m_height) {
            cut = s;
            break;
        }
    }
    const bool endInSight = !paragraphCut && m_lines.isLast(shown.back().line);
    if (!endInSight) {
        VisualLine top = shown.back().line;
        if (cut != shown.end())
            top = cut->line;
        else
            m_lines.next(top);
        setTop(top);
    }
    const qreal caretY = endInSight ? std::numeric_limits<qreal>::infinity() : remembered;
    // The caret goes down to the first line at or below its old height.
    for (const LineInSight& s : lines()) {
        if (s.line > caretLine && s.y >= caretY) {
            target = s.line;
            break;
        }
    }
    if (!target && !m_lines.isLast(caretLine)) {
        VisualLine after = lines().back().line;
        m_lines.next(after);
        target = after;
    }
    return target;
}

std::optional<VisualLine> LinesInSight::pageUp(const VisualLine& caretLine, qreal remembered)
{
    std::optional<VisualLine> target;
    // The new top is the highest line from which the lines above the old
    // top fit in the viewport; at the text's start the caret goes to the
    // first line.
    const VisualLine oldTop = m_top;
    qreal caretY = -std::numeric_limits<qreal>::infinity();
    if (oldTop != VisualLine{}) {
        // Measured, as in Qt's, from the top of the viewport's text,
        // which lies where the glyphs of the line above the top end.
        const qreal room = m_height + lines().front().y;
        VisualLine top = oldTop;
        if (VisualLine above = oldTop; m_lines.previous(above) && m_lines.height(above) <= room)
            top = topAbove(above, room);
        // Qt's box looks for the new top in the paragraphs before the
        // old top's, and only then in that one: where the new top would
        // be the first line of the old top's own paragraph, it takes the
        // last line of the paragraph before instead.
        if (top != oldTop && top.paragraph == oldTop.paragraph && top.line == 0 && top.chunk == 0)
            m_lines.previous(top);
        setTop(top);
        caretY = remembered;
    }
    // The caret goes up to the last line at or above its old height; at
    // the text's start, to the first line. As in Qt's box, when every
    // line shown lies below that height (the caret was on a line drawn
    // partly above the top), that is the line above the top, which the
    // view then scrolls to.
    for (const LineInSight& s : lines()) {
        if (s.line >= caretLine)
            break;
        if (s.y <= caretY)
            target = s.line;
    }
    if (!target && caretLine != VisualLine{}) {
        VisualLine above = m_top;
        target = oldTop != VisualLine{} && m_lines.previous(above) ? above : VisualLine{};
    }
    return target;
}

VisualLine LinesInSight::topAbove(const VisualLine& line, qreal room) const
{
    VisualLine top = line;
    qreal used = m_lines.height(line);
    for (VisualLine above = line; m_lines.previous(above);) {
        used += m_lines.height(above);
        if (used > room)
            break;
        top = above;
    }
    return top;
}

} // namespace runtime::qt
