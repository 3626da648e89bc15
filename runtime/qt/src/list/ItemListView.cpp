#include "runtime/qt/list/ItemListView.h"

#include "ItemListAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace runtime::qt {

ItemListView::ItemListView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    installItemListAccessibility();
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

void ItemListView::addItem(const runtime::Text& item)
{
    m_items.append(item);
}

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
    m_current = m_selected = row;
    ensureVisible(row);
    viewport()->update();
    if (changed)
        notifyFocus();
}

int ItemListView::firstShownRow() const
{
    return verticalScrollBar()->value();
}

int ItemListView::rowHeight() const
{
    if (m_rowHeight == 0 && rowCount() > 0)
        m_rowHeight = std::max(1, m_delegate.sizeHint(itemOption(), m_items.index(0)).height());
    return m_rowHeight > 0 ? m_rowHeight : fontMetrics().height();
}

QRect ItemListView::rowRect(int row) const
{
    const int y = (row - firstShownRow()) * rowHeight();
    if (row < 0 || row >= rowCount() || y + rowHeight() <= 0 || y >= viewport()->height())
        return {};
    return {0, y, viewport()->width(), rowHeight()};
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

void ItemListView::searchFor(const QString& typed, quint64 timestamp)
{
    const bool goesOn = !m_searched.isEmpty() &&
                        timestamp - m_searchedAt < quint64(QApplication::keyboardInputInterval());
    m_searched = goesOn ? m_searched + typed : typed;
    m_searchedAt = timestamp;
    if (rowCount() == 0)
        return;
    // A new search starts after the current item; a longer one may stay on it.
    const int from = m_current < 0 ? 0 : (goesOn ? m_current : (m_current + 1) % rowCount());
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
        m_delegate.paint(&painter, option, m_items.index(row));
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

void ItemListView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyCurrentItem();
        return;
    }
    const int page = std::max(1, fullyShownRows() - 1);
    const int from = std::max(m_current, -1);
    int row = -2;
    switch (event->key()) {
    case Qt::Key_Down:
        row = from + 1;
        break;
    case Qt::Key_Up:
        row = std::max(0, from - 1);
        break;
    case Qt::Key_PageDown:
        row = from + page;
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
    default:
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            !event->text().isEmpty() && event->text().front().isPrint()) {
            searchFor(event->text(), event->timestamp());
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (event->modifiers() & ~(Qt::KeypadModifier)) {
        event->ignore();
        return;
    }
    setCurrentRow(row);
    event->accept();
}

void ItemListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        setCurrentRow(row);
    event->accept();
}

void ItemListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void ItemListView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // As in Qt's item views: the focus lands on the first item, unselected.
    if (m_current < 0 && rowCount() > 0)
        m_current = 0;
    viewport()->update();
    notifyFocus();
}

void ItemListView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ItemListView::notifyFocus()
{
    if (!QAccessible::isActive() || m_current < 0 || !hasFocus())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(m_current);
    QAccessible::updateAccessibility(&focus);
}

} // namespace runtime::qt
