#include "runtime/PieceStarts.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace runtime {

void PieceStarts::addChunk()
{
    m_chunks.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(chunkSize));
    m_last = m_chunks.back().get();
    m_firstBytes.push_back(std::make_unique_for_overwrite<char[]>(chunkSize));
    m_lastFirstBytes = m_firstBytes.back().get();
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // A chunk after the first will be filled: its memory is made ready in
    // one call, not a page fault per page (a short text's pieces fill a
    // little of the first). Only its whole pages; refused by an older
    // kernel, which is harmless.
    if (m_chunks.size() == 1)
        return;
    constexpr std::size_t page = 4096;
    auto* const begin = reinterpret_cast<char*>(m_last);
    const std::size_t bytes = chunkSize * sizeof(std::uint32_t);
    const std::size_t skipped = (page - reinterpret_cast<std::uintptr_t>(begin) % page) % page;
    if (bytes > skipped + page)
        madvise(begin + skipped, (bytes - skipped) / page * page, MADV_POPULATE_WRITE);
#endif
}

std::size_t PieceStarts::findFirstByte(std::size_t from, std::size_t to,
                                       const std::array<bool, 256>& wanted) const noexcept
{
    while (from < to) {
        const char* const chunk = m_firstBytes[from >> chunkShift].get();
        const std::size_t chunkEnd = std::min(to, (from | chunkMask) + 1);
        for (; from < chunkEnd; ++from)
            if (wanted[static_cast<unsigned char>(chunk[from & chunkMask])])
                return from;
    }
    return to;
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
