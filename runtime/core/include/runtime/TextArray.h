#pragma once

#include "runtime/PieceStarts.h"
#include "runtime/Text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace runtime {

// A zero-based array of texts that are consecutive pieces of one source text,
// cut out by a separator. Only the start of each piece is stored; the pieces
// themselves share the source's buffer.
class TextArray
{
public:
    TextArray() = default;

    std::size_t size() const noexcept { return m_starts ? m_starts->size() : 0; }
    bool empty() const noexcept { return size() == 0; }

    std::string_view bytesAt(std::size_t index) const
    {
        const std::size_t start = startOf(index);
        return {m_source.bytes().data() + start, endOf(index) - start};
    }
    // Inline, as the load takes each of millions of lines in turn.
    Text operator[](std::size_t index) const { return Text(m_source.buffer(), bytesAt(index)); }

private:
    friend TextArray split(const Text& text, std::string_view separator);

    std::size_t startOf(std::size_t index) const
    {
        if (index >= size())
            refuseIndex(index);
        return (*m_starts)[index];
    }
    // Where piece `index`, which is there, ends.
    std::size_t endOf(std::size_t index) const
    {
        return m_starts->endOf(index, m_separatorLength, m_source.size());
    }
    [[noreturn]] void refuseIndex(std::size_t index) const;

    Text m_source;
    // Five bytes a piece (split() takes texts under 4 GiB), and at CR LF the
    // very starts the text box and the list box use.
    std::shared_ptr<const PieceStarts> m_starts;
    std::size_t m_separatorLength = 0;
};

} // namespace runtime
