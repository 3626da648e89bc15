#include "runtime/GrowingText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace runtime {

GrowingText::GrowingText(std::size_t capacity)
    : m_room(capacity)
{
}

GrowingText::GrowingText(GrowingText&& other) noexcept
    : m_room(std::move(other.m_room))
    , m_size(std::exchange(other.m_size, 0))
{
}

GrowingText& GrowingText::operator=(GrowingText&& other) noexcept
{
    m_room = std::move(other.m_room);
    m_size = std::exchange(other.m_size, 0);
    return *this;
}

std::span<char> GrowingText::room(std::size_t length)
{
    makeRoom(length);
    return {m_room.data() + m_size, length};
}

void GrowingText::append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    // The room just handed out and filled: the bytes are in place already.
    if (bytes.data() == m_room.data() + m_size && bytes.size() <= m_room.capacity() - m_size) {
        m_size += bytes.size();
    } else if (bytes.size() > m_room.capacity() - m_size) {
        // The bytes may lie in this room (a piece of the text itself): they
        // are copied before the room can move.
        const std::string copy(bytes);
        makeRoom(copy.size());
        std::memcpy(m_room.data() + m_size, copy.data(), copy.size());
        m_size += copy.size();
    } else {
        std::memmove(m_room.data() + m_size, bytes.data(), bytes.size());
        m_size += bytes.size();
    }
}

void GrowingText::makeRoom(std::size_t length)
{
    if (length <= m_room.capacity() - m_size)
        return;
    if (length > SIZE_MAX / 2 - m_size)
        throw std::length_error("A text cannot grow that large");
    ByteRoom larger(std::max(m_size + length, 2 * m_room.capacity()));
    if (m_size > 0)
        std::memcpy(larger.data(), m_room.data(), m_size);
    m_room = std::move(larger);
}

Text GrowingText::finish()
{
    const std::size_t size = std::exchange(m_size, 0);
    return Text(SharedBytes(std::exchange(m_room, ByteRoom()), size), 0, size);
}

} // namespace runtime
