#pragma once

#include "runtime/SharedBytes.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace runtime {

// A text of the program: one character per byte, held as the bytes themselves.
// Copies and pieces share one immutable buffer, so a text costs its bytes once
// however many texts refer to it.
class Text
{
public:
    Text() = default;
    explicit Text(std::string bytes);
    // Inline, as a text is cut into pieces by the million.
    Text(SharedBytes buffer, std::size_t offset, std::size_t length)
        : m_buffer(std::move(buffer))
    {
        if (!m_buffer || offset > m_buffer->size() || length > m_buffer->size() - offset)
            refuseCut();
        m_bytes = std::string_view(m_buffer->data() + offset, length);
    }

    std::string_view bytes() const noexcept { return m_bytes; }
    std::size_t size() const noexcept { return m_bytes.size(); }
    bool empty() const noexcept { return m_bytes.empty(); }

    // The shared buffer this text lies in (null for a text that never held bytes)
    // and where in it the text starts.
    const SharedBytes& buffer() const noexcept { return m_buffer; }
    std::size_t offset() const noexcept
    {
        return m_buffer ? static_cast<std::size_t>(m_bytes.data() - m_buffer->data()) : 0;
    }

    friend bool operator==(const Text& a, const Text& b) noexcept { return a.m_bytes == b.m_bytes; }

private:
    friend class TextArray;
    // Bytes known to lie in `buffer`.
    Text(const SharedBytes& buffer, std::string_view bytes) noexcept
        : m_buffer(buffer)
        , m_bytes(bytes)
    {
    }
    [[noreturn]] static void refuseCut();

    SharedBytes m_buffer;
    std::string_view m_bytes;
};

} // namespace runtime
