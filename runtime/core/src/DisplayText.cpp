/*
 * Converts Windows-1250 bytes to UTF-16 for showing, through a table of one character per byte
 * value that is built on the first call. A CR LF pair becomes a single lineBreak, while a NUL, or
 * a CR or LF outside such a pair, gets a visible character.
 */
#include "runtime/DisplayText.h"

#include "runtime/TextRoutines.h"
#include "runtime/Windows1250.h"

#include <algorithm>

namespace runtime {

const std::array<char16_t, 256>& byteCharacters() noexcept
{
    static const std::array<char16_t, 256> characters = [] {
        std::array<char16_t, 256> table{};
        for (std::size_t byte = 0; byte < table.size(); ++byte)
            table[byte] = windows1250ToUnicode(static_cast<unsigned char>(byte));
        table['\0'] = visibleNul;
        table['\r'] = visibleCarriageReturn;
        table['\n'] = visibleLineFeed;
        return table;
    }();
    return characters;
}

std::size_t writeDisplayText(std::string_view bytes, char16_t* shown) noexcept
{
    const std::array<char16_t, 256>& characters = byteCharacters();
    char16_t* next = shown;
    for (std::size_t from = 0;;) {
        // With no pair left, the rest of the bytes is the last line. "a\r\nb" writes three units
        // for four bytes, so `shown` never needs more than bytes.size() units.
        const std::size_t lineEnd = std::min(findSeparator(bytes, crLf, from), bytes.size());
        for (std::size_t i = from; i < lineEnd; ++i)
            *next++ = characters[static_cast<unsigned char>(bytes[i])];
        if (lineEnd == bytes.size())
            break;
        *next++ = lineBreak;
        from = lineEnd + crLf.size();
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
