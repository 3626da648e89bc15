#pragma once

#include <QAccessible>

namespace runtime::qt {

class ItemListView;

// Lets screen readers read item list views: the list and each item in it.
// Installing it again does nothing.
void installItemListAccessibility();

// Tells a screen reader that `row` took the focus, or was selected or let go.
void tellOfRow(ItemListView* view, QAccessible::Event type, int row);

} // namespace runtime::qt
