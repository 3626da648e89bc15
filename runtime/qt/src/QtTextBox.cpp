/*
 * Passes text on to a TextView held by reference, which must outlive it.
 */
#include "runtime/qt/QtTextBox.h"

#include "runtime/qt/TextView.h"

namespace runtime::qt {

QtTextBox::QtTextBox(TextView& view)
    : m_view(view)
{
}

void QtTextBox::setText(const runtime::Text& text)
{
    m_view.setText(text);
}

} // namespace runtime::qt
