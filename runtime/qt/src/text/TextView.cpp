/*
 * Joins the parts of a text box to Qt's events. Key, mouse and input method events go to
 * m_control, which acts on the view through Surface; m_lines wraps the document, m_shown holds
 * which lines are in sight, and m_screen answers for places on the screen. A change of the top
 * line goes through m_shown and then scrolled(), which sets the scroll bar and repaints, except
 * when the bar itself was moved. After a change of font or size layoutAtWidth must run, so that
 * wrapping, top line and bar agree again.
 */
#include "runtime/qt/text/TextView.h"

#include "ControlPictures.h"
#include "LinesInSight.h"
#include "QtRunning.h"
#include "ScreenExtents.h"
#include "TextControl.h"
#include "TextRenderer.h"
#include "TextViewAccessible.h"
#include "layout/LayoutCache.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>

#include <algorithm>
#include <climits>

namespace runtime::qt {

namespace {

constexpr qreal margin = LinesInSight::margin;

} // namespace

// The narrow side of the view that m_control gets for scrolling and repainting. It holds a plain
// reference to the view, which owns it and so outlives it.
class TextView::Surface final : public TextSurface
{
public:
    explicit Surface(TextView& view)
        : m_view(view)
    {
    }

    void reveal(TextPosition position) override { m_view.ensureVisible(position); }
    void showFrom(const VisualLine& top) override { m_view.setTop(top); }
    void scrolled() override { m_view.scrolled(); }
    void repaint() override { m_view.viewport()->update(); }
    void repaintCaret() override
    {
        m_view.viewport()->update(m_view.characterRect(m_view.caret()).adjusted(-2, 0, 2, 0));
    }

private:
    TextView& m_view;
};

// Each part is built from references to parts before it, so the class has to declare them in this
// order: members are built in the order of their declaration, whatever this list says. The fonts
// are set before layoutAtWidth, which wraps the text with them.
TextView::TextView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_lines(std::make_unique<LayoutCache>(m_document))
    , m_shown(std::make_unique<LinesInSight>(*m_lines))
    , m_surface(std::make_unique<Surface>(*this))
    , m_control(std::make_unique<TextControl>(m_document, *m_lines, *m_shown, *m_surface, *this))
    , m_screen(std::make_unique<ScreenExtents>(*m_lines, *m_shown, *viewport()))
{
    installTextViewAccessibility();
    installControlPictures();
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
    m_screen->setFont(font());
    layoutAtWidth();
}

// Surface is a complete type just in this file, and a unique_ptr can delete it only where it is
// complete.
TextView::~TextView() = default;

void TextView::setText(const runtime::Text& text)
{
    m_control->setText(text, QAccessible::isActive() && isVisible());
}

TextPosition TextView::caret() const noexcept
{
    return m_control->caret();
}

TextSelection TextView::selection() const noexcept
{
    return m_control->selection();
}

bool TextView::hasSelection() const noexcept
{
    return m_control->hasSelection();
}

QString TextView::selectedText() const
{
    return m_control->selectedText();
}

void TextView::setSelection(TextSelection selection)
{
    m_control->showSelection(selection);
}

void TextView::setCaret(TextPosition position)
{
    m_control->showSelection({position, position});
}

TextPosition TextView::firstShownPosition() const
{
    return m_lines->start(m_shown->top());
}

void TextView::replace(TextPosition from, TextPosition to, const QString& text,
                       TextDocument::EditKind kind)
{
    m_control->replace(from, to, text, kind);
}

void TextView::selectAll()
{
    m_control->selectAll();
}

void TextView::copy() const
{
    m_control->copy();
}

void TextView::cut()
{
    m_control->cut();
}

void TextView::paste(QClipboard::Mode mode)
{
    m_control->paste(mode);
}

void TextView::undo()
{
    m_control->undo();
}

void TextView::redo()
{
    m_control->redo();
}

void TextView::removeSelectedText()
{
    m_control->removeSelectedText();
}

QMenu* TextView::createStandardContextMenu(QWidget* parent)
{
    return m_control->createContextMenu(parent);
}

QRect TextView::characterRect(TextPosition position) const
{
    position = m_document.clamped(position);
    // A position whose line is not in sight has no rectangle; callers get an empty one.
    const LineInSight* shown = m_shown->find(m_lines->lineOf(position));
    if (!shown)
        return {};
    const qreal x = margin + m_lines->xOf(position);
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    return QRectF(x, shown->y, std::max(width, 1), shown->height).toAlignedRect();
}

TextPosition TextView::positionAtPoint(QPoint viewportPoint) const
{
    return m_shown->positionAt(viewportPoint);
}

QRect TextView::characterExtents(qint64 offset) const
{
    return m_screen->characterExtents(offset);
}

qint64 TextView::offsetAtScreenPoint(QPoint point) const
{
    return m_screen->offsetAt(point);
}

std::pair<TextPosition, TextPosition> TextView::shownLineToRead(TextPosition position) const
{
    const VisualLine line = m_lines->lineOf(position);
    // The end before the wrap still belongs to this line, while the plain end of a wrapped line is
    // the next line's start.
    return {m_lines->start(line), m_lines->end(line, true)};
}

std::optional<TextPosition> TextView::nextShownLineStart(TextPosition position) const
{
    VisualLine line = m_lines->lineOf(position);
    if (!m_lines->next(line))
        return std::nullopt;
    return m_lines->start(line);
}

void TextView::scrollToPosition(TextPosition position)
{
    ensureVisible(m_document.clamped(position));
}

// --- events ----------------------------------------------------------------

bool TextView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting this event makes Qt send the key on as a key press to the view instead of
        // firing a shortcut that has the same keys.
        if (TextControl::overridesShortcut(key)) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    event->setAccepted(m_control->keyPress(event));
}

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    m_control->inputMethod(event);
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImCursorRectangle:
        return characterRect(m_control->caret());
    case Qt::ImFont:
        return font();
    default:
        break;
    }
    const QVariant answer = m_control->inputMethodQuery(query);
    return answer.isValid() ? answer : QAbstractScrollArea::inputMethodQuery(query);
}

void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(this);
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    m_control->press(event->position().toPoint(), event->modifiers());
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_control->isSelectingWithMouse() || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint point = event->position().toPoint();
    // Out of the box the view scrolls on its own while the button is held,
    // as Qt's does; a move inside stops it.
    if (event->source() == Qt::MouseEventNotSynthesized) {
        if (viewport()->rect().contains(point))
            m_autoScroll.stop();
        else if (!m_autoScroll.isActive())
            m_autoScroll.start(100, this);
    }
    m_control->dragTo(point);
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        event->accept();
        m_control->pasteSelectionAt(event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // A drag let go past the edge brings the caret into sight, as in Qt's.
    if (m_autoScroll.isActive() && event->source() == Qt::MouseEventNotSynthesized) {
        m_autoScroll.stop();
        ensureVisible(m_control->caret());
    }
    m_autoScroll.stop();
    m_control->release();
    event->accept();
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    m_control->doubleClick(event->position().toPoint());
}

void TextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_autoScroll.timerId())
        autoScrollStep();
    else
        QAbstractScrollArea::timerEvent(event);
}

void TextView::autoScrollStep()
{
    // The mouse sends no moves while it is held still, so the timer asks where it is now.
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    m_control->dragTo(point);
    // Further out, faster: as in Qt, every 4.9 s over the distance squared,
    // and at most every 100 ms.
    const QRect visible = viewport()->rect();
    // How far the mouse is out of the view, negative while it is inside. With rows 0 to 299, a
    // mouse at 320 gives 320 - 300 = 20, and one at -20 gives 319 - 300 = 19.
    const int deltaY =
        std::max(point.y() - visible.top(), visible.bottom() - point.y()) - visible.height();
    const int deltaX =
        std::max(point.x() - visible.left(), visible.right() - point.x()) - visible.width();
    const int delta = std::max(deltaX, deltaY);
    if (delta < 0)
        return;
    // At 7 pixels or less the wait is 4900 / 49 = 100 ms, at 20 it is 12 ms. Past 70 the
    // whole-number division gives 0, and the timer fires as soon as no events are waiting.
    const int clamped = std::max(delta, 7);
    m_autoScroll.start(4900 / (clamped * clamped), this);
    // As in Qt's, the selection went to the mouse before the line scrolls.
    if (deltaY > 0)
        scrollLines(point.y() < visible.center().y() ? -1 : 1);
}

void TextView::moveEvent(QMoveEvent* event)
{
    QAbstractScrollArea::moveEvent(event);
    m_screen->moved();
}

void TextView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // The screen places a screen reader asks for move with the window too.
    m_screen->moved();
    // Moving the window gives no move event to the widgets inside it, so the window is watched.
    // Installing the same filter at each show does not add it twice. A view that is itself the
    // window has its own move and resize events.
    if (QWidget* top = window(); top != this)
        top->installEventFilter(this);
}

bool TextView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        m_screen->moved();
    return QAbstractScrollArea::eventFilter(watched, event);
}

// The wheel scrolls as Qt's scroll bars do: wheelScrollLines() lines a
// notch, a fraction of a notch adding up until it makes a line, never more
// than a page at once; with Shift or Ctrl a page a notch.
void TextView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // Qt counts a turn away from the user as positive, and that scrolls up, while lines count
    // downwards; hence the minus.
    const qreal notches =
        -qreal(event->angleDelta().y()) / qreal(QWheelEvent::DefaultDeltasPerStep);
    const int page = m_shown->lastPageLineCount();
    int lines = 0;
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
        m_wheelLines = 0;
        lines = std::clamp(int(notches * page), -page, page);
    } else {
        const qreal turned = notches * QApplication::wheelScrollLines();
        if (m_wheelLines * turned < 0) // the wheel turned back
            m_wheelLines = 0;
        m_wheelLines += turned;
        lines = std::clamp(int(m_wheelLines), -page, page);
        // At 3 lines a notch, quarter notches add 0.75 each: the first scrolls nothing, the second
        // makes 1.5, scrolls one line and leaves 0.5. Whole lines beyond a page are dropped here,
        // not saved up.
        m_wheelLines -= int(m_wheelLines);
    }
    const VisualLine before = m_shown->top();
    if (lines != 0)
        scrollLines(lines);
    // When the view did not move, the leftover fraction is dropped if whole lines were asked for
    // or the text ends that way. Away from the ends it stays, as it has just not made up a line
    // yet.
    const bool atEnd = m_wheelLines > 0 ? m_shown->atLastTop() : m_shown->top() == VisualLine{};
    if (m_shown->top() == before && (lines != 0 || atEnd))
        m_wheelLines = 0;
}

void TextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_control->focusChanged();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_control->focusChanged();
}

// --- painting --------------------------------------------------------------

void TextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const TextLook look{
        .selection = m_control->selection(),
        .preedit = m_control->preedit(),
        .caretShown = m_control->caretShown(),
        .caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this),
        .text = palette().color(textColourGroup(), QPalette::Text),
        .highlight = selectionBrush(QPalette::Highlight),
        .highlightedText = selectionBrush(QPalette::HighlightedText),
        .lineBreakWidth = QFontMetricsF(font()).horizontalAdvance(u' '),
    };
    drawLinesInSight(painter, *m_lines, *m_shown, look, event->rect());
}

// As in Qt's text boxes: a disabled box greys its text; in a window that is
// not active, Qt before 6.8 keeps the active colours, and from 6.8 on takes
// the group the widget's palette is in, the inactive one.
QPalette::ColorGroup TextView::textColourGroup() const
{
    if (!isEnabled())
        return QPalette::Disabled;
    return qtRunsAtLeast(6, 8) ? palette().currentColorGroup() : QPalette::Active;
}

// As in Qt's text boxes, the selection shows in the active colours only while
// the box has the focus, and in the inactive ones otherwise, even disabled.
QBrush TextView::selectionBrush(QPalette::ColorRole role) const
{
    return palette().brush(hasFocus() ? QPalette::Active : QPalette::Inactive, role);
}

// --- scrolling -------------------------------------------------------------

void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_screen->moved();
    layoutAtWidth();
}

void TextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_lines->setFont(font());
        m_screen->setFont(font());
        layoutAtWidth();
    }
}

void TextView::layoutAtWidth()
{
    // A viewport no wider than its two margins would give a width of 0 or less, so at least 1 is
    // kept.
    const qreal width = std::max<qreal>(viewport()->width() - 2 * margin, 1);
    // Qt's caret measures where it stands across the line when it gets
    // there, and Up and Down go on from that after the lines wrap anew.
    if (width != m_lines->width())
        m_control->keepCaretX();
    // keepCaretX has to come before this, while the lines still wrap at the old width.
    m_lines->setWidth(width);
    m_shown->setHeight(viewport()->height());
    m_shown->invalidate();
    // Setting the same top again passes it through m_shown at the new width and height, and setTop
    // then brings the scroll bar up to date and repaints.
    setTop(m_shown->top());
}

void TextView::setTop(const VisualLine& top)
{
    m_shown->setTop(top);
    scrolled();
}

void TextView::scrollLines(int lines)
{
    m_shown->scrollBy(lines);
    scrolled();
}

void TextView::scrolled()
{
    updateScrollBar();
    viewport()->update();
}

void TextView::ensureVisible(TextPosition position)
{
    if (m_shown->reveal(m_lines->lineOf(position)))
        scrolled();
}

// Characters to one step of the scroll bar, which counts in int. The division rounds up: INT_MAX
// characters give 1, one more gives 2. An empty text would give 0, which updateScrollBar could not
// divide by, so 1 is the least.
qint64 TextView::scrollUnit() const
{
    return std::max<qint64>(1, (m_document.characterCount() + INT_MAX - 1) / INT_MAX);
}

// The scroll bar counts characters, so that it is exact without laying out
// the lines above or below: its value is the offset of the top line's start,
// its page the characters shown.
void TextView::updateScrollBar()
{
    const qint64 unit = scrollUnit();
    const LinesInSight::Extent extent = m_shown->extent();
    // setRange and setValue can emit valueChanged at once, and scrollBarMoved would then set the
    // top from a rounded value: at 2 characters a step, offset 5 becomes 2 and comes back as 4.
    // The flag makes it return instead.
    m_settingScrollBar = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, int(extent.lastTop / unit));
    bar->setPageStep(int(std::max<qint64>(1, extent.shown / unit)));
    bar->setSingleStep(1);
    bar->setValue(int(extent.top / unit));
    m_settingScrollBar = false;
}

void TextView::scrollBarMoved(int value)
{
    if (m_settingScrollBar)
        return;
    const qint64 offset = qint64(value) * scrollUnit();
    // The offset may fall in the middle of a line, and the top becomes that whole line. The bar
    // keeps the value it was given, so it does not jump under the user's hand.
    m_shown->setTop(m_lines->lineOf(m_document.positionAt(offset)));
    viewport()->update();
}

// The bar counts characters, but its arrows and pages are to move by lines, so those steps are
// done here by the view.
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
        // A drag of the handle comes here: its position must stand, and reaches the view through
        // scrollBarMoved.
        return;
    }
    // Qt has already put the slider a step of characters on, and takes that position as the value
    // once this returns. Putting it back to the value the scroll just set keeps the line step.
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
}

} // namespace runtime::qt
