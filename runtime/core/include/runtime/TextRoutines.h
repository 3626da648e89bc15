#pragma once

#include "runtime/GrowingText.h"
#include "runtime/PieceStarts.h"
#include "runtime/Text.h"
#include "runtime/TextArray.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace runtime {

// The separator between lines: a multi-line text box breaks its lines there
// and nowhere else, and the load procedure cuts its text into lines there.
inline constexpr std::string_view crLf = "\r\n";

// Where `separator` first occurs in `bytes` at or after `from`, by exact byte
// comparison; npos when it does not, or when the separator is empty. A whole
// text is cut at CR LF by the scan of PieceScan.cpp; this search finds any
// other separator there, and the line ends of a text shown. Inline: with a
// constant separator the comparison compiles down to a few instructions.
inline std::size_t findSeparator(std::string_view bytes, std::string_view separator,
                                 std::size_t from) noexcept
{
    if (separator.empty() || bytes.size() < separator.size())
        return std::string_view::npos;
    const std::size_t last = bytes.size() - separator.size();
    while (from <= last) {
        const void* hit = std::memchr(bytes.data() + from, separator.front(), last - from + 1);
        if (hit == nullptr)
            return std::string_view::npos;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
        if (std::memcmp(bytes.data() + at, separator.data(), separator.size()) == 0)
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

// Where the pieces between non-overlapping occurrences of `separator` in
// `bytes` (under 4 GiB) start, found left to right: k occurrences give k + 1
// starts, the first 0. An empty separator cuts nothing.
PieceStarts pieceStarts(std::string_view bytes, std::string_view separator);

// The starts of `text`'s pieces between CR LF pairs. For a text that is the
// whole of its buffer they are found once and kept with the buffer, so the
// text box's paragraphs, split() and the list box's items all share one scan
// and one array however often they are asked for.
std::shared_ptr<const PieceStarts> crLfPieces(const Text& text);

// An empty text with room for `capacity` bytes, so appending up to that many
// never moves it (see GrowingText: bytes read into its room are appended
// without a copy).
GrowingText reservedText(std::size_t capacity);

// The first text followed by the second. Taking the first by value lets a caller
// that grows one text (`t = append(std::move(t), more)`) reuse its storage, so
// repeated appends stay linear in the final size.
std::string append(std::string first, std::string_view second);
GrowingText append(GrowingText first, std::string_view second);

// The pieces between non-overlapping occurrences of `separator`, found left to
// right by exact byte comparison: k occurrences give k + 1 pieces, empty ones
// included. An empty text gives an empty array; an empty separator cuts nothing.
TextArray split(const Text& text, std::string_view separator);

// The highest index of the array: its size minus one, -1 when it is empty.
std::int32_t upperBound(const TextArray& array);

// The decimal digits of `value`, with a leading hyphen-minus when negative.
std::string decimalText(std::int32_t value);

} // namespace runtime
