#include "runtime/ByteRoom.h"

#include <cstdint>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace runtime {

namespace {

#ifdef __linux__
constexpr std::size_t hugePage = std::size_t{2} << 20;

// `capacity` bytes mapped from the system at a huge page's boundary, in
// `mapped` bytes; null when the system refuses. For part of it to be used,
// the system does not set memory aside for all of it.
char* mapHuge(std::size_t capacity, bool part, std::size_t& mapped)
{
    constexpr std::size_t page = 4096;
    mapped = (capacity + page - 1) / page * page;
    // One huge page more than needed, so that the room can start at a boundary.
    void* const whole = mmap(nullptr, mapped + hugePage, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | (part ? MAP_NORESERVE : 0), -1, 0);
    if (whole == MAP_FAILED)
        return nullptr;
    auto* const start = static_cast<char*>(whole);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t before = (hugePage - address % hugePage) % hugePage;
    // What lies outside the aligned room goes back.
    if (before > 0)
        munmap(start, before);
    munmap(start + before + mapped, hugePage - before);
    char* const room = start + before;
    // Huge pages for the whole ones only: the end, in small pages, then
    // costs no more memory than the bytes need; so does the start of a room
    // that may be used in part. Refused by a kernel without huge pages,
    // which only costs the speed.
    const std::size_t small = part ? hugePage : 0;
    if (capacity / hugePage * hugePage > small)
        madvise(room + small, capacity / hugePage * hugePage - small, MADV_HUGEPAGE);
    return room;
}
#endif

} // namespace

ByteRoom::ByteRoom(std::size_t capacity)
    : ByteRoom(capacity, Use::whole)
{
}

ByteRoom ByteRoom::upTo([[maybe_unused]] std::size_t capacity)
{
#ifdef __linux__
    return ByteRoom(capacity, Use::part);
#else
    // The heap would set all of it aside.
    return ByteRoom();
#endif
}

ByteRoom::ByteRoom(std::size_t capacity, [[maybe_unused]] Use use)
    : m_capacity(capacity)
{
#ifdef __linux__
    if (capacity >= hugePage) {
        std::size_t mapped = 0;
        m_data = mapHuge(capacity, use == Use::part, mapped);
        if (m_data != nullptr) {
            m_mapped = mapped;
            return;
        }
        // Address space for the most there could be may be refused (a
        // limit on it) where the memory needed would not be.
        m_capacity = 0;
        if (use == Use::part)
            return;
        throw std::bad_alloc();
    }
#endif
    // Plain storage, in which the starts of pieces may live as well as bytes.
    m_data = capacity > 0 ? static_cast<char*>(::operator new(capacity)) : nullptr;
}

ByteRoom::~ByteRoom()
{
    release();
}

ByteRoom::ByteRoom(ByteRoom&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_mapped(std::exchange(other.m_mapped, 0))
{
}

ByteRoom& ByteRoom::operator=(ByteRoom&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

void ByteRoom::release() noexcept
{
#ifdef __linux__
    if (m_mapped > 0) {
        munmap(m_data, m_mapped);
        m_data = nullptr;
        return;
    }
#endif
    ::operator delete(m_data);
    m_data = nullptr;
}

} // namespace runtime
