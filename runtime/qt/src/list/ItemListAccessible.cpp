#include "ItemListAccessible.h"

#include "QtRunning.h"
#include "runtime/qt/list/ItemListView.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>

#include <iterator>
#include <list>
#include <unordered_map>

namespace runtime::qt {

namespace {

// From this many rows on, the list shows a screen reader a table of one
// column whose children are only the rows in sight. A reader that enters a
// list asks every child for its role, two calls an item, and its flat review
// visits every child: past a few hundred items that takes seconds, and
// minutes for a file's million lines. A table it reads by its row count and
// the cells it asks for.
constexpr int tableFromRows = 500;

bool showsTable(const ItemListView* view)
{
    return view->rowCount() >= tableFromRows;
}

// The rows in sight: the first, and how many.
std::pair<int, int> rowsInSight(const ItemListView* view)
{
    const int first = view->firstShownRow();
    int count = 0;
    while (!view->rowRect(first + count).isNull())
        ++count;
    return {first, count};
}

// One item of the list, or a cell of its table; made when a screen reader
// first asks for it.
class AccessibleItem final : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    AccessibleItem(ItemListView* view, int row)
        : m_view(view)
        , m_row(row)
    {
    }

    bool isValid() const override { return m_view && m_row < m_view->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_view);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override
    {
        return m_view && showsTable(m_view) ? QAccessible::Cell : QAccessible::ListItem;
    }
    void setText(QAccessible::Text, const QString&) override {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface && m_view && showsTable(m_view))
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // --- QAccessibleTableCellInterface ---

    bool isSelected() const override { return m_view && m_view->selectedRow() == m_row; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return m_view->items().index(m_row).data(Qt::DisplayRole).toString();
        // The name is the item; the description adds only what the name
        // leaves out, so that a screen reader does not say the item twice.
        if (kind == QAccessible::Description) {
            const auto length = qsizetype(m_view->items().item(m_row).bytes().size());
            if (length <= TextListModel::shownCharacters)
                return {};
            return QCoreApplication::translate("runtime::qt::ItemListView",
                                               "cut short: %1 characters in all")
                .arg(length);
        }
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect shown = m_view->rowRect(m_row);
        return shown.isNull()
                   ? QRect()
                   : QRect(m_view->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        if (!isValid())
            return state;
        state.selected = m_view->selectedRow() == m_row;
        state.focused = m_view->hasFocus() && m_view->currentRow() == m_row;
        state.invisible = m_view->rowRect(m_row).isNull();
        state.offscreen = state.invisible;
        return state;
    }

    int row() const { return m_row; }

private:
    QPointer<ItemListView> m_view;
    int m_row;
};

// The list, or a table of one column once it is long (see tableFromRows).
class AccessibleItemList : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit AccessibleItemList(ItemListView* view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }

    ~AccessibleItemList() override
    {
        for (const auto& [row, made] : m_children)
            QAccessible::deleteAccessibleInterface(made.id);
    }

    QAccessible::Role role() const override
    {
        return showsTable(view()) ? QAccessible::Table : QAccessible::List;
    }

    // A list's children are its items; a table's, the rows in sight.
    int childCount() const override
    {
        return showsTable(view()) ? rowsInSight(view()).second : view()->rowCount();
    }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return item(showsTable(view()) ? rowsInSight(view()).first + index : index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int row = rowOf(child);
        if (row < 0 || !showsTable(view()))
            return row;
        const auto [first, count] = rowsInSight(view());
        return row >= first && row < first + count ? row - first : -1;
    }

    // The item of `row`, in sight or not. Items are made when asked for and
    // kept while in use: past a bound the one asked for longest ago goes, so
    // that a screen reader walking all the items of a huge list costs no
    // more than that.
    QAccessibleInterface* item(int row) const
    {
        if (row < 0 || row >= view()->rowCount())
            return nullptr;
        const auto found = m_children.find(row);
        if (found != m_children.end()) {
            m_used.splice(m_used.begin(), m_used, found->second.used);
            return QAccessible::accessibleInterface(found->second.id);
        }
        if (m_children.size() >= keptItems)
            letOneGo();
        auto* made = new AccessibleItem(view(), row);
        m_used.push_front(row);
        m_children.emplace(row,
                           Made{QAccessible::registerAccessibleInterface(made), m_used.begin()});
        return made;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint inViewport = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const int row = view()->rowAt(inViewport);
        return row >= 0 ? item(row) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        return view()->hasFocus() && view()->currentRow() >= 0 ? item(view()->currentRow())
                                                               : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface && showsTable(view()))
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // --- QAccessibleTableInterface: one column, a row an item ---

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        return column == 0 ? item(row) : nullptr;
    }
    int selectedCellCount() const override { return view()->selectedRow() >= 0 ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        if (view()->selectedRow() < 0)
            return {};
        return {item(view()->selectedRow())};
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return view()->rowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        if (view()->selectedRow() < 0)
            return {};
        return {view()->selectedRow()};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return row == view()->selectedRow(); }
    // As a screen reader's selection does in Qt's views: the row alone, the
    // current row and the scrolling left as they are.
    bool selectRow(int row) override
    {
        if (row < 0 || row >= view()->rowCount())
            return false;
        view()->selectOnly(row);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override { return isRowSelected(row); }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

protected:
    ItemListView* view() const { return static_cast<ItemListView*>(widget()); }

    // The row of one of this list's items, in sight or not; -1 for another
    // interface.
    int rowOf(const QAccessibleInterface* child) const
    {
        const auto* made = dynamic_cast<const AccessibleItem*>(child);
        if (!made || made->parent() != this)
            return -1;
        const auto found = m_children.find(made->row());
        return found != m_children.end() &&
                       QAccessible::accessibleInterface(found->second.id) == child
                   ? made->row()
                   : -1;
    }

private:
    // A screen reader holds on to the items it was told of or spoke, and
    // asks them again later: the current and the selected row, the rows
    // that had the focus last, and the rows in sight stay.
    bool stillHeld(int row) const
    {
        return row == view()->currentRow() || row == view()->selectedRow() ||
               view()->hadFocusLately(row) ||
               (view()->isVisible() && !view()->rowRect(row).isNull());
    }

    // Lets go of the item asked for longest ago that no reader still holds;
    // when every one is held, none. A held one it passes counts as asked for
    // now, so that the next look does not pass it again.
    void letOneGo() const
    {
        for (std::size_t looked = 0; looked < m_used.size(); ++looked) {
            const auto oldest = std::prev(m_used.end());
            if (stillHeld(*oldest)) {
                m_used.splice(m_used.begin(), m_used, oldest);
                continue;
            }
            const auto gone = m_children.find(*oldest);
            QAccessible::deleteAccessibleInterface(gone->second.id);
            m_children.erase(gone);
            m_used.erase(oldest);
            return;
        }
    }

    static constexpr std::size_t keptItems = 1024;
    struct Made
    {
        QAccessible::Id id;
        std::list<int>::iterator used;
    };
    mutable std::unordered_map<int, Made> m_children;
    mutable std::list<int> m_used; // the rows, the one asked for last first
};

// From Qt 6.5 on, Qt's lists also let a screen reader see and change the
// selection through the Selection interface; the list does the same, with
// the rules of Qt's list in single selection. Built against an older Qt,
// which has no such interface, the list has none either.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
class SelectableItemList final : public AccessibleItemList, public QAccessibleSelectionInterface
{
public:
    using AccessibleItemList::AccessibleItemList;

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::SelectionInterface)
            return static_cast<QAccessibleSelectionInterface*>(this);
        return AccessibleItemList::interface_cast(type);
    }

    int selectedItemCount() const override { return selectedCellCount(); }

    QList<QAccessibleInterface*> selectedItems() const override { return selectedCells(); }

    bool isSelected(QAccessibleInterface* item) const override
    {
        const int row = rowOf(item);
        return row >= 0 && row == view()->selectedRow();
    }

    // As in Qt's list: selecting an item lets the other go and leaves the
    // current row where it is. From Qt 6.8 on, Qt's list first lets every
    // item go and then selects, and says so in that order.
    bool select(QAccessibleInterface* item) override
    {
        const int row = rowOf(item);
        if (row < 0)
            return false;
        if (qtRunsAtLeast(6, 8))
            view()->selectOnly(-1);
        view()->selectOnly(row);
        return true;
    }

    // With one item at a time, Qt's list keeps its only selected item: the
    // call is taken and changes nothing.
    bool unselect(QAccessibleInterface* item) override { return rowOf(item) >= 0; }

    // One item at a time: there is no selecting them all.
    bool selectAll() override { return true; }

    bool clear() override
    {
        view()->selectOnly(-1);
        return true;
    }
};
using ShownItemList = SelectableItemList;
#else
using ShownItemList = AccessibleItemList;
#endif

QAccessibleInterface* accessibleItemList(const QString& className, QObject* object)
{
    if (className == QLatin1String(ItemListView::staticMetaObject.className()))
        if (auto* view = qobject_cast<ItemListView*>(object))
            return new ShownItemList(view);
    return nullptr;
}

} // namespace

void tellOfRow(ItemListView* view, QAccessible::Event type, int row)
{
    // A table's children are the rows in sight: the event names the row's
    // item itself.
    if (showsTable(view)) {
        if (const auto* list = dynamic_cast<const AccessibleItemList*>(
                QAccessible::queryAccessibleInterface(view)))
            if (QAccessibleInterface* item = list->item(row)) {
                QAccessibleEvent event(item, type);
                QAccessible::updateAccessibility(&event);
            }
        return;
    }
    QAccessibleEvent event(view, type);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void installItemListAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleItemList);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace runtime::qt
