#include "runtime/qt/text/TextView.h"

#include "IntRange.h"
#include "LayoutCache.h"
#include "LinesInSight.h"
#include "PromisedText.h"
#include "TextAnnouncer.h"
#include "TextViewAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace runtime::qt {

namespace {

constexpr qreal margin = LinesInSight::margin;

std::pair<TextPosition, TextPosition> ordered(TextSelection selection)
{
    return std::minmax(selection.anchor, selection.caret);
}

} // namespace

TextView::TextView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_lines(std::make_unique<LayoutCache>(m_document))
    , m_shown(std::make_unique<LinesInSight>(*m_lines))
    , m_announcer(std::make_unique<TextAnnouncer>(this))
{
    installTextViewAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TextView::scrollBarMoved);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &TextView::scrollBarAction);
    m_lines->setFont(font());
    m_averageCharWidth = QFontMetricsF(font()).averageCharWidth();
    layoutAtWidth();
}

TextView::~TextView() = default;

void TextView::setText(const runtime::Text& text)
{
    // A screen reader that could see the box hears of the new text, as from
    // Qt's box, when it is short enough to tell, and of where the caret and
    // the selection went.
    const bool tell = QAccessible::isActive() && isVisible();
    const qint64 oldCount = m_document.characterCount();
    const bool tellText = tell && TextAnnouncer::toldWhole(oldCount, qint64(text.size()));
    const QString removed = tellText ? m_document.text({}, m_document.end()) : QString();
    m_document.setText(text);
    m_lines->clear();
    m_shown->reset();
    m_anchor = m_caret = {};
    if (tellText)
        m_announcer->textChange(0, removed, m_document.text({}, m_document.end()));
    if (tell)
        announceCaret(Tell::changes);
    m_announcer->startAnew();
    m_wantedX = -1;
    // As in Qt's box, a text set anew keeps nothing of what the user did:
    // no page the keys were turning, no word or paragraph a click selected.
    m_pageCaretY.reset();
    forgetClickedUnits();
    updateScrollBar();
    viewport()->update();
}

QString TextView::selectedText() const
{
    return m_document.text(m_anchor, m_caret);
}

void TextView::setSelection(TextSelection selection)
{
    showSelection(selection, false);
}

void TextView::setCaret(TextPosition position)
{
    moveCaret(position, Move::dropAnchor);
}

TextPosition TextView::firstShownPosition() const
{
    return m_lines->start(m_shown->top());
}

void TextView::replace(TextPosition from, TextPosition to, const QString& text,
                       TextDocument::EditKind kind)
{
    m_anchor = m_document.clamped(from);
    m_caret = m_document.clamped(to);
    replaceSelection(text, kind);
}

void TextView::selectAll()
{
    // As in Qt's text box, the view stays where it is, and under X11 all of
    // the text becomes what the middle button pastes. Before Qt 6.8 its
    // page keys also go on from the caret's height they kept; from 6.8 on,
    // Select All makes them measure it anew, as any other move does.
    const std::optional<qreal> pageCaretY = m_pageCaretY;
    showSelection({{}, m_document.end()}, false, false, Tell::selectionOnly);
    if (QT_VERSION < QT_VERSION_CHECK(6, 8, 0))
        m_pageCaretY = pageCaretY;
    offerSelection();
}

void TextView::copy() const
{
    if (!hasSelection())
        return;
    const auto [from, to] = ordered(selection());
    QGuiApplication::clipboard()->setMimeData(new PromisedText(m_document.snapshot(), from, to));
}

void TextView::cut()
{
    copy();
    removeSelectedText();
}

void TextView::paste(QClipboard::Mode mode)
{
    // What this document copied goes back in as the paragraphs it was made
    // of, without making its text: a paste of a whole huge text takes a
    // moment, and one past the document's limit is refused at once.
    const auto* promised =
        qobject_cast<const PromisedText*>(QGuiApplication::clipboard()->mimeData(mode));
    if (promised && promised->source() && m_document.sharesTextWith(*promised->source())) {
        const TextDocument& source = *promised->source();
        replaceSelection(source, promised->from(), promised->to());
        return;
    }
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (!text.isEmpty())
        replaceSelection(text, TextDocument::EditKind::paste);
}

void TextView::offerSelection() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!hasSelection() || !clipboard->supportsSelection())
        return;
    const auto [from, to] = ordered(selection());
    clipboard->setMimeData(new PromisedText(m_document.snapshot(), from, to),
                           QClipboard::Selection);
}

void TextView::undo()
{
    stepThroughHistory(true);
}

void TextView::redo()
{
    stepThroughHistory(false);
}

void TextView::stepThroughHistory(bool back)
{
    const auto step = back ? m_document.nextUndo() : m_document.nextRedo();
    if (!step)
        return;
    const qint64 offset = m_document.offsetOf(step->from);
    const qint64 removedLength = m_document.offsetOf(step->to) - offset;
    const bool tell = QAccessible::isActive() && TextAnnouncer::toldWhole(removedLength, 0);
    const QString removed = tell ? m_document.text(step->from, step->to) : QString();
    const std::optional<TextSelection> selection = back ? m_document.undo() : m_document.redo();
    documentChanged(selection->caret);
    if (tell && TextAnnouncer::toldWhole(0, m_document.offsetOf(step->end) - offset))
        m_announcer->textChange(offset, removed, m_document.text(step->from, step->end));
    setSelection(*selection);
}

void TextView::removeSelectedText()
{
    if (hasSelection())
        replaceSelection({}, TextDocument::EditKind::other);
}

void TextView::moveCaret(TextPosition position, Move move, bool keepColumn)
{
    const bool keep = move == Move::keepAnchor;
    showSelection({keep ? m_anchor : position, position}, keepColumn, true,
                  keep ? Tell::selectionAnyway : Tell::changes);
}

void TextView::showSelection(TextSelection selection, bool keepColumn, bool reveal, Tell tell)
{
    if (!keepColumn)
        m_wantedX = -1;
    if (selection.caret != m_caret)
        m_pageCaretY.reset();
    m_anchor = m_document.clamped(selection.anchor);
    m_caret = m_document.clamped(selection.caret);
    if (reveal)
        ensureVisible(m_caret);
    restartBlinking();
    viewport()->update();
    announceCaret(tell);
}

void TextView::replaceSelection(const QString& text, TextDocument::EditKind kind)
{
    const auto ends = ordered(selection());
    const TextPosition from = ends.first;
    const TextPosition to = ends.second;
    replaceBetween(from, to, text.size(), true,
                   [&] { return m_document.replace(from, to, text, kind); });
}

void TextView::replaceSelection(const TextDocument& source, TextPosition sourceFrom,
                                TextPosition sourceTo)
{
    const auto ends = ordered(selection());
    const TextPosition from = ends.first;
    const TextPosition to = ends.second;
    const qint64 inserted = source.offsetOf(sourceTo) - source.offsetOf(sourceFrom);
    replaceBetween(from, to, std::abs(inserted), false, [&] {
        return m_document.replace(from, to, source, sourceFrom, sourceTo,
                                  TextDocument::EditKind::paste);
    });
}

void TextView::replaceBetween(TextPosition from, TextPosition to, qint64 inserted, bool typed,
                              const std::function<TextPosition()>& replace)
{
    if (!m_document.canReplace(from, to, inserted, typed)) {
        // Past the document's limit: refused, and nothing is lost.
        QApplication::beep();
        return;
    }
    const qint64 offset = m_document.offsetOf(from);
    const bool caretMoves = inserted > 0 || m_document.offsetOf(m_caret) > offset;
    const bool tell = QAccessible::isActive() &&
                      TextAnnouncer::toldWhole(m_document.offsetOf(to) - offset, inserted);
    const QString removed = tell ? m_document.text(from, to) : QString();
    const LayoutCache::Edit edit = m_lines->beforeEdit(from, to);
    const TextPosition after = replace();
    m_lines->edited(edit);
    documentChanged();
    // What went in as the document holds it (a CR LF is one line break), and
    // before the caret moves, as Qt's boxes tell it.
    if (tell)
        m_announcer->textChange(offset, removed, m_document.text(from, after));
    m_announcer->editMovedCaret(caretMoves);
    moveCaret(after, Move::dropAnchor);
}

void TextView::forgetClickedUnits()
{
    m_clickedWord.reset();
    m_clickedParagraph.reset();
}

void TextView::documentChanged(std::optional<TextPosition> caret)
{
    // After an edit a Shift+click extends the selection plainly, as in Qt's
    // box, not by the words or paragraphs a click selected before it.
    forgetClickedUnits();
    m_shown->invalidate();
    // As in Qt's box, a caret that an undo or a redo leaves above the top
    // kept brings its line to the top, before a shorter text's end comes
    // back down to fill the view.
    if (caret && *caret < m_lines->start(m_shown->top())) {
        setTop(m_lines->lineOf(*caret));
        return;
    }
    // A shorter text may end above the bottom: the top comes back down to
    // where the text's end fills the view again.
    setTop(m_shown->top());
}

QRect TextView::characterRect(TextPosition position) const
{
    position = m_document.clamped(position);
    const LineInSight* shown = m_shown->find(m_lines->lineOf(position));
    if (!shown)
        return {};
    const qreal x = margin + m_lines->xOf(position);
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    return QRectF(x, shown->y, std::max(width, 1), shown->height).toAlignedRect();
}

const TextView::OutOfSight& TextView::outOfSight() const
{
    const std::vector<LineInSight>& shown = m_shown->lines();
    const std::pair<qint64, qint64> span = m_shown->span();
    if (m_viewportOrigin && m_outOfSight.span == span)
        return m_outOfSight;
    if (!m_viewportOrigin)
        m_viewportOrigin = viewport()->mapToGlobal(QPoint(0, 0));
    const auto [first, last] = span;
    const QPoint origin = *m_viewportOrigin;
    m_outOfSight = {span,
                    origin.y() + int(std::floor(shown.front().y)),
                    origin.y() + int(std::ceil(shown.back().bottom())),
                    std::max(1, int(std::ceil(shown.front().height))),
                    origin.x() + int(margin),
                    std::max(1, int(std::ceil(m_averageCharWidth))),
                    double(shown.size()) / double(std::max<qint64>(1, last - first))};
    return m_outOfSight;
}

QRect TextView::characterExtents(qint64 offset) const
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
    const TextPosition position = m_document.positionAt(offset);
    const LineInSight* line = m_shown->find(m_lines->lineOf(position));
    if (!line)
        return {};
    const qreal x = margin + m_lines->xOf(position);
    const bool breakOrEnd = position.column >= m_document.paragraphLength(position.paragraph);
    const QString glyph =
        breakOrEnd ? u" "_s : m_document.paragraphText(position.paragraph, position.column, 1);
    const QRectF rect(x, line->y, QFontMetricsF(font()).horizontalAdvance(glyph), line->height);
    return rect.toAlignedRect().translated(*m_viewportOrigin);
}

qint64 TextView::offsetAtScreenPoint(QPoint point) const
{
    const OutOfSight& out = outOfSight();
    // A screen reader's point may lie anywhere in int's range: the distances
    // are worked out in 64 bits, and the characters they hold kept within
    // the text.
    const qint64 count = m_document.characterCount();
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
    const QPoint origin = *m_viewportOrigin;
    return m_document.offsetOf(positionAtPoint(
        {clampedToInt(qint64(point.x()) - origin.x()), clampedToInt(y - origin.y())}));
}

void TextView::moveEvent(QMoveEvent* event)
{
    QAbstractScrollArea::moveEvent(event);
    m_viewportOrigin.reset();
}

void TextView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // The screen places a screen reader asks for move with the window too.
    m_viewportOrigin.reset();
    if (QWidget* top = window(); top != this)
        top->installEventFilter(this);
}

bool TextView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        m_viewportOrigin.reset();
    return QAbstractScrollArea::eventFilter(watched, event);
}

TextPosition TextView::positionAtPoint(QPoint point) const
{
    // As Qt's box finds it, a point out of sight is on the line there, as
    // while a drag goes on past the box's edge. Above the text's first line,
    // in the margin, is its start, and below its last line its end.
    const auto [line, top] = m_shown->lineAt(point.y());
    if (point.y() < top && line == VisualLine{})
        return {};
    if (point.y() >= top + m_lines->height(line) && m_lines->isLast(line))
        return m_document.end();
    return m_lines->positionAtX(line, point.x() - margin);
}

std::pair<TextPosition, TextPosition> TextView::shownLineToRead(TextPosition position) const
{
    VisualLine line = m_lines->lineOf(position);
    const TextPosition start = m_lines->start(line);
    return {start, m_lines->next(line) ? m_lines->start(line) : m_document.end()};
}

void TextView::scrollToPosition(TextPosition position)
{
    ensureVisible(m_document.clamped(position));
}

// --- painting --------------------------------------------------------------

void TextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(textColourGroup(), QPalette::Text));
    const QRectF area = event->rect();
    const int caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    const qsizetype caretChunk = m_lines->chunkAt(m_caret);

    // Each chunk in sight is drawn whole, placed by its first line in sight.
    const std::vector<LineInSight>& shown = m_shown->lines();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const VisualLine& block = shown[i].line;
        if (i > 0 && block.paragraph == shown[i - 1].line.paragraph &&
            block.chunk == shown[i - 1].line.chunk)
            continue;
        const bool holdsCaret = block.paragraph == m_caret.paragraph && block.chunk == caretChunk;
        const qsizetype chunkStart = m_lines->chunkStart(block.paragraph, block.chunk);
        const int caretColumn = int(m_caret.column - chunkStart);
        // What an input method composes is shown in the line, after the caret.
        const std::unique_ptr<QTextLayout> composing =
            holdsCaret && !m_preedit.isEmpty()
                ? m_lines->layoutWithPreedit(block.paragraph, block.chunk, caretColumn, m_preedit)
                : nullptr;
        const QTextLayout& layout =
            composing ? *composing : m_lines->layout(block.paragraph, block.chunk);
        const qreal firstY = layout.lineAt(std::min(block.line, layout.lineCount() - 1)).y();
        const QPointF origin(margin, shown[i].y - firstY);
        layout.draw(&painter, origin, selectionIn(block), area);
        drawSelectedLineBreak(painter, block, layout, origin);
        if (hasFocus() && m_caretShown && holdsCaret)
            layout.drawCursor(&painter, origin, caretColumn + int(m_preedit.size()), caretWidth);
    }
}

// A selected line break shows as a space's width of selection after the
// paragraph's last line, as in Qt's own text boxes.
void TextView::drawSelectedLineBreak(QPainter& painter, const VisualLine& block,
                                     const QTextLayout& layout, QPointF origin) const
{
    const auto [from, to] = ordered(selection());
    const bool breakSelected = from != to && block.paragraph >= from.paragraph &&
                               block.paragraph < to.paragraph &&
                               block.chunk + 1 == m_lines->chunkCount(block.paragraph);
    if (!breakSelected || layout.lineCount() == 0)
        return;
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    const QRectF mark(origin.x() + last.cursorToX(last.textStart() + last.textLength()),
                      origin.y() + last.y(), QFontMetricsF(font()).horizontalAdvance(u' '),
                      last.height());
    painter.fillRect(mark, selectionBrush(QPalette::Highlight));
}

// As in Qt's text boxes: a disabled box greys its text; in a window that is
// not active, Qt before 6.8 keeps the active colours, and from 6.8 on takes
// the group the widget's palette is in, the inactive one.
QPalette::ColorGroup TextView::textColourGroup() const
{
    if (!isEnabled())
        return QPalette::Disabled;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return palette().currentColorGroup();
#else
    return QPalette::Active;
#endif
}

// As in Qt's text boxes, the selection shows in the active colours only while
// the box has the focus, and in the inactive ones otherwise, even disabled.
QBrush TextView::selectionBrush(QPalette::ColorRole role) const
{
    return palette().brush(hasFocus() ? QPalette::Active : QPalette::Inactive, role);
}

QList<QTextLayout::FormatRange> TextView::selectionIn(const VisualLine& line) const
{
    const auto [from, to] = ordered(selection());
    if (from == to || line.paragraph < from.paragraph || line.paragraph > to.paragraph)
        return {};
    const qsizetype chunkStart = m_lines->chunkStart(line.paragraph, line.chunk);
    const qsizetype chunkEnd = m_lines->chunkStart(line.paragraph, line.chunk + 1);
    const qsizetype start =
        std::max(line.paragraph == from.paragraph ? from.column : 0, chunkStart);
    const qsizetype end = std::min(
        line.paragraph == to.paragraph ? to.column : m_document.paragraphLength(line.paragraph),
        chunkEnd);
    if (start >= end)
        return {};
    QTextLayout::FormatRange range;
    range.start = int(start - chunkStart);
    range.length = int(end - start);
    range.format.setBackground(selectionBrush(QPalette::Highlight));
    range.format.setForeground(selectionBrush(QPalette::HighlightedText));
    return {range};
}

// --- scrolling -------------------------------------------------------------

void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_viewportOrigin.reset();
    layoutAtWidth();
}

void TextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_lines->setFont(font());
        m_averageCharWidth = QFontMetricsF(font()).averageCharWidth();
        layoutAtWidth();
    }
}

void TextView::layoutAtWidth()
{
    const qreal width = std::max<qreal>(viewport()->width() - 2 * margin, 1);
    // Qt's caret measures where it stands across the line when it gets
    // there, and Up and Down go on from that after the lines wrap anew.
    if (m_wantedX < 0 && width != m_lines->width())
        m_wantedX = m_lines->xOf(m_caret);
    m_lines->setWidth(width);
    m_shown->setHeight(viewport()->height());
    m_shown->invalidate();
    setTop(m_shown->top());
}

void TextView::setTop(const VisualLine& top)
{
    m_shown->setTop(top);
    updateScrollBar();
    viewport()->update();
}

void TextView::scrollLines(int lines)
{
    VisualLine top = m_shown->top();
    for (int i = 0; i < lines && m_lines->next(top); ++i) {
    }
    for (int i = 0; i > lines && m_lines->previous(top); --i) {
    }
    setTop(top);
}

void TextView::ensureVisible(TextPosition position)
{
    const VisualLine wanted = m_lines->lineOf(position);
    if (wanted < m_shown->top()) {
        setTop(wanted);
        return;
    }
    // As in Qt's box, a line is in sight when its glyphs end above the
    // bottom edge, though the space below them may not.
    const LineInSight* shown = m_shown->find(wanted);
    if (shown && shown->y + m_lines->glyphHeight(wanted) < viewport()->height())
        return;
    setTop(m_shown->topShowingLast(wanted));
}

qint64 TextView::scrollUnit() const
{
    return std::max<qint64>(1, (m_document.characterCount() + INT_MAX - 1) / INT_MAX);
}

// The scroll bar counts characters: its value is the offset of the top line's
// start, its page the characters shown, so it is exact without laying out
// the lines above or below. Its end is where the top that shows the text's
// end starts; while a long paragraph at the end has not been laid out that
// far, a page's worth of characters before the end stands for it.
void TextView::updateScrollBar()
{
    const qint64 unit = scrollUnit();
    const qint64 top = m_document.offsetOf(m_lines->start(m_shown->top()));
    const qint64 shown = m_document.offsetOf(m_lines->end(m_shown->lastWholeLine().line)) - top;
    const qint64 lastTop = m_lines->endIsFound()
                               ? m_document.offsetOf(m_lines->start(m_shown->lastTop()))
                               : std::max(top, m_document.characterCount() - shown);

    m_settingScrollBar = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, int(lastTop / unit));
    bar->setPageStep(int(std::max<qint64>(1, shown / unit)));
    bar->setSingleStep(1);
    bar->setValue(int(top / unit));
    m_settingScrollBar = false;
}

void TextView::scrollBarMoved(int value)
{
    if (m_settingScrollBar)
        return;
    const qint64 offset = qint64(value) * scrollUnit();
    m_shown->setTop(m_lines->lineOf(m_document.positionAt(offset)));
    viewport()->update();
}

void TextView::scrollBarAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        scrollLines(1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        scrollLines(-1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        scrollLines(m_shown->lastPageLineCount());
        break;
    case QAbstractSlider::SliderPageStepSub:
        scrollLines(-m_shown->lastPageLineCount());
        break;
    case QAbstractSlider::SliderToMinimum:
        setTop({});
        break;
    case QAbstractSlider::SliderToMaximum:
        setTop(m_shown->lastTop());
        break;
    default:
        return;
    }
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
}

// --- accessibility ---------------------------------------------------------

void TextView::announceCaret(Tell tell)
{
    m_announcer->caret(
        m_document.offsetOf(m_anchor), m_document.offsetOf(m_caret),
        {.selectionAnyway = tell == Tell::selectionAnyway || tell == Tell::selectionOnly,
         .caretAnyway = tell == Tell::caretAnyway,
         .caret = tell != Tell::selectionOnly});
}

} // namespace runtime::qt
