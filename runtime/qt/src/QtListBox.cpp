#include "runtime/qt/QtListBox.h"

#include "runtime/qt/TextListModel.h"

#include <QListView>

namespace runtime::qt {

namespace {

TextListModel& modelFor(QListView& view)
{
    auto* model = new TextListModel(&view);
    view.setModel(model);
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

} // namespace runtime::qt
