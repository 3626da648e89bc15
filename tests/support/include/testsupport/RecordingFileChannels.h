#pragma once

#include "runtime/FileChannels.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Passes every call on to other file channels and writes it down first, as
// "open <path> #<channel> len <record length>", "length #<channel>",
// "read #<channel> at <position> x <length>" and "closeAll". A hook sees each
// call before it is passed on and may change the file or throw to make it fail.
class RecordingFileChannels final : public runtime::FileChannels
{
public:
    using Hook = std::function<void(const std::string& call)>;

    explicit RecordingFileChannels(runtime::FileChannels& inner, Hook beforeCall = {})
        : m_inner(inner)
        , m_beforeCall(std::move(beforeCall))
    {
    }

    void openBinary(std::string_view path, int channel, std::int32_t recordLength) override;
    std::int32_t length(int channel) override;
    void read(int channel, std::int64_t position, std::span<char> into) override;
    void closeAll() noexcept override;

    std::vector<std::string> calls;

private:
    void record(const std::string& call);

    runtime::FileChannels& m_inner;
    Hook m_beforeCall;
};

} // namespace testsupport
