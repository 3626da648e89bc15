#include "runtime/qt/DisplayString.h"

#include "runtime/DisplayText.h"

namespace runtime::qt {

QString displayString(std::string_view bytes)
{
    const std::u16string shown = runtime::displayText(bytes);
    return QString(reinterpret_cast<const QChar*>(shown.data()),
                   static_cast<qsizetype>(shown.size()));
}

} // namespace runtime::qt
