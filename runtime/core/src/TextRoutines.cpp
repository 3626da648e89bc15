/*
 * Joins, splits and counts texts for the program. split() copies no piece: the array keeps the
 * source text, the separator's length and the piece starts, from which pieces can be cut.
 */
#include "runtime/TextRoutines.h"

#include "runtime/Failure.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace runtime {

GrowingText reservedText(std::size_t capacity)
{
    return GrowingText(capacity);
}

// Taking `first` by value lets a caller move it in, so that its spare capacity is reused.
std::string append(std::string first, std::string_view second)
{
    first.append(second);
    return first;
}

GrowingText append(GrowingText first, std::string_view second)
{
    first.append(second);
    return first;
}

TextArray split(const Text& text, std::string_view separator)
{
    TextArray pieces;
    if (text.empty())
        return pieces;
    if (text.size() > PieceStarts::mostTextSize)
        throw Failure("A text of " + std::to_string(text.size()) + " bytes is too long to split");
    pieces.m_source = text;
    pieces.m_separatorLength = separator.size();
    // Only CR LF goes through crLfPieces(); any other separator is searched for anew on each call.
    pieces.m_starts =
        separator == crLf
            ? crLfPieces(text)
            : std::make_shared<const PieceStarts>(pieceStarts(text.bytes(), separator));
    return pieces;
}

std::int32_t upperBound(const TextArray& array)
{
    if (array.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw Failure("The array has more elements than an upper bound can count: " +
                      std::to_string(array.size()));
    // Converted before subtracting, so an empty array gives -1 and three elements give 2.
    return static_cast<std::int32_t>(array.size()) - 1;
}

std::string decimalText(std::int32_t value)
{
    // The longest value, -2147483648, takes 11 characters, so to_chars always has room; it writes
    // no terminator, hence the end pointer.
    char digits[12];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    return std::string(digits, result.ptr);
}

} // namespace runtime
