#pragma once

namespace runtime::qt {

// Lets screen readers read item list views: the list and each item in it.
// Installing it again does nothing.
void installItemListAccessibility();

} // namespace runtime::qt
