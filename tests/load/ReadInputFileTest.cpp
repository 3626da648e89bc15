/*
 * Checks the exact file calls with which an input file is read, for sizes around the block length.
 * The load opens the file twice: first to take its length and read the whole blocks, then to read
 * what remains as one record. Positions count from 1, and the channels are closed after each pass.
 * The recorder wraps the real channels, so the calls and the bytes they bring are checked in the
 * same run.
 */
#include "load/Form1Load.h"
#include "runtime/NativeFileChannels.h"
#include "testsupport/CaseName.h"
#include "testsupport/FakeControls.h"
#include "testsupport/RecordingFileChannels.h"
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SizeCase
{
    const char* name;
    // Keeps a missing file apart from one of 0 bytes; both give the same calls and an empty text.
    std::optional<std::size_t> size; // none: no file at the path
    // The file channel calls, in order; "<file>" stands for the file's path.
    std::vector<std::string> calls;
};

// Names the case in test output, which would otherwise show its raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Puts the real path, known only once the scratch folder exists, in place of the marker. The list
// is taken by value, so the case itself stays as written; calls without the marker pass unchanged.
std::vector<std::string> withPath(std::vector<std::string> calls, const std::string& path)
{
    static const std::string placeholder = "<file>";
    for (std::string& call : calls)
        if (const auto at = call.find(placeholder); at != std::string::npos)
            call.replace(at, placeholder.size(), path);
    return calls;
}

class ReadInputFileTest : public testing::TestWithParam<SizeCase>
{
};

// The remainder's position follows from the whole blocks: 312345 bytes are 10 blocks and 12345
// more, read at 10 * 30000 + 1 = 300001. A file of exactly 30000 bytes still gets its second pass,
// with a read of 0 bytes at 30001.
TEST_P(ReadInputFileTest, ReadsWholeBlocksThenTheRemainder)
{
    const SizeCase& c = GetParam();
    testsupport::ScratchFolder scratch;
    const fs::path file = scratch.path() / "ilustracije.txt";
    // A missing file counts as 0 bytes here, so the comparisons below expect an empty text for it.
    const std::string bytes = testsupport::sampleBytes(c.size.value_or(0));
    if (c.size)
        scratch.write(file.filename(), bytes);

    runtime::NativeFileChannels native;
    testsupport::RecordingFileChannels files(native);
    testsupport::CallLog log;
    testsupport::FakeTextBox text1(log);

    const runtime::Text fullText = load::readInputFile(files, file.string(), text1);

    // The whole sequence is compared, so an extra read or a changed order fails even when the text
    // comes out right.
    EXPECT_EQ(files.calls, withPath(c.calls, file.string()));
    ASSERT_EQ(text1.texts.size(), 1u);
    EXPECT_TRUE(text1.texts[0].bytes() == bytes) << "the text is not the file's bytes";
    // The returned text and the one in the text box must share a buffer, so a large file is not
    // held twice.
    EXPECT_EQ(fullText.buffer(), text1.texts[0].buffer()) << "the text was copied";
    EXPECT_EQ(native.openChannelCount(), 0u);
    // In the missing case this reads the file that the load has created, which must be empty.
    EXPECT_EQ(testsupport::readWholeFile(file), bytes) << "the file was changed";
}

// The first pass reads whole blocks of 30000 bytes; the second opens the file
// again with the remainder's length as its record length and reads that.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadInputFileTest,
    testing::Values(
        SizeCase{"Missing",
                 std::nullopt,
                 {"open <file> #1 len 30000", "length #1", "closeAll", "open <file> #1 len 0",
                  "read #1 at 1 x 0", "closeAll"}},
        SizeCase{"Empty",
                 0,
                 {"open <file> #1 len 30000", "length #1", "closeAll", "open <file> #1 len 0",
                  "read #1 at 1 x 0", "closeAll"}},
        SizeCase{"OneByte",
                 1,
                 {"open <file> #1 len 30000", "length #1", "closeAll", "open <file> #1 len 1",
                  "read #1 at 1 x 1", "closeAll"}},
        SizeCase{"JustUnderABlock",
                 29999,
                 {"open <file> #1 len 30000", "length #1", "closeAll", "open <file> #1 len 29999",
                  "read #1 at 1 x 29999", "closeAll"}},
        SizeCase{"OneBlock",
                 30000,
                 {"open <file> #1 len 30000", "length #1", "read #1 at 1 x 30000", "closeAll",
                  "open <file> #1 len 0", "read #1 at 30001 x 0", "closeAll"}},
        SizeCase{"OneBlockAndOneByte",
                 30001,
                 {"open <file> #1 len 30000", "length #1", "read #1 at 1 x 30000", "closeAll",
                  "open <file> #1 len 1", "read #1 at 30001 x 1", "closeAll"}},
        SizeCase{"TwoBlocks",
                 60000,
                 {"open <file> #1 len 30000", "length #1", "read #1 at 1 x 30000",
                  "read #1 at 30001 x 30000", "closeAll", "open <file> #1 len 0",
                  "read #1 at 60001 x 0", "closeAll"}},
        SizeCase{"TwoBlocksAndOneByte",
                 60001,
                 {"open <file> #1 len 30000", "length #1", "read #1 at 1 x 30000",
                  "read #1 at 30001 x 30000", "closeAll", "open <file> #1 len 1",
                  "read #1 at 60001 x 1", "closeAll"}},
        SizeCase{
            "TenBlocksAndSome",
            10 * 30000 + 12345,
            {"open <file> #1 len 30000", "length #1", "read #1 at 1 x 30000",
             "read #1 at 30001 x 30000", "read #1 at 60001 x 30000", "read #1 at 90001 x 30000",
             "read #1 at 120001 x 30000", "read #1 at 150001 x 30000", "read #1 at 180001 x 30000",
             "read #1 at 210001 x 30000", "read #1 at 240001 x 30000", "read #1 at 270001 x 30000",
             "closeAll", "open <file> #1 len 12345", "read #1 at 300001 x 12345", "closeAll"}}),
    testsupport::CaseName());

// Opening creates the file when its folder exists, so a missing input ends as an empty text and
// not as a failure. A missing folder does fail, as LoadFailureTest checks.
TEST(ReadInputFileTest, MissingFileIsLeftCreatedEmpty)
{
    testsupport::ScratchFolder scratch;
    const fs::path file = scratch.path() / "ilustracije.txt";
    runtime::NativeFileChannels files;
    testsupport::CallLog log;
    testsupport::FakeTextBox text1(log);

    load::readInputFile(files, file.string(), text1);

    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    // The text box is set even when there is nothing to show, so an earlier text would not remain.
    EXPECT_EQ(log, testsupport::CallLog{"Text1.Text = 0 bytes"});
}

} // namespace
