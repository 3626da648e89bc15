#include "runtime/PieceStarts.h"

namespace runtime {

void PieceStarts::addChunk()
{
    m_chunks.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(chunkSize));
    m_last = m_chunks.back().get();
}

std::size_t PieceStarts::pieceAt(std::uint32_t offset) const noexcept
{
    // The first piece starting after `offset`, found by halving; the one before it.
    std::size_t low = 0;
    std::size_t high = m_size;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if ((*this)[middle] <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low > 0 ? low - 1 : 0;
}

} // namespace runtime
