#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace runtime {

// Items that are only ever added to, kept in chunks of a fixed size, so that
// adding never moves or changes what is there. A snapshot of a document
// shares the store with it and goes on reading the items it knew of while
// the document adds more.
template <typename T, std::size_t chunkSize> class AppendOnly
{
public:
    std::size_t size() const noexcept { return m_size; }

    const T& operator[](std::size_t index) const
    {
        return m_chunks[index / chunkSize][index % chunkSize];
    }

    void append(T item)
    {
        if (m_size % chunkSize == 0)
            m_chunks.push_back(std::make_unique_for_overwrite<T[]>(chunkSize));
        m_chunks.back()[m_size % chunkSize] = std::move(item);
        ++m_size;
    }

    void append(const T* items, std::size_t count)
    {
        while (count > 0) {
            if (m_size % chunkSize == 0)
                m_chunks.push_back(std::make_unique_for_overwrite<T[]>(chunkSize));
            const std::size_t room = chunkSize - m_size % chunkSize;
            const std::size_t taken = std::min(room, count);
            std::copy_n(items, taken, m_chunks.back().get() + m_size % chunkSize);
            items += taken;
            count -= taken;
            m_size += taken;
        }
    }

    // Copies `count` items from `index` on to `out`.
    template <typename Out> void copy(std::size_t index, std::size_t count, Out* out) const
    {
        while (count > 0) {
            const std::size_t within = index % chunkSize;
            const std::size_t taken = std::min(chunkSize - within, count);
            const T* from = m_chunks[index / chunkSize].get() + within;
            std::copy_n(from, taken, out);
            out += taken;
            index += taken;
            count -= taken;
        }
    }

private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_size = 0;
};

} // namespace runtime
