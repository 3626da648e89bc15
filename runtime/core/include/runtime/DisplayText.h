#pragma once

#include <string>
#include <string_view>

namespace runtime {

inline constexpr char16_t lineBreak = u'\n';
inline constexpr char16_t visibleNul = u'\u2400';
inline constexpr char16_t visibleCarriageReturn = u'\u240D';
inline constexpr char16_t visibleLineFeed = u'\u240A';

// The characters a control shows for the bytes of a text: each byte its
// Windows-1250 character, a CR LF pair one line break, and a NUL, a lone CR or
// a lone LF a visible symbol, so none of them breaks a line, vanishes or cuts
// the text short.
std::u16string displayText(std::string_view bytes);

// displayText() written to `shown`, which has room for bytes.size() characters
// (there are never more); returns how many it wrote.
std::size_t writeDisplayText(std::string_view bytes, char16_t* shown) noexcept;

} // namespace runtime
