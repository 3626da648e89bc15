// The whole load over a file in memory whose size, contents and faults come
// from the input. Whatever the file's size against the block size, the text
// is the file's bytes exactly; a fault always ends in the failure, never in a
// text.
//
// Input: [fault kind] [fault read] [size: 3 bytes] [size after the first pass:
// 3 bytes] [pattern...]; the file is the pattern repeated to the size.
#include "load/Form1Load.h"
#include "runtime/Failure.h"
#include "testsupport/FakeControls.h"
#include "testsupport/MemoryFileChannels.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t blockSize = 30000;
constexpr std::size_t largestFile = 4 * blockSize + 1;

enum class Fault { none, failingRead, shortRead, sizeChange };

void require(bool holds)
{
    if (!holds)
        std::abort();
}

std::size_t sizeAt(const std::uint8_t* data)
{
    const std::size_t size =
        std::size_t{data[0]} | std::size_t{data[1]} << 8 | std::size_t{data[2]} << 16;
    return size % (largestFile + 1);
}

std::string repeated(std::string_view pattern, std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size && !pattern.empty(); ++i)
        bytes[i] = pattern[i % pattern.size()];
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    const auto fault = static_cast<Fault>(data[0] % 4);
    const int faultRead = data[1];
    const std::size_t fileSize = sizeAt(data + 2);
    const std::size_t laterSize = sizeAt(data + 5);
    const std::string_view pattern(reinterpret_cast<const char*>(data + 8), size - 8);
    const std::string contents = repeated(pattern, fileSize);

    testsupport::MemoryFileChannels files(contents);
    if (fault == Fault::failingRead)
        files.failingRead = faultRead;
    if (fault == Fault::shortRead)
        files.shortRead = faultRead;
    if (fault == Fault::sizeChange)
        files.contentsAfterFirstClose = repeated(pattern, laterSize);

    // One read per whole block, then the remainder's read.
    const int reads = static_cast<int>(fileSize / blockSize) + 1;
    const bool mustFail =
        ((fault == Fault::failingRead || fault == Fault::shortRead) && faultRead < reads) ||
        (fault == Fault::sizeChange && laterSize < fileSize);

    testsupport::CallLog log;
    testsupport::FakeTextBox text1(log);
    testsupport::FakeListBox list1(log);
    testsupport::FakeLabel label1(log, "Ukupno reci:");
    runtime::TextArray lines;
    bool failed = false;
    try {
        load::loadForm1(files, load::inputPath, {text1, list1, label1, lines});
    } catch (const runtime::Failure&) {
        failed = true;
    }

    require(failed == mustFail);
    require(files.openChannels() == 0);
    if (failed) {
        require(log.empty());
        return 0;
    }
    require(files.readsMade() == reads);
    require(text1.texts.size() == 1 && text1.texts[0].bytes() == contents);
    std::string joined;
    for (std::size_t i = 0; i < list1.items.size(); ++i)
        joined.append(i > 0 ? "\r\n" : "").append(list1.items[i].bytes());
    require(joined == contents);
    require(label1.caption() ==
            "Ukupno reci:" + std::to_string(static_cast<long>(list1.items.size()) - 1));
    return 0;
}
