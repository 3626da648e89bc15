#include "load/Form1Load.h"

#include "runtime/TextRoutines.h"

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace load {

namespace {

constexpr int channel = 1;
constexpr std::int32_t blockSize = 30000;

// Closes every channel when a failure leaves the procedure; on the normal path
// the procedure closes them itself after each pass.
class ChannelsClosedOnFailure
{
public:
    explicit ChannelsClosedOnFailure(runtime::FileChannels& files)
        : m_files(files)
    {
    }
    ChannelsClosedOnFailure(const ChannelsClosedOnFailure&) = delete;
    ChannelsClosedOnFailure& operator=(const ChannelsClosedOnFailure&) = delete;
    ~ChannelsClosedOnFailure()
    {
        if (std::uncaught_exceptions() > m_failuresAtStart)
            m_files.closeAll();
    }

private:
    runtime::FileChannels& m_files;
    int m_failuresAtStart = std::uncaught_exceptions();
};

} // namespace

runtime::Text readInputFile(runtime::FileChannels& files, std::string_view path,
                            runtime::TextBox& text1)
{
    const ChannelsClosedOnFailure closer(files);

    // The block buffer is the next block's room in the main text: reading
    // into it puts the bytes where the text keeps them, and appending it
    // then only counts them, so the file is copied once, by the system.
    std::span<char> blockBuffer;
    runtime::GrowingText mainText;

    files.openBinary(path, channel, blockSize);
    const std::int32_t n = files.length(channel);
    mainText = runtime::reservedText(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n / blockSize; ++k) {
        blockBuffer = mainText.room(blockSize);
        files.read(channel, std::int64_t{blockSize} * k + 1, blockBuffer);
        mainText = runtime::append(std::move(mainText),
                                   std::string_view(blockBuffer.data(), blockBuffer.size()));
    }
    files.closeAll();

    const std::int32_t r = n % blockSize;
    std::string tailText;
    files.openBinary(path, channel, r);
    std::string remainder(static_cast<std::size_t>(r), '\0');
    files.read(channel, std::int64_t{n} - r + 1, remainder);
    tailText = runtime::append(std::move(tailText), remainder);
    files.closeAll();

    runtime::Text fullText = runtime::append(std::move(mainText), tailText).finish();
    text1.setText(fullText);
    return fullText;
}

} // namespace load
