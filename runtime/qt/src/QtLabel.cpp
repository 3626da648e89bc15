/*
 * Drives an existing QLabel, held by reference, and keeps the caption's bytes beside it, so that
 * reading the caption never goes back to the label.
 */
#include "runtime/qt/QtLabel.h"

#include "runtime/Windows1250.h"
#include "runtime/qt/DisplayString.h"

#include <QLabel>

namespace runtime::qt {

QtLabel::QtLabel(QLabel& label)
    : m_label(label)
    , m_caption(runtime::unicodeToWindows1250(label.text().toStdU16String()))
{
}

std::string QtLabel::caption() const
{
    return m_caption;
}

void QtLabel::setCaption(std::string caption)
{
    m_label.setText(displayString(caption));
    m_caption = std::move(caption);
}

} // namespace runtime::qt
