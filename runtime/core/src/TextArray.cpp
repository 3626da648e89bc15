#include "runtime/TextArray.h"

#include "runtime/Failure.h"

#include <string>

namespace runtime {

std::size_t TextArray::endOf(std::size_t index) const
{
    if (index >= m_starts.size())
        throw Failure("Subscript out of range: index " + std::to_string(index) +
                      " of an array of " + std::to_string(m_starts.size()));
    return index + 1 < m_starts.size() ? m_starts[index + 1] - m_separatorLength : m_source.size();
}

std::string_view TextArray::bytesAt(std::size_t index) const
{
    const std::size_t end = endOf(index);
    return m_source.bytes().substr(m_starts[index], end - m_starts[index]);
}

Text TextArray::operator[](std::size_t index) const
{
    const std::size_t end = endOf(index);
    return Text(m_source.buffer(), m_source.offset() + m_starts[index], end - m_starts[index]);
}

} // namespace runtime
