#pragma once

namespace runtime::qt {

// Lets screen readers read and edit text views: their text, the caret, the
// shown lines and the selection. Installing it again does nothing.
void installTextViewAccessibility();

} // namespace runtime::qt
