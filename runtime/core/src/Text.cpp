/*
 * A text made from a string takes its bytes over and views them whole.
 */
#include "runtime/Text.h"

#include "runtime/Failure.h"

namespace runtime {

Text::Text(std::string bytes)
    : m_buffer(std::move(bytes))
    , m_bytes(*m_buffer)
{
}

void Text::refuseCut()
{
    throw Failure("A text was cut outside the bytes it refers to");
}

} // namespace runtime
