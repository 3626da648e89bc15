#include "runtime/SharedBytes.h"

#include <utility>

namespace runtime {

SharedBytes::SharedBytes(std::string bytes)
    : m_shared(new Shared{std::move(bytes), 1})
{
}

SharedBytes::SharedBytes(const SharedBytes& other) noexcept
    : m_shared(other.m_shared)
{
    if (m_shared)
        ++m_shared->references;
}

SharedBytes::SharedBytes(SharedBytes&& other) noexcept
    : m_shared(std::exchange(other.m_shared, nullptr))
{
}

SharedBytes& SharedBytes::operator=(SharedBytes other) noexcept
{
    std::swap(m_shared, other.m_shared);
    return *this;
}

SharedBytes::~SharedBytes()
{
    if (m_shared && --m_shared->references == 0)
        delete m_shared;
}

} // namespace runtime
