#pragma once

#include <string>
#include <string_view>

namespace runtime {

// The character that byte `byte` stands for in the Windows-1250 code page. The
// five bytes the code page leaves unassigned stand for the C1 control of the
// same value, so every byte has a character of its own.
char16_t windows1250ToUnicode(unsigned char byte) noexcept;

// The Windows-1250 bytes of `text`; a character the code page lacks becomes '?'.
std::string unicodeToWindows1250(std::u16string_view text);

} // namespace runtime
