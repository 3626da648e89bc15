#include "ItemListAccessible.h"

#include "runtime/qt/list/ItemListView.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>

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

private:
    QPointer<ItemListView> m_view;
    int m_row;
};

class AccessibleItemList final : public QAccessibleWidget
{
public:
    explicit AccessibleItemList(ItemListView* view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }

    ~AccessibleItemList() override
    {
        for (const auto& [row, id] : m_children)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return view()->rowCount(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        const auto found = m_children.find(index);
        if (found != m_children.end())
            return QAccessible::accessibleInterface(found->second);
        auto* item = new AccessibleItem(view(), index);
        m_children.emplace(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [row, id] : m_children)
            if (QAccessible::accessibleInterface(id) == child)
                return row;
        return -1;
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

private:
    ItemListView* view() const { return static_cast<ItemListView*>(widget()); }

    mutable std::unordered_map<int, QAccessible::Id> m_children;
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
