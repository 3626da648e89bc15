#include "runtime/SharedBytes.h"

#include <utility>

namespace runtime {

SharedBytes::SharedBytes(std::string bytes)
    : m_shared(new Shared{std::move(bytes), 1})
{
}

void SharedBytes::release() noexcept
{
    delete m_shared;
    m_shared = nullptr;
}

} // namespace runtime
