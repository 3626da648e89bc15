/*
 * Serves binary reads from a buffer in memory, with faults a test can plan: a read that fails, one
 * that comes up short, or contents that change at the first close. Open channels share that one
 * buffer, and a channel has to be open before its length or bytes are asked for.
 */
#include "testsupport/MemoryFileChannels.h"

#include "runtime/Failure.h"

#include <algorithm>

namespace testsupport {

void MemoryFileChannels::requireOpen(int channel) const
{
    if (!m_open.contains(channel))
        throw runtime::Failure("Channel " + std::to_string(channel) + " is not open");
}

void MemoryFileChannels::openBinary(std::string_view path, int channel, std::int32_t recordLength)
{
    m_path = path;
    if (m_open.contains(channel) || recordLength < 0)
        throw runtime::Failure::onFile("open", path, "memory", "bad channel or record length");
    m_open.insert(channel);
}

std::int32_t MemoryFileChannels::length(int channel)
{
    requireOpen(channel);
    return static_cast<std::int32_t>(m_contents.size());
}

void MemoryFileChannels::read(int channel, std::int64_t position, std::span<char> into)
{
    requireOpen(channel);
    // Planned faults name a read by this count from 0; a read on a channel that is not open is not
    // counted.
    const int thisRead = m_reads++;
    if (failingRead == thisRead)
        throw runtime::Failure::onFile("read", m_path, "memory", "Input/output error");
    const auto size = static_cast<std::int64_t>(m_contents.size());
    // Positions count from 1: of 10 bytes, position 8 leaves 3 and position 11 leaves 0, enough
    // for an empty read. A negative count is caught before the cast, which would make it huge.
    const std::int64_t available = size - (position - 1);
    if (position < 1 || shortRead == thisRead || available < 0 ||
        static_cast<std::uint64_t>(available) < into.size())
        throw runtime::Failure::onFile("read", m_path, "memory", "the file is shorter than that");
    std::copy_n(m_contents.data() + (position - 1), into.size(), into.data());
}

void MemoryFileChannels::closeAll() noexcept
{
    m_open.clear();
    if (!m_closedOnce && contentsAfterFirstClose)
        m_contents = *contentsAfterFirstClose;
    m_closedOnce = true;
}

} // namespace testsupport
