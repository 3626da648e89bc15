#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace runtime {

// Where each piece of a text cut at a separator starts, in bytes from the
// text's start and in order; the first piece starts at 0. With each start,
// the byte there (the piece's first, when it has one), so that a search for
// the pieces that start with a letter need not go through the whole text.
// Five bytes a piece, in chunks: growing never moves or copies what is
// there, so the starts of millions of lines cost no more than their count
// at any moment.
class PieceStarts
{
public:
    std::size_t size() const noexcept { return m_size; }

    std::uint32_t operator[](std::size_t index) const noexcept
    {
        return m_chunks[index >> chunkShift][index & chunkMask];
    }

    // Where piece `index` ends in a text of `textSize` bytes cut at a
    // separator of `separatorLength` bytes: where the separator before the
    // next piece starts, or for the last piece at the text's end.
    std::size_t endOf(std::size_t index, std::size_t separatorLength,
                      std::size_t textSize) const noexcept
    {
        return index + 1 < m_size ? (*this)[index + 1] - separatorLength : textSize;
    }

    // The byte at the start of piece `index`: 0 at the text's end.
    char firstByte(std::size_t index) const noexcept
    {
        return m_firstBytes[index >> chunkShift][index & chunkMask];
    }

    // The first piece from `from` on, and before `to`, whose first byte is
    // one of those marked in `wanted`; `to` when none is.
    std::size_t findFirstByte(std::size_t from, std::size_t to,
                              const std::array<bool, 256>& wanted) const noexcept;

    // Inline, as it runs once per line of a file that may have millions.
    void append(std::uint32_t start, char first)
    {
        if ((m_size & chunkMask) == 0)
            addChunk();
        m_last[m_size & chunkMask] = start;
        m_lastFirstBytes[m_size & chunkMask] = first;
        ++m_size;
    }

    // The last piece that starts at or before `offset`; 0 when none does.
    std::size_t pieceAt(std::uint32_t offset) const noexcept;

private:
    void addChunk();

    static constexpr std::size_t chunkShift = 16;
    static constexpr std::size_t chunkSize = std::size_t{1} << chunkShift;
    static constexpr std::size_t chunkMask = chunkSize - 1;

    std::vector<std::unique_ptr<std::uint32_t[]>> m_chunks;
    std::vector<std::unique_ptr<char[]>> m_firstBytes;
    std::uint32_t* m_last = nullptr; // the last chunks
    char* m_lastFirstBytes = nullptr;
    std::size_t m_size = 0;
};

} // namespace runtime
