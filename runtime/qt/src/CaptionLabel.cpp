/*
 * Shows a byte-string caption as plain text and hands back those same bytes, or converts the
 * label's own text while none have been set.
 */
#include "runtime/qt/CaptionLabel.h"

#include "runtime/Windows1250.h"
#include "runtime/qt/DisplayString.h"

namespace runtime::qt {

CaptionLabel::CaptionLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

std::string CaptionLabel::caption() const
{
    return m_hasBytes ? m_caption : runtime::unicodeToWindows1250(text().toStdU16String());
}

void CaptionLabel::setCaption(std::string caption)
{
    // Reads the bytes before the move below takes them.
    setText(displayString(caption));
    m_caption = std::move(caption);
    m_hasBytes = true;
}

} // namespace runtime::qt
