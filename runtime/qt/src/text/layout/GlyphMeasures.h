#pragma once

#include <cstdint>

namespace runtime::qt {

// What Qt's layout gives a character of plain text, in the 1/64 px it counts
// in (QFixed), with the values that stand for something else kept apart.

// A character's advance where it stands; or, for a character drawn in one
// glyph with the one before it (a ligature), none of its own: the glyph's
// advance is the first character's.
enum class Advance : std::int64_t { inCluster = -1 };

// A glyph's overhang past its advance, |min(0, right bearing)|; or that
// there is no glyph there; or that it was not measured.
enum class Overhang : std::int64_t { noGlyph = -1, notKnown = -2 };

constexpr Advance advanceOf(std::int64_t sixtyFourths) noexcept
{
    return Advance(sixtyFourths);
}
constexpr Overhang overhangOf(std::int64_t sixtyFourths) noexcept
{
    return Overhang(sixtyFourths);
}
constexpr std::int64_t sixtyFourths(Advance advance) noexcept
{
    return std::int64_t(advance);
}
constexpr std::int64_t sixtyFourths(Overhang overhang) noexcept
{
    return std::int64_t(overhang);
}
constexpr bool isGlyph(Overhang overhang) noexcept
{
    return std::int64_t(overhang) >= 0;
}

} // namespace runtime::qt
