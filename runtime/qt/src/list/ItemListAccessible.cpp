#include "ItemListAccessible.h"

#include "runtime/qt/list/ItemListView.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>

#include <iterator>
#include <list>
#include <unordered_map>

namespace runtime::qt {

namespace {

// One item of the list; made when a screen reader first asks for it.
class AccessibleItem final : public QAccessibleInterface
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
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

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

// From Qt 6.5 on, Qt's lists also let a screen reader see and change the
// selection through the Selection interface; the list does the same, with
// the rules of Qt's list in single selection.
class AccessibleItemList final : public QAccessibleWidget
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    ,
                                 public QAccessibleSelectionInterface
#endif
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

    int childCount() const override { return view()->rowCount(); }

    // Items are made when asked for and kept while in use: past a bound the
    // one asked for longest ago goes, so that a screen reader walking all the
    // items of a huge list costs no more than that.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        const auto found = m_children.find(index);
        if (found != m_children.end()) {
            m_used.splice(m_used.begin(), m_used, found->second.used);
            return QAccessible::accessibleInterface(found->second.id);
        }
        if (m_children.size() >= keptItems)
            letOneGo();
        auto* item = new AccessibleItem(view(), index);
        m_used.push_front(index);
        m_children.emplace(index,
                           Made{QAccessible::registerAccessibleInterface(item), m_used.begin()});
        return item;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* item = dynamic_cast<const AccessibleItem*>(child);
        if (!item || item->parent() != this)
            return -1;
        const auto found = m_children.find(item->row());
        return found != m_children.end() &&
                       QAccessible::accessibleInterface(found->second.id) == child
                   ? item->row()
                   : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint inViewport = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const int row = view()->rowAt(inViewport);
        return row >= 0 ? child(row) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        return view()->hasFocus() && view()->currentRow() >= 0 ? child(view()->currentRow())
                                                               : nullptr;
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::SelectionInterface)
            return static_cast<QAccessibleSelectionInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // --- QAccessibleSelectionInterface ---

    int selectedItemCount() const override
    {
        return view()->selectedRow() >= 0 ? 1 : 0;
    }

    QList<QAccessibleInterface*> selectedItems() const override
    {
        if (view()->selectedRow() < 0)
            return {};
        return {child(view()->selectedRow())};
    }

    bool isSelected(QAccessibleInterface* item) const override
    {
        const int row = indexOfChild(item);
        return row >= 0 && row == view()->selectedRow();
    }

    // As in Qt's list: selecting an item lets the other go and leaves the
    // current row where it is.
    bool select(QAccessibleInterface* item) override
    {
        const int row = indexOfChild(item);
        if (row < 0)
            return false;
        view()->selectOnly(row);
        return true;
    }

    // With one item at a time, Qt's list keeps its only selected item: the
    // call is taken and changes nothing.
    bool unselect(QAccessibleInterface* item) override
    {
        return indexOfChild(item) >= 0;
    }

    // One item at a time: there is no selecting them all.
    bool selectAll() override
    {
        return true;
    }

    bool clear() override
    {
        view()->selectOnly(-1);
        return true;
    }
#endif

private:
    ItemListView* view() const
    {
        return static_cast<ItemListView*>(widget());
    }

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

QAccessibleInterface* accessibleItemList(const QString& className, QObject* object)
{
    if (className == QLatin1String(ItemListView::staticMetaObject.className()))
        if (auto* view = qobject_cast<ItemListView*>(object))
            return new AccessibleItemList(view);
    return nullptr;
}

} // namespace

void installItemListAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleItemList);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace runtime::qt
