#pragma once

#include "runtime/Text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace runtime {

// A zero-based array of texts that are consecutive pieces of one source text,
// cut out by a separator. Only the start of each piece is stored; the pieces
// themselves share the source's buffer.
class TextArray
{
public:
    TextArray() = default;

    std::size_t size() const noexcept { return m_starts.size(); }
    bool empty() const noexcept { return m_starts.empty(); }

    std::string_view bytesAt(std::size_t index) const;
    Text operator[](std::size_t index) const;

private:
    friend TextArray split(const Text& text, std::string_view separator);

    std::size_t endOf(std::size_t index) const;

    Text m_source;
    // Four bytes a piece: split() takes texts under 4 GiB.
    std::vector<std::uint32_t> m_starts;
    std::size_t m_separatorLength = 0;
};

} // namespace runtime
