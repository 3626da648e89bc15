/*
 * Appends items to the model of a given view; a Batch opens a batch when constructed and closes it
 * when destroyed, also during an exception.
 */
#include "runtime/qt/QtListBox.h"

#include "runtime/qt/ItemListView.h"
#include "runtime/qt/TextListModel.h"

namespace runtime::qt {

QtListBox::QtListBox(ItemListView& view)
    : m_items(view.items())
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
