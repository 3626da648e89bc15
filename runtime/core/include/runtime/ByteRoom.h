#pragma once

#include <cstddef>

namespace runtime {

// Memory for a number of bytes known in advance, not cleared by us. A room
// of many megabytes comes straight from the system, aligned for huge pages
// and asked to be given in them where the system has them: filling a big
// text then costs a page fault for every 2 MiB rather than every 4 KiB, and
// the kernel clears each huge page just before it is filled, while it is
// still in the cache. A small room comes from the heap.
class ByteRoom
{
public:
    ByteRoom() = default;
    explicit ByteRoom(std::size_t capacity);
    // Room for at most `capacity` bytes, of which far fewer may be used. A
    // large one is only address space until its pages are first touched, so
    // it may be reserved for the most there could be; its first huge page
    // stays in small pages, so that using a little of it costs a little.
    // Where the system cannot keep address space without memory, or refuses
    // it, the room is empty, and whoever asked grows their own as it fills.
    static ByteRoom upTo(std::size_t capacity);
    ~ByteRoom();
    ByteRoom(ByteRoom&& other) noexcept;
    ByteRoom& operator=(ByteRoom&& other) noexcept;
    ByteRoom(const ByteRoom&) = delete;
    ByteRoom& operator=(const ByteRoom&) = delete;

    char* data() const noexcept { return m_data; }
    std::size_t capacity() const noexcept { return m_capacity; }

private:
    enum class Use { whole, part };
    ByteRoom(std::size_t capacity, Use use);
    void release() noexcept;

    char* m_data = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_mapped = 0; // bytes mapped from the system, or 0 for the heap
};

} // namespace runtime
