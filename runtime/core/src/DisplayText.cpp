#include "runtime/DisplayText.h"

#include "runtime/Windows1250.h"

namespace runtime {

std::u16string displayText(std::string_view bytes)
{
    std::u16string shown;
    shown.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (byte) {
        case '\0':
            shown += visibleNul;
            break;
        case '\r':
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                shown += lineBreak;
                ++i;
            } else {
                shown += visibleCarriageReturn;
            }
            break;
        case '\n':
            shown += visibleLineFeed;
            break;
        default:
            shown += windows1250ToUnicode(byte);
        }
    }
    return shown;
}

} // namespace runtime
