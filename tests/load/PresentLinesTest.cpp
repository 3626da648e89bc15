/*
 * Checks how a text becomes list items and a count. The text is split at CR LF, the pieces go to
 * the list in order, and the upper bound of the pieces, one less than their number, is added to
 * the label's caption. Most tests call presentLines directly on a text in memory; the last one
 * goes through the whole load, to show that a separator cut in two by the block reads still
 * counts.
 */
#include "load/Form1Load.h"
#include "runtime/NativeFileChannels.h"
#include "testsupport/CaseName.h"
#include "testsupport/FakeControls.h"
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

using namespace std::string_literals;
using testsupport::CallLog;

namespace {

struct LinesCase
{
    const char* name;
    std::string text;
    std::vector<std::string> items;
    // The whole caption, with the label's earlier text in front of the number.
    std::string caption;
};

// Names the case in test output, which would otherwise show its raw bytes.
void PrintTo(const LinesCase& c, std::ostream* out)
{
    *out << c.name;
}

class PresentLinesTest : public testing::TestWithParam<LinesCase>
{
};

TEST_P(PresentLinesTest, ListsEveryPieceAndCountsTheUpperBound)
{
    const LinesCase& c = GetParam();
    CallLog log;
    testsupport::FakeListBox list1(log);
    testsupport::FakeLabel label1(log, "Ukupno reci:");
    runtime::TextArray lines;
    const runtime::Text text(c.text);

    load::presentLines(text, list1, label1, lines);

    // The full log is compared, so an extra call, a missing one or a caption set before the last
    // item fails.
    CallLog expected;
    for (const std::string& item : c.items)
        expected.push_back("List1.AddItem " + item);
    expected.push_back("Label1.Caption = " + c.caption);
    EXPECT_EQ(log, expected);
    EXPECT_EQ(label1.caption(), c.caption);

    // An ASSERT, because the loop indexes the expected items by this size.
    ASSERT_EQ(lines.size(), c.items.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines.bytesAt(i), c.items[i]);
        EXPECT_EQ(list1.items[i].buffer(), text.buffer()) << "item " << i << " was copied";
    }
}

// An empty text gives no piece, hence -1, while a text ending in CR LF gives an empty last one.
// The NUL case needs the s suffix, since a plain literal would be cut at its first NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, PresentLinesTest,
    testing::Values(
        LinesCase{"TrailingCrLfGivesALastEmptyItem", "a\r\nb\r\n", {"a", "b", ""}, "Ukupno reci:2"},
        LinesCase{"NoCrLfIsOneItem", "one line", {"one line"}, "Ukupno reci:0"},
        LinesCase{"EmptyTextGivesNoItem", "", {}, "Ukupno reci:-1"},
        LinesCase{"AdjacentPairsGiveAnEmptyItem", "a\r\n\r\nb", {"a", "", "b"}, "Ukupno reci:2"},
        LinesCase{"LoneCrAndLfStayInTheirPiece", "a\rb\nc\r\nd", {"a\rb\nc", "d"}, "Ukupno reci:1"},
        LinesCase{"CrBeforeCrLfEndsThePiece", "a\r\r\nb", {"a\r", "b"}, "Ukupno reci:1"},
        LinesCase{"LfCrIsNoSeparator", "a\n\rb", {"a\n\rb"}, "Ukupno reci:0"},
        LinesCase{"NulStays", "a\0b\r\n\0"s, {"a\0b"s, "\0"s}, "Ukupno reci:1"},
        LinesCase{"ItemsInTextOrder", "3\r\n1\r\n2", {"3", "1", "2"}, "Ukupno reci:2"}),
    testsupport::CaseName());

// Starts from a different caption, so a fixed text in the load would not pass. Two pieces add the
// number 1.
TEST(PresentLinesTest, CaptionIsExtendedNotReplaced)
{
    CallLog log;
    testsupport::FakeListBox list1(log);
    testsupport::FakeLabel label1(log, "Lines so far: ");
    runtime::TextArray lines;
    load::presentLines(runtime::Text("a\r\nb"s), list1, label1, lines);
    EXPECT_EQ(log.back(), "Label1.Caption = Lines so far: 1");
}

TEST(LoadForm1Test, CrLfAcrossTheBlockBoundaryStillSeparates)
{
    testsupport::ScratchFolder scratch;
    // One block and a remainder of 4 bytes: the LF and three x.
    std::string bytes(30001 + 3, 'x');
    bytes[29999] = '\r'; // byte 30000, the last of the first block
    bytes[30000] = '\n'; // byte 30001, the remainder's first
    const std::string path = scratch.write("ilustracije.txt", bytes).string();

    CallLog log;
    testsupport::FakeTextBox text1(log);
    testsupport::FakeListBox list1(log);
    testsupport::FakeLabel label1(log, "Ukupno reci:");
    runtime::TextArray lines;
    runtime::NativeFileChannels files;
    load::loadForm1(files, path, {text1, list1, label1, lines});

    ASSERT_EQ(list1.items.size(), 2u);
    // Of the 30004 bytes, 29999 come before the pair and 2 are the pair, which leaves 3 for the
    // second item.
    EXPECT_EQ(list1.items[0].bytes(), std::string(29999, 'x'));
    EXPECT_EQ(list1.items[1].bytes(), "xxx");
    EXPECT_EQ(log.back(), "Label1.Caption = Ukupno reci:1");
    // The text box is filled before the first item is added.
    EXPECT_EQ(log.front(), "Text1.Text = 30004 bytes");
}

} // namespace
