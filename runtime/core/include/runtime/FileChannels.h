#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace runtime {

// Numbered file channels opened in binary mode. Every operation that cannot do
// what it says raises runtime::Failure.
class FileChannels
{
public:
    virtual ~FileChannels() = default;

    // Opens `path` for reading on `channel`, creating it empty when nothing stands
    // there. The record length is kept with the channel and changes no read.
    virtual void openBinary(std::string_view path, int channel, std::int32_t recordLength) = 0;

    // The size in bytes of the file open on `channel`.
    virtual std::int32_t length(int channel) = 0;

    // Fills all of `into` with the bytes from the 1-based `position` on.
    virtual void read(int channel, std::int64_t position, std::span<char> into) = 0;

    virtual void closeAll() noexcept = 0;
};

} // namespace runtime
