#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace runtime {

inline constexpr char16_t lineBreak = u'\n';
inline constexpr char16_t visibleNul = u'\u2400';
inline constexpr char16_t visibleCarriageReturn = u'\u240D';
inline constexpr char16_t visibleLineFeed = u'\u240A';

// The character each byte shows as on its own: its Windows-1250 character,
// and a visible symbol for a NUL, a CR or an LF, so none of them breaks a
// line, vanishes or cuts the text short. Only a CR LF pair breaks a line (see
// displayText); every control that shows bytes takes their characters from here.
const std::array<char16_t, 256>& byteCharacters() noexcept;

// The characters a control shows for the bytes of a text: each CR LF pair one
// line break, every other byte its character in byteCharacters().
std::u16string displayText(std::string_view bytes);

// displayText() written to `shown`, which has room for bytes.size() characters
// (there are never more); returns how many it wrote.
std::size_t writeDisplayText(std::string_view bytes, char16_t* shown) noexcept;

} // namespace runtime
