#include "runtime/qt/TextView.h"

#include "TextViewAccessible.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <climits>

namespace runtime::qt {

namespace {

// The space around the text, as in Qt's own text boxes.
constexpr qreal margin = 4;
// Texts handed to a screen reader with each edit, at most.
constexpr qint64 longestNotifiedText = 1 << 16;

std::pair<TextPosition, TextPosition> ordered(TextSelection selection)
{
    return std::minmax(selection.anchor, selection.caret);
}

} // namespace

TextView::TextView(QWidget* parent)
    : QAbstractScrollArea(parent)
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
    m_lines.setFont(font());
    layoutAtWidth();
}

TextView::~TextView() = default;

void TextView::setText(const runtime::Text& text)
{
    m_document.setText(text);
    m_lines.clear();
    m_top = {};
    m_anchor = m_caret = {};
    m_wantedX = -1;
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
    return m_lines.start(m_top);
}

void TextView::replace(TextPosition from, TextPosition to, const QString& text)
{
    m_anchor = m_document.clamped(from);
    m_caret = m_document.clamped(to);
    replaceSelection(text, TextDocument::EditKind::other);
}

void TextView::selectAll()
{
    setSelection({{}, m_document.end()});
}

void TextView::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void TextView::cut()
{
    copy();
    removeSelectedText();
}

void TextView::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        replaceSelection(text, TextDocument::EditKind::other);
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
    const auto removed = paragraphsToNotify(step->first, step->removed);
    showUndoneSelection(back ? m_document.undo() : m_document.redo());
    const auto inserted = paragraphsToNotify(step->first, step->inserted);
    if (removed && inserted)
        notifyTextChanged(m_document.offsetOf({step->first, 0}), *removed, *inserted);
}

std::optional<QString> TextView::paragraphsToNotify(qsizetype first, qsizetype count) const
{
    if (!QAccessible::isActive() || count <= 0)
        return std::nullopt;
    const TextPosition from{first, 0};
    const TextPosition to{first + count - 1, m_document.paragraphLength(first + count - 1)};
    if (m_document.offsetOf(to) - m_document.offsetOf(from) > longestNotifiedText)
        return std::nullopt;
    return m_document.text(from, to);
}

void TextView::removeSelectedText()
{
    if (hasSelection())
        replaceSelection({}, TextDocument::EditKind::other);
}

void TextView::moveCaret(TextPosition position, Move move, bool keepColumn)
{
    showSelection({move == Move::keepAnchor ? m_anchor : position, position}, keepColumn);
}

void TextView::showSelection(TextSelection selection, bool keepColumn)
{
    const TextSelection before = this->selection();
    if (!keepColumn)
        m_wantedX = -1;
    m_anchor = m_document.clamped(selection.anchor);
    m_caret = m_document.clamped(selection.caret);
    ensureVisible(m_caret);
    viewport()->update();
    if (before.anchor != m_anchor || before.caret != m_caret)
        notifyCaretMoved();
}

void TextView::replaceSelection(const QString& text, TextDocument::EditKind kind)
{
    const auto [from, to] = ordered(selection());
    const qint64 offset = m_document.offsetOf(from);
    const bool notify = QAccessible::isActive() &&
                        m_document.offsetOf(to) - offset <= longestNotifiedText &&
                        text.size() <= longestNotifiedText;
    const QString removed = notify ? m_document.text(from, to) : QString();
    const TextPosition after = m_document.replace(from, to, text, kind, selection());
    documentChanged();
    moveCaret(after, Move::dropAnchor);
    if (notify)
        notifyTextChanged(offset, removed, text);
}

void TextView::showUndoneSelection(std::optional<TextSelection> selection)
{
    if (!selection)
        return;
    documentChanged();
    setSelection(*selection);
}

void TextView::documentChanged()
{
    m_top = m_lines.clamped(m_top);
    updateScrollBar();
    viewport()->update();
}

QRect TextView::characterRect(TextPosition position) const
{
    position = m_document.clamped(position);
    const VisualLine wanted = m_lines.lineOf(position);
    if (wanted < m_top)
        return {};
    qreal y = textTop();
    VisualLine line = m_top;
    while (y < viewport()->height()) {
        const qreal height = m_lines.height(line);
        if (line == wanted) {
            const qreal x = margin + m_lines.xOf(position);
            const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
            return QRectF(x, y, std::max(width, 1), height).toAlignedRect();
        }
        y += height;
        if (!m_lines.next(line))
            break;
    }
    return {};
}

TextPosition TextView::positionAtPoint(QPoint point) const
{
    qreal y = textTop();
    VisualLine line = m_top;
    for (;;) {
        y += m_lines.height(line);
        if (point.y() < y)
            break;
        VisualLine below = line;
        if (!m_lines.next(below) || y >= viewport()->height())
            break;
        line = below;
    }
    return m_lines.positionAtX(line, point.x() - margin);
}

std::pair<TextPosition, TextPosition> TextView::shownLineAround(TextPosition position) const
{
    const VisualLine line = m_lines.lineOf(position);
    return {m_lines.start(line), m_lines.end(line)};
}

void TextView::scrollToPosition(TextPosition position)
{
    ensureVisible(m_document.clamped(position));
}

// --- painting --------------------------------------------------------------

void TextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setPen(palette().text().color());
    const QRectF area = event->rect();
    const int caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    const qsizetype caretChunk = m_lines.chunkAt(m_caret);

    qreal y = textTop();
    VisualLine block = m_top;
    while (y < area.bottom()) {
        const bool holdsCaret = block.paragraph == m_caret.paragraph && block.chunk == caretChunk;
        const qsizetype chunkStart = m_lines.chunkStart(block.paragraph, block.chunk);
        const int caretColumn = int(m_caret.column - chunkStart);
        // What an input method composes is shown in the line, after the caret.
        const std::unique_ptr<QTextLayout> composing =
            holdsCaret && !m_preedit.isEmpty()
                ? m_lines.layoutWithPreedit(block.paragraph, block.chunk, caretColumn, m_preedit)
                : nullptr;
        const QTextLayout& layout =
            composing ? *composing : m_lines.layout(block.paragraph, block.chunk);
        const qreal firstY = layout.lineAt(std::min(block.line, layout.lineCount() - 1)).y();
        const QPointF origin(margin, y - firstY);
        layout.draw(&painter, origin, selectionIn(block), area);
        drawSelectedLineBreak(painter, block, layout, origin);
        if (hasFocus() && holdsCaret)
            layout.drawCursor(&painter, origin, caretColumn + int(m_preedit.size()), caretWidth);
        y += layout.boundingRect().height() - firstY;
        VisualLine next{block.paragraph, block.chunk + 1, 0};
        if (next.chunk >= m_lines.chunkCount(block.paragraph)) {
            if (block.paragraph + 1 >= m_document.paragraphCount())
                break;
            next = {block.paragraph + 1, 0, 0};
        }
        block = next;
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
                               block.chunk + 1 == m_lines.chunkCount(block.paragraph);
    if (!breakSelected || layout.lineCount() == 0)
        return;
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    const QRectF mark(origin.x() + last.cursorToX(last.textStart() + last.textLength()),
                      origin.y() + last.y(), QFontMetricsF(font()).horizontalAdvance(u' '),
                      last.height());
    painter.fillRect(mark, palette().highlight());
}

QList<QTextLayout::FormatRange> TextView::selectionIn(const VisualLine& line) const
{
    const auto [from, to] = ordered(selection());
    if (from == to || line.paragraph < from.paragraph || line.paragraph > to.paragraph)
        return {};
    const qsizetype chunkStart = m_lines.chunkStart(line.paragraph, line.chunk);
    const qsizetype chunkEnd = m_lines.chunkStart(line.paragraph, line.chunk + 1);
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
    range.format.setBackground(palette().highlight());
    range.format.setForeground(palette().highlightedText());
    return {range};
}

// --- scrolling -------------------------------------------------------------

void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutAtWidth();
}

void TextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_lines.setFont(font());
        layoutAtWidth();
    }
}

void TextView::layoutAtWidth()
{
    m_lines.setWidth(viewport()->width() - 2 * margin);
    m_top = m_lines.clamped(m_top);
    setTop(m_top);
}

qreal TextView::textTop() const
{
    return m_top == VisualLine{} ? margin : 0;
}

int TextView::visibleLineCount() const
{
    int count = 0;
    qreal y = textTop();
    VisualLine line = m_top;
    do {
        y += m_lines.height(line);
        if (y > viewport()->height())
            break;
        ++count;
    } while (m_lines.next(line));
    return std::max(count, 1);
}

VisualLine TextView::lastTop() const
{
    const qreal room = viewport()->height() - 2 * margin;
    VisualLine line = m_lines.lastLine();
    VisualLine top = line;
    qreal used = m_lines.height(line);
    while (m_lines.previous(line)) {
        used += m_lines.height(line);
        if (used > room)
            break;
        top = line;
    }
    return top;
}

void TextView::setTop(const VisualLine& top)
{
    m_top = std::min(m_lines.clamped(top), lastTop());
    updateScrollBar();
    viewport()->update();
}

void TextView::scrollLines(int lines)
{
    VisualLine top = m_top;
    for (int i = 0; i < lines && m_lines.next(top); ++i) {
    }
    for (int i = 0; i > lines && m_lines.previous(top); --i) {
    }
    setTop(top);
}

void TextView::ensureVisible(TextPosition position)
{
    const VisualLine wanted = m_lines.lineOf(position);
    if (wanted < m_top) {
        setTop(wanted);
        return;
    }
    qreal y = textTop();
    for (VisualLine line = m_top; y < viewport()->height();) {
        y += m_lines.height(line);
        if (line == wanted) {
            if (y <= viewport()->height())
                return;
            break;
        }
        if (!m_lines.next(line))
            break;
    }
    // Scroll so that the line is the last one shown.
    const qreal room = viewport()->height() - margin;
    VisualLine top = wanted;
    qreal used = m_lines.height(wanted);
    for (VisualLine line = wanted; m_lines.previous(line);) {
        used += m_lines.height(line);
        if (used > room)
            break;
        top = line;
    }
    setTop(top);
}

qint64 TextView::scrollUnit() const
{
    return std::max<qint64>(1, (m_document.characterCount() + INT_MAX - 1) / INT_MAX);
}

// The scroll bar counts characters: its value is the offset of the top line's
// start, its page the characters shown, so it is exact without laying out
// the lines above or below.
void TextView::updateScrollBar()
{
    const qint64 unit = scrollUnit();
    const qint64 top = m_document.offsetOf(m_lines.start(m_top));
    VisualLine bottom = m_top;
    const int visible = visibleLineCount();
    for (int i = 1; i < visible && m_lines.next(bottom); ++i) {
    }
    const qint64 shown = m_document.offsetOf(m_lines.end(bottom)) - top;

    m_settingScrollBar = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, int(m_document.offsetOf(m_lines.start(lastTop())) / unit));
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
    const VisualLine line = m_lines.lineOf(m_document.positionAt(offset));
    m_top = std::min(line, lastTop());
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
        scrollLines(std::max(1, visibleLineCount() - 1));
        break;
    case QAbstractSlider::SliderPageStepSub:
        scrollLines(-std::max(1, visibleLineCount() - 1));
        break;
    case QAbstractSlider::SliderToMinimum:
        setTop({});
        break;
    case QAbstractSlider::SliderToMaximum:
        setTop(lastTop());
        break;
    default:
        return;
    }
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
}

// --- accessibility ---------------------------------------------------------

void TextView::notifyCaretMoved()
{
    if (!QAccessible::isActive())
        return;
    const int caret = int(std::min<qint64>(m_document.offsetOf(m_caret), INT_MAX));
    if (hasSelection()) {
        const auto [from, to] = ordered(selection());
        QAccessibleTextSelectionEvent event(
            this, int(std::min<qint64>(m_document.offsetOf(from), INT_MAX)),
            int(std::min<qint64>(m_document.offsetOf(to), INT_MAX)));
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextCursorEvent event(this, caret);
        QAccessible::updateAccessibility(&event);
    }
}

void TextView::notifyTextChanged(qint64 offset, const QString& removed, const QString& inserted)
{
    QAccessibleTextUpdateEvent event(this, int(std::min<qint64>(offset, INT_MAX)), removed,
                                     inserted);
    QAccessible::updateAccessibility(&event);
}

} // namespace runtime::qt
