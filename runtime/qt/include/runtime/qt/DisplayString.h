#pragma once

#include <QString>

#include <string_view>

namespace runtime::qt {

// runtime::displayText() as a QString.
QString displayString(std::string_view bytes);

} // namespace runtime::qt
