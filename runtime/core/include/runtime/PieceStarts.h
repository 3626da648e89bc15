#pragma once

#include "runtime/ByteRoom.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace runtime {

// Where each piece of a text cut at a separator starts, in bytes from the
// text's start and in order; the first piece starts at 0. With each start,
// the byte there (the piece's first, when it has one), so that a search for
// the pieces that start with a letter need not go through the whole text.
// Five bytes a piece, each kind in one array: the next piece's start is
// the next number, which the load's loop over millions of lines reads in
// turn.
class PieceStarts
{
public:
    // Starts are 32-bit: a text is cut into pieces in its first 4 GiB.
    static constexpr std::size_t mostTextSize = std::numeric_limits<std::uint32_t>::max();

    PieceStarts() = default;
    // Ready for up to `most` pieces without moving what is there: where the
    // system allows, the room for them is only address space until it is
    // used (see ByteRoom::upTo), so this may be the most a text can have.
    explicit PieceStarts(std::size_t most);
    PieceStarts(PieceStarts&& other) noexcept;
    PieceStarts& operator=(PieceStarts&& other) noexcept;

    std::size_t size() const noexcept { return m_size; }

    std::uint32_t operator[](std::size_t index) const noexcept { return starts()[index]; }

    // Where piece `index` ends in a text of `textSize` bytes cut at a
    // separator of `separatorLength` bytes: where the separator before the
    // next piece starts, or for the last piece at the text's end.
    std::size_t endOf(std::size_t index, std::size_t separatorLength,
                      std::size_t textSize) const noexcept
    {
        return index + 1 < m_size ? (*this)[index + 1] - separatorLength : textSize;
    }

    // The byte at the start of piece `index`: 0 at the text's end.
    char firstByte(std::size_t index) const noexcept { return m_firstBytes.data()[index]; }

    // The first piece from `from` on, and before `to`, whose first byte is
    // one of those marked in `wanted`; `to` when none is.
    std::size_t findFirstByte(std::size_t from, std::size_t to,
                              const std::array<bool, 256>& wanted) const noexcept;

    // Inline, as it runs once per line of a file that may have millions.
    void append(std::uint32_t start, char first)
    {
        if (m_size == m_capacity)
            grow();
        starts()[m_size] = start;
        m_firstBytes.data()[m_size] = first;
        ++m_size;
    }

    // The last piece that starts at or before `offset`; 0 when none does.
    std::size_t pieceAt(std::uint32_t offset) const noexcept;

private:
    std::uint32_t* starts() const noexcept
    {
        return reinterpret_cast<std::uint32_t*>(m_starts.data());
    }
    void grow();

    ByteRoom m_starts;
    ByteRoom m_firstBytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0; // pieces there is room for
};

} // namespace runtime
