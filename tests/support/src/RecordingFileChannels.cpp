/*
 * Notes each file-channel call as a line of text, then passes it to an inner implementation, whose
 * result or exception reaches the caller. The line is stored before the hook and the inner call
 * run, so a call that fails is listed too.
 */
#include "testsupport/RecordingFileChannels.h"

namespace testsupport {

void RecordingFileChannels::record(const std::string& call)
{
    calls.push_back(call);
    if (m_beforeCall)
        m_beforeCall(call);
}

void RecordingFileChannels::openBinary(std::string_view path, int channel,
                                       std::int32_t recordLength)
{
    record("open " + std::string(path) + " #" + std::to_string(channel) + " len " +
           std::to_string(recordLength));
    m_inner.openBinary(path, channel, recordLength);
}

std::int32_t RecordingFileChannels::length(int channel)
{
    record("length #" + std::to_string(channel));
    return m_inner.length(channel);
}

void RecordingFileChannels::read(int channel, std::int64_t position, std::span<char> into)
{
    record("read #" + std::to_string(channel) + " at " + std::to_string(position) + " x " +
           std::to_string(into.size()));
    m_inner.read(channel, position, into);
}

void RecordingFileChannels::closeAll() noexcept
{
    // Does not go through record(): an exception from the hook would end the program here, in a
    // noexcept function.
    calls.push_back("closeAll");
    m_inner.closeAll();
}

} // namespace testsupport
