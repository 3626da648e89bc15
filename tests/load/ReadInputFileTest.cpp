#include "load/Form1Load.h"
#include "runtime/NativeFileChannels.h"
#include "testsupport/FakeControls.h"
#include "testsupport/RecordingFileChannels.h"
#include "testsupport/ScratchFolder.h"
#include "testsupport/CaseName.h"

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
    std::optional<std::size_t> size; // none: no file at the path
    std::vector<std::string> reads;  // "<position> x <length>", in order
};

// Names the case in test output, which would otherwise show its raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReadInputFileTest : public testing::TestWithParam<SizeCase>
{
};

TEST_P(ReadInputFileTest, ReadsWholeBlocksThenTheRemainder)
{
    const SizeCase& c = GetParam();
    testsupport::ScratchFolder scratch;
    const fs::path file = scratch.path() / "ilustracije.txt";
    const std::string bytes = testsupport::sampleBytes(c.size.value_or(0));
    if (c.size)
        scratch.write(file.filename(), bytes);

    runtime::NativeFileChannels native;
    testsupport::RecordingFileChannels files(native);
    testsupport::CallLog log;
    testsupport::FakeTextBox text1(log);

    const runtime::Text fullText = load::readInputFile(files, file.string(), text1);

    const std::string r = std::to_string(bytes.size() % 30000);
    std::vector<std::string> expected = {"open " + file.string() + " #1 len 30000", "length #1"};
    for (std::size_t i = 0; i + 1 < c.reads.size(); ++i)
        expected.push_back("read #1 at " + c.reads[i]);
    expected.push_back("closeAll");
    expected.push_back("open " + file.string() + " #1 len " + r);
    expected.push_back("read #1 at " + c.reads.back());
    expected.push_back("closeAll");
    EXPECT_EQ(files.calls, expected);

    ASSERT_EQ(text1.texts.size(), 1u);
    EXPECT_TRUE(text1.texts[0].bytes() == bytes) << "the text is not the file's bytes";
    EXPECT_EQ(fullText.buffer(), text1.texts[0].buffer()) << "the text was copied";
    EXPECT_EQ(native.openChannelCount(), 0u);
    EXPECT_EQ(testsupport::readWholeFile(file), bytes) << "the file was changed";
}

// The last read of each row is the remainder pass.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadInputFileTest,
    testing::Values(
        SizeCase{"Missing", std::nullopt, {"1 x 0"}}, SizeCase{"Empty", 0, {"1 x 0"}},
        SizeCase{"OneByte", 1, {"1 x 1"}}, SizeCase{"JustUnderABlock", 29999, {"1 x 29999"}},
        SizeCase{"OneBlock", 30000, {"1 x 30000", "30001 x 0"}},
        SizeCase{"OneBlockAndOneByte", 30001, {"1 x 30000", "30001 x 1"}},
        SizeCase{"TwoBlocks", 60000, {"1 x 30000", "30001 x 30000", "60001 x 0"}},
        SizeCase{"TwoBlocksAndOneByte", 60001, {"1 x 30000", "30001 x 30000", "60001 x 1"}},
        SizeCase{"ManyBlocks",
                 10 * 30000 + 12345,
                 {"1 x 30000", "30001 x 30000", "60001 x 30000", "90001 x 30000", "120001 x 30000",
                  "150001 x 30000", "180001 x 30000", "210001 x 30000", "240001 x 30000",
                  "270001 x 30000", "300001 x 12345"}}),
    testsupport::CaseName());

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
    EXPECT_EQ(log, testsupport::CallLog{"Text1.Text = 0 bytes"});
}

} // namespace
