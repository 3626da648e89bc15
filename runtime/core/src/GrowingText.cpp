#include "runtime/GrowingText.h"

#include "CrLfScan.h"
#include "runtime/TextRoutines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace runtime {

GrowingText::GrowingText(std::size_t capacity)
    : m_room(capacity)
    , m_pieces(std::min(capacity, PieceStarts::mostTextSize) / crLf.size() + 1)
{
}

GrowingText::GrowingText(GrowingText&& other) noexcept
    : m_room(std::move(other.m_room))
    , m_size(std::exchange(other.m_size, 0))
    , m_pieces(std::move(other.m_pieces))
    , m_scanned(std::exchange(other.m_scanned, 0))
{
}

GrowingText& GrowingText::operator=(GrowingText&& other) noexcept
{
    m_room = std::move(other.m_room);
    m_size = std::exchange(other.m_size, 0);
    m_pieces = std::move(other.m_pieces);
    m_scanned = std::exchange(other.m_scanned, 0);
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
    scanAppended(false);
}

void GrowingText::scanAppended(bool toTheEnd)
{
    // A longer text is cut, and fails, when it is asked to be.
    if (m_size > PieceStarts::mostTextSize) {
        m_pieces = PieceStarts();
        return;
    }
    if (m_pieces.size() == 0 && m_size > 0)
        m_pieces.append(0, m_room.data()[0]);
    // Whole 64-byte steps, short of the last byte, until the end.
    const std::size_t waiting = m_size - m_scanned;
    const std::size_t now = toTheEnd ? waiting : (waiting > 0 ? (waiting - 1) / 64 * 64 : 0);
    appendCrLfStarts(bytes(), m_scanned, m_scanned + now, m_pieces, fastestCrLfScan());
    m_scanned += now;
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
    scanAppended(true);
    const std::size_t size = std::exchange(m_size, 0);
    m_scanned = 0;
    Text text(SharedBytes(std::exchange(m_room, ByteRoom()), size), 0, size);
    if (size > 0 && size <= PieceStarts::mostTextSize)
        text.buffer().keepCrLfPieces(std::make_shared<const PieceStarts>(std::move(m_pieces)));
    m_pieces = PieceStarts();
    return text;
}

} // namespace runtime
