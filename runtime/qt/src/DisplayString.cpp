/*
 * Turns bytes into a QString for display.
 */
#include "runtime/qt/DisplayString.h"

#include "runtime/DisplayText.h"

namespace runtime::qt {

QString displayString(std::string_view bytes)
{
    // Reserves one UTF-16 unit per byte; the resize then cuts the string to the count written.
    QString shown(qsizetype(bytes.size()), Qt::Uninitialized);
    shown.resize(
        qsizetype(runtime::writeDisplayText(bytes, reinterpret_cast<char16_t*>(shown.data()))));
    return shown;
}

} // namespace runtime::qt
