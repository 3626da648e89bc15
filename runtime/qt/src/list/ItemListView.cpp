#include "runtime/qt/list/ItemListView.h"

#include "ControlPictures.h"
#include "ItemListAccessible.h"
#include "QtRunning.h"
#include "RowDelegate.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>
#include <QToolTip>

#include <algorithm>
#include <optional>

namespace runtime::qt {

ItemListView::ItemListView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_delegate(std::make_unique<RowDelegate>())
{
    installItemListAccessibility();
    installControlPictures();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    connect(&m_items, &QAbstractItemModel::rowsInserted, this, [this] {
        updateScrollBar();
        viewport()->update();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
}

ItemListView::~ItemListView() = default;

ItemListView::Batch::Batch(TextListModel& items)
    : m_items(items)
{
    m_items.beginBatch();
}

ItemListView::Batch::~Batch()
{
    m_items.endBatch();
}

void ItemListView::setCurrentRow(int row)
{
    if (rowCount() == 0)
        return;
    row = std::clamp(row, 0, rowCount() - 1);
    const bool changed = row != m_current;
    m_current = row;
    setSelected(row);
    ensureVisible(row);
    if (changed)
        notifyFocus();
}

void ItemListView::selectOnly(int row)
{
    if (row >= -1 && row < rowCount())
        setSelected(row);
}

int ItemListView::firstShownRow() const
{
    return verticalScrollBar()->value();
}

int ItemListView::rowHeight() const
{
    if (m_rowHeight == 0 && rowCount() > 0)
        m_rowHeight = std::max(1, m_delegate->sizeHint(itemOption(), m_items.index(0)).height());
    return m_rowHeight > 0 ? m_rowHeight : fontMetrics().height();
}

QRect ItemListView::rowRect(int row) const
{
    // A screen reader may ask for a row millions of rows away.
    const qint64 y = (qint64(row) - firstShownRow()) * rowHeight();
    if (row < 0 || row >= rowCount() || y + rowHeight() <= 0 || y >= viewport()->height())
        return {};
    return {0, int(y), viewport()->width(), rowHeight()};
}

int ItemListView::rowAt(QPoint point) const
{
    if (point.y() < 0)
        return -1;
    const int row = firstShownRow() + point.y() / rowHeight();
    return row < rowCount() ? row : -1;
}

void ItemListView::copyCurrentItem() const
{
    if (m_current >= 0)
        QGuiApplication::clipboard()->setText(m_items.wholeItem(m_current));
}

// As Qt's item views search: keys typed within keyboardInputInterval() of
// the last add up and may stay on the current row; a new search, or nothing
// typed (Ctrl+Space), or the same key again and again, starts at the row
// after it.
void ItemListView::searchFor(const QString& typed, quint64 timestamp)
{
    if (rowCount() == 0)
        return;
    const bool goesOn = m_searchedBefore && !typed.isEmpty() &&
                        timestamp - m_searchedAt <= quint64(QApplication::keyboardInputInterval());
    m_searchedBefore = true;
    m_searchedAt = timestamp;
    bool skip = false;
    if (goesOn) {
        m_searched += typed;
    } else {
        m_searched = typed;
        skip = m_current >= 0;
    }
    const bool sameKey =
        m_searched.size() > 1 && m_searched.count(m_searched.back()) == m_searched.size();
    skip = skip || sameKey;
    int from = std::max(m_current, 0);
    if (skip)
        from = from + 1 < rowCount() ? from + 1 : 0;
    if (const int row = m_items.findStartingWith(m_searched, from); row >= 0)
        setCurrentRow(row);
}

int ItemListView::fullyShownRows() const
{
    return std::max(1, viewport()->height() / rowHeight());
}

void ItemListView::updateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, rowCount() - fullyShownRows()));
    bar->setPageStep(fullyShownRows());
    bar->setSingleStep(1);
}

void ItemListView::ensureVisible(int row)
{
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + fullyShownRows())
        bar->setValue(row - fullyShownRows() + 1);
}

QStyleOptionViewItem ItemListView::itemOption() const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    // The view's focus and hover are not every item's: each row gets its own below.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    // As in Qt's item views, rows show the active colours only while the view
    // has the focus.
    if (!hasFocus())
        option.state &= ~QStyle::State_Active;
    option.font = font();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.decorationAlignment = Qt::AlignCenter;
    option.textElideMode = Qt::ElideRight;
    option.showDecorationSelected =
        style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this);
    option.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    option.widget = this;
    return option;
}

void ItemListView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int first = firstShownRow() + std::max(0, event->rect().top()) / rowHeight();
    const int last =
        std::min(rowCount() - 1, firstShownRow() + event->rect().bottom() / rowHeight());
    QStyleOptionViewItem option = itemOption();
    const QStyle::State state = option.state;
    for (int row = first; row <= last; ++row) {
        option.rect = rowRect(row);
        option.state = state;
        if (row == m_selected)
            option.state |= QStyle::State_Selected;
        if (row == m_current && hasFocus())
            option.state |= QStyle::State_HasFocus;
        m_delegate->paint(&painter, option, m_items.index(row));
    }
}

void ItemListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void ItemListView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_rowHeight = 0;
        updateScrollBar();
    }
}

bool ItemListView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool ItemListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAt(help->pos());
        if (row >= 0)
            QToolTip::showText(help->globalPos(),
                               m_items.index(row).data(Qt::ToolTipRole).toString(), viewport(),
                               rowRect(row));
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// The keys, the mouse and the selection follow Qt's item views with single
// selection: a key moves the current row and selects it (with Ctrl, onto the
// selected row, it deselects); Space selects the current row, Ctrl+Space
// deselects it; a press on an unselected row selects it, a Ctrl+click on the
// selected row deselects it, a drag selects the rows it goes over, and a
// click below the last row clears the selection where the Qt in use does so
// (releaseBelowRowsClears). The row under the mouse scrolls into sight only
// a moment after the press, as in Qt, so that a double click finds the row
// where it was.

namespace {

// Qt's item views with single selection cleared it on a click below the last
// row until Qt 6.8; from then on such a click leaves it as it is.
bool releaseBelowRowsClears()
{
    return !qtRunsAtLeast(6, 8);
}

} // namespace

void ItemListView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyCurrentItem();
        return;
    }
    m_delayedScroll.stop();
    const int page = std::max(1, fullyShownRows() - 1);
    const int from = std::max(m_current, 0);
    std::optional<int> row;
    switch (event->key()) {
    case Qt::Key_Down:
        row = m_current < 0 ? 0 : std::min(rowCount() - 1, m_current + 1);
        break;
    case Qt::Key_Up:
        row = std::max(0, from - 1);
        break;
    case Qt::Key_PageDown:
        row = std::min(rowCount() - 1, from + page);
        break;
    case Qt::Key_PageUp:
        row = std::max(0, from - page);
        break;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = rowCount() - 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        row = m_current;
        break;
    default:
        break;
    }
    if (row) {
        // A key that cannot move leaves the row and the selection alone and
        // goes on to the window, as in Qt.
        if (*row < 0 || *row >= rowCount() || *row == m_current) {
            event->ignore();
            return;
        }
        m_current = *row;
        select(*row, event->modifiers());
        ensureVisible(*row);
        notifyFocus();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) {
        if (m_current >= 0)
            select(m_current, event->modifiers());
        if (event->key() == Qt::Key_Space) {
            searchFor(event->text(), event->timestamp());
            event->accept();
        }
        return;
    }
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        !event->text().isEmpty() && event->text().front().isPrint()) {
        searchFor(event->text(), event->timestamp());
        event->accept();
        return;
    }
    event->ignore();
}

void ItemListView::select(int row, Qt::KeyboardModifiers modifiers)
{
    setSelected((modifiers & Qt::ControlModifier) && row == m_selected ? -1 : row);
}

void ItemListView::setSelected(int row)
{
    const int before = std::exchange(m_selected, row);
    viewport()->update();
    if (!QAccessible::isActive() || before == row)
        return;
    // As Qt's list tells it: the row selected, then the row let go.
    if (row >= 0)
        tellOfRow(this, QAccessible::SelectionAdd, row);
    if (before >= 0)
        tellOfRow(this, QAccessible::SelectionRemove, before);
}

void ItemListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    const int row = rowAt(event->position().toPoint());
    m_pressedRow = row;
    // A press on the selected row, or below the rows, waits for the release:
    // there a Ctrl+release deselects the row, and a release below the rows
    // clears the selection.
    m_selectOnRelease = row < 0 || row == m_selected;
    if (row < 0)
        return;
    const bool changed = row != m_current;
    m_current = row;
    // As Qt's list tells it: the row the press makes current, then the
    // selection.
    if (changed)
        notifyFocus();
    if (!m_selectOnRelease)
        setSelected(row);
    viewport()->update();
    m_delayedScroll.start(QApplication::doubleClickInterval() + 100, this);
}

void ItemListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // Dragging over the rows selects the row under the mouse, as in Qt.
    const int row = rowAt(event->position().toPoint());
    if (row < 0)
        return;
    const bool changed = row != m_current;
    m_current = row;
    select(row, event->modifiers());
    if (changed)
        notifyFocus();
}

void ItemListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (!m_selectOnRelease)
        return;
    m_selectOnRelease = false;
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        select(row, event->modifiers());
    else if (releaseBelowRowsClears())
        setSelected(-1);
}

void ItemListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on the row just pressed only finishes the click, as in
    // Qt's item views (which would start editing there); elsewhere it is a
    // press.
    if (event->button() == Qt::LeftButton && m_pressedRow >= 0 &&
        rowAt(event->position().toPoint()) == m_pressedRow) {
        event->accept();
        return;
    }
    mousePressEvent(event);
}

void ItemListView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_delayedScroll.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    m_delayedScroll.stop();
    if (m_current >= 0)
        ensureVisible(m_current);
}

void ItemListView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // As in Qt's item views: the focus lands on the first item, unselected,
    // which a screen reader is told of; a current item it knows already.
    viewport()->update();
    if (m_current < 0 && rowCount() > 0) {
        m_current = 0;
        notifyFocus();
    }
}

void ItemListView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ItemListView::notifyFocus()
{
    if (m_current < 0 || !hasFocus())
        return;
    m_focusedLately[m_focusedNext] = m_current;
    m_focusedNext = (m_focusedNext + 1) % m_focusedLately.size();
    if (!QAccessible::isActive())
        return;
    tellOfRow(this, QAccessible::Focus, m_current);
}

} // namespace runtime::qt
