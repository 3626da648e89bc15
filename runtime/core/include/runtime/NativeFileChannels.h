#pragma once

#include "runtime/FileChannels.h"

#include <map>
#include <memory>
#include <string>

namespace runtime {

class NativeFile;

// File channels on the operating system's files. Paths go through
// nativePath(), so drive paths work on every platform.
class NativeFileChannels final : public FileChannels
{
public:
    NativeFileChannels();
    ~NativeFileChannels() override;
    NativeFileChannels(const NativeFileChannels&) = delete;
    NativeFileChannels& operator=(const NativeFileChannels&) = delete;

    void openBinary(std::string_view path, int channel, std::int32_t recordLength) override;
    std::int32_t length(int channel) override;
    void read(int channel, std::int64_t position, std::span<char> into) override;
    void closeAll() noexcept override;

    std::size_t openChannelCount() const noexcept { return m_channels.size(); }

private:
    struct Channel;
    Channel& channelFor(int channel, std::string_view action);

    std::map<int, std::unique_ptr<Channel>> m_channels;
};

} // namespace runtime
