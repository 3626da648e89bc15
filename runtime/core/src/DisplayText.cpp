#include "runtime/DisplayText.h"

#include "runtime/Windows1250.h"

namespace runtime {

std::size_t writeDisplayText(std::string_view bytes, char16_t* shown) noexcept
{
    char16_t* next = shown;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (byte) {
        case '\0':
            *next++ = visibleNul;
            break;
        case '\r':
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                *next++ = lineBreak;
                ++i;
            } else {
                *next++ = visibleCarriageReturn;
            }
            break;
        case '\n':
            *next++ = visibleLineFeed;
            break;
        default:
            *next++ = windows1250ToUnicode(byte);
        }
    }
    return static_cast<std::size_t>(next - shown);
}

std::u16string displayText(std::string_view bytes)
{
    std::u16string shown(bytes.size(), u'\0');
    shown.resize(writeDisplayText(bytes, shown.data()));
    return shown;
}

} // namespace runtime
