/*
 * Keeps where each piece of a text starts, as 32-bit offsets, and beside them each piece's first
 * byte, so that a search by first byte need not touch the text. Both arrays share one size and one
 * capacity, so they grow and move together.
 */
#include "runtime/PieceStarts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace runtime {

// The smaller room decides the capacity, so that any index below it fits both arrays.
PieceStarts::PieceStarts(std::size_t most)
    : m_starts(ByteRoom::upTo(most * sizeof(std::uint32_t)))
    , m_firstBytes(ByteRoom::upTo(most))
    , m_capacity(std::min(m_starts.capacity() / sizeof(std::uint32_t), m_firstBytes.capacity()))
{
}

PieceStarts::PieceStarts(PieceStarts&& other) noexcept
    : m_starts(std::move(other.m_starts))
    , m_firstBytes(std::move(other.m_firstBytes))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
{
}

PieceStarts& PieceStarts::operator=(PieceStarts&& other) noexcept
{
    m_starts = std::move(other.m_starts);
    m_firstBytes = std::move(other.m_firstBytes);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    return *this;
}

void PieceStarts::grow()
{
    const std::size_t capacity = std::max<std::size_t>(2 * m_capacity, 1024);
    // Both rooms are made before any member changes: if an allocation throws, the old arrays stay
    // intact.
    ByteRoom starts(capacity * sizeof(std::uint32_t));
    ByteRoom firstBytes(capacity);
    // memcpy must not be given a null pointer, even for zero bytes.
    if (m_size > 0) {
        std::memcpy(starts.data(), m_starts.data(), m_size * sizeof(std::uint32_t));
        std::memcpy(firstBytes.data(), m_firstBytes.data(), m_size);
    }
    m_starts = std::move(starts);
    m_firstBytes = std::move(firstBytes);
    m_capacity = capacity;
}

std::size_t PieceStarts::findFirstByte(std::size_t from, std::size_t to,
                                       const std::array<bool, 256>& wanted) const noexcept
{
    const char* const firstBytes = m_firstBytes.data();
    // A plain char may be signed: without the cast, byte 0xE9 could become index -23.
    for (; from < to; ++from)
        if (wanted[static_cast<unsigned char>(firstBytes[from])])
            return from;
    return to;
}

std::size_t PieceStarts::pieceAt(std::uint32_t offset) const noexcept
{
    // The first piece starting after `offset`, found by halving; the one before it.
    std::size_t low = 0;
    std::size_t high = m_size;
    // Needs ascending starts. With starts 0, 5, 9 and offset 6, low ends at 2, so the answer is
    // piece 1.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if ((*this)[middle] <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    // Also 0 when there are no pieces, so a caller must check for that itself.
    return low > 0 ? low - 1 : 0;
}

} // namespace runtime
