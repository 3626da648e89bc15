#include "runtime/Text.h"

#include "runtime/Failure.h"

namespace runtime {

Text::Text(std::string bytes)
    : m_buffer(std::move(bytes))
    , m_bytes(*m_buffer)
{
}

Text::Text(SharedBytes buffer, std::size_t offset, std::size_t length)
    : m_buffer(std::move(buffer))
{
    if (!m_buffer || offset > m_buffer->size() || length > m_buffer->size() - offset)
        throw Failure("A text was cut outside the bytes it refers to");
    m_bytes = std::string_view(*m_buffer).substr(offset, length);
}

std::size_t Text::offset() const noexcept
{
    return m_buffer ? static_cast<std::size_t>(m_bytes.data() - m_buffer->data()) : 0;
}

} // namespace runtime
