/*
 * Puts a string or a ByteRoom into one heap block, with a view of the bytes that reads the same
 * for both.
 */
#include "runtime/SharedBytes.h"

#include <stdexcept>
#include <utility>

namespace runtime {

SharedBytes::SharedBytes(std::string bytes)
    : m_shared(new Shared)
{
    m_shared->string = std::move(bytes);
    // Taken only after the move, as a short string's characters may lie inside the string object
    // itself.
    m_shared->bytes = m_shared->string;
}

SharedBytes::SharedBytes(ByteRoom room, std::size_t size)
{
    // Checked before the allocation, so that throwing leaks no block.
    if (size > room.capacity())
        throw std::length_error("More bytes than their room holds");
    m_shared = new Shared;
    m_shared->room = std::move(room);
    m_shared->bytes = std::string_view(m_shared->room.data(), size);
}

const std::shared_ptr<const PieceStarts>& SharedBytes::crLfPieces() const noexcept
{
    // Gives the returned reference something lasting to refer to when there is no block.
    static const std::shared_ptr<const PieceStarts> none;
    return m_shared ? m_shared->crLfPieces : none;
}

void SharedBytes::keepCrLfPieces(std::shared_ptr<const PieceStarts> pieces) const noexcept
{
    if (m_shared)
        m_shared->crLfPieces = std::move(pieces);
}

void SharedBytes::release() noexcept
{
    delete m_shared;
    m_shared = nullptr;
}

} // namespace runtime
