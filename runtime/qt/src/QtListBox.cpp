#include "runtime/qt/QtListBox.h"

#include "runtime/qt/TextListModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>

namespace runtime::qt {

namespace {

// The view's own copy takes what it shows of the item; this takes all of it.
class WholeItemCopy final : public QObject
{
public:
    WholeItemCopy(QListView& view, const TextListModel& items)
        : QObject(&view)
        , m_view(view)
        , m_items(items)
    {
        view.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress ||
            !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
            return false;
        const QModelIndex current = m_view.currentIndex();
        if (current.isValid())
            QGuiApplication::clipboard()->setText(m_items.wholeItem(current.row()));
        return true;
    }

private:
    QListView& m_view;
    const TextListModel& m_items;
};

TextListModel& modelFor(QListView& view)
{
    auto* model = new TextListModel(&view);
    view.setModel(model);
    new WholeItemCopy(view, *model);
    return *model;
}

} // namespace

QtListBox::QtListBox(QListView& view)
    : m_items(modelFor(view))
{
}

void QtListBox::addItem(const runtime::Text& item)
{
    m_items.append(item);
}

QtListBox::Batch::Batch(TextListModel& items)
    : m_items(items)
{
    m_items.beginBatch();
}

QtListBox::Batch::~Batch()
{
    m_items.endBatch();
}

} // namespace runtime::qt
