/*
 * Keeps files open for reading under channel numbers that the caller picks. openBinary maps the
 * path, opens the file and stores it in m_channels, where length and read then look it up through
 * channelFor. What the system reports as a SystemFailure leaves here as a Failure that names the
 * action and both forms of the path.
 */
#include "runtime/NativeFileChannels.h"

#include "NativeFile.h"
#include "runtime/DrivePath.h"
#include "runtime/Failure.h"

#include <limits>

namespace runtime {

// Holds both forms of the path for as long as the file is open, so that a later failure can still
// name them. Destroying it closes the file.
struct NativeFileChannels::Channel
{
    std::string path;
    std::string nativePath;
    std::int32_t recordLength;
    NativeFile file;

    Failure failure(std::string_view action, std::string_view reason) const
    {
        return Failure::onFile(action, path, nativePath, reason);
    }
};

NativeFileChannels::NativeFileChannels() = default;

NativeFileChannels::~NativeFileChannels()
{
    closeAll();
}

void NativeFileChannels::openBinary(std::string_view path, int channel, std::int32_t recordLength)
{
    std::string native = nativePath(path);
    const auto refuse = [&](std::string_view reason) {
        return Failure::onFile("open", path, native, reason);
    };
    // Both checks come before the open, which creates a missing file: a refused call must not
    // leave an empty one behind.
    if (m_channels.contains(channel))
        throw refuse("channel " + std::to_string(channel) + " is already open");
    if (recordLength < 0)
        throw refuse("the record length " + std::to_string(recordLength) + " is negative");
    try {
        // `native` is moved from only after this has succeeded, so the handler below can still put
        // it in its message.
        NativeFile file = NativeFile::openOrCreate(native);
        m_channels.emplace(channel,
                           std::make_unique<Channel>(Channel{std::string(path), std::move(native),
                                                             recordLength, std::move(file)}));
    } catch (const SystemFailure& failure) {
        throw refuse(failure.reason);
    }
}

NativeFileChannels::Channel& NativeFileChannels::channelFor(int channel, std::string_view action)
{
    const auto found = m_channels.find(channel);
    if (found == m_channels.end())
        throw Failure("Cannot " + std::string(action) + " channel " + std::to_string(channel) +
                      ": no file is open on it");
    // The channel is held by pointer, so this reference stays valid while other channels are
    // opened, until closeAll().
    return *found->second;
}

std::int32_t NativeFileChannels::length(int channel)
{
    const Channel& open = channelFor(channel, "get the length of");
    std::int64_t size = 0;
    try {
        size = open.file.size();
    } catch (const SystemFailure& failure) {
        throw open.failure("get the length of", failure.reason);
    }
    // The length is handed out in 32 bits: 2147483647 bytes still fit, and one more is refused
    // instead of turning negative.
    constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    if (size > largest)
        throw open.failure("get the length of", "the file is too large: " + std::to_string(size) +
                                                    " bytes, at most " + std::to_string(largest) +
                                                    " can be read");
    return static_cast<std::int32_t>(size);
}

void NativeFileChannels::read(int channel, std::int64_t position, std::span<char> into)
{
    const Channel& open = channelFor(channel, "read from");
    // Made only for a failure: a file is read in thousands of blocks.
    const auto what = [&] {
        return std::to_string(into.size()) + " bytes at position " + std::to_string(position);
    };
    if (position < 1)
        throw open.failure("read", what() + ": positions start at 1");
    try {
        // Position 1 is offset 0. In a file of 10 bytes, an empty read at position 11 has offset
        // 10 and passes; at position 12 it fails.
        const auto offset = static_cast<std::uint64_t>(position - 1);
        // A read of nothing still has to start within the file or right after its end.
        const bool complete = into.empty() ? offset <= static_cast<std::uint64_t>(open.file.size())
                                           : open.file.readAt(offset, into) == into.size();
        if (!complete)
            throw open.failure("read", what() + ": the file is shorter than that, so it "
                                                "changed while it was being read");
    } catch (const SystemFailure& failure) {
        throw open.failure("read", what() + ": " + failure.reason);
    }
}

void NativeFileChannels::closeAll() noexcept
{
    m_channels.clear();
}

} // namespace runtime
