#include "runtime/TextRoutines.h"

#include "runtime/Failure.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace runtime {

std::string reservedText(std::size_t capacity)
{
    std::string text;
    text.reserve(capacity);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Whole pages inside the room only; an older kernel refuses, which is harmless.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + capacity) / page * page;
    if (last > first)
        madvise(text.data() + (first - begin), last - first, MADV_POPULATE_WRITE);
#endif
    return text;
}

std::string append(std::string first, std::string_view second)
{
    first.append(second);
    return first;
}

TextArray split(const Text& text, std::string_view separator)
{
    TextArray pieces;
    if (text.empty())
        return pieces;
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw Failure("A text of " + std::to_string(text.size()) + " bytes is too long to split");
    pieces.m_source = text;
    pieces.m_separatorLength = separator.size();
    pieces.m_starts.push_back(0);
    if (separator.empty())
        return pieces;
    const std::string_view bytes = text.bytes();
    for (std::size_t at = findSeparator(bytes, separator, 0); at != std::string_view::npos;
         at = findSeparator(bytes, separator, at + separator.size()))
        pieces.m_starts.push_back(static_cast<std::uint32_t>(at + separator.size()));
    return pieces;
}

std::int32_t upperBound(const TextArray& array)
{
    if (array.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw Failure("The array has more elements than an upper bound can count: " +
                      std::to_string(array.size()));
    return static_cast<std::int32_t>(array.size()) - 1;
}

std::string decimalText(std::int32_t value)
{
    char digits[12];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    return std::string(digits, result.ptr);
}

} // namespace runtime
