#include "runtime/TextRoutines.h"
#include "runtime/Failure.h"
#include "testsupport/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct SplitCase
{
    const char* name;
    std::string text;
    std::string separator;
    std::vector<std::string> pieces;
};

// Names the case in test output, which would otherwise show its raw bytes.
void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.name;
}

class SplitTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTest, GivesThePiecesBetweenSeparators)
{
    const SplitCase& c = GetParam();
    const runtime::Text text(c.text);
    const runtime::TextArray pieces = runtime::split(text, c.separator);

    std::vector<std::string> got;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        got.emplace_back(pieces.bytesAt(i));
        EXPECT_EQ(pieces[i].bytes(), pieces.bytesAt(i));
        EXPECT_EQ(pieces[i].buffer(), text.buffer()) << "piece " << i << " was copied";
    }
    EXPECT_EQ(got, c.pieces);
    EXPECT_EQ(runtime::upperBound(pieces), static_cast<int>(c.pieces.size()) - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    testing::Values(SplitCase{"EmptyTextGivesNoPieces", "", "\r\n", {}},
                    SplitCase{"OnlyTheSeparatorGivesTwoEmptyPieces", "\r\n", "\r\n", {"", ""}},
                    SplitCase{"OccurrencesDoNotOverlap", "aaaaa", "aa", {"", "", "a"}},
                    SplitCase{"SeparatorAtBothEnds", "|a|", "|", {"", "a", ""}},
                    SplitCase{"SeparatorLongerThanText", "a", "abc", {"a"}},
                    SplitCase{"ComparisonIsExact", "aXbxc", "x", {"aXb", "c"}},
                    SplitCase{"NulIsAnOrdinaryByte", "a\0b\0c"s, "\0"s, {"a", "b", "c"}},
                    SplitCase{"EmptySeparatorCutsNothing", "abc", "", {"abc"}}),
    testsupport::CaseName());

TEST(TextArrayTest, IndexPastTheEndFails)
{
    const runtime::TextArray pieces = runtime::split(runtime::Text("a,b"s), ",");
    EXPECT_THROW(pieces[2], runtime::Failure);
    EXPECT_THROW(runtime::TextArray()[0], runtime::Failure);
}

TEST(UpperBoundTest, EmptyArrayIsMinusOne)
{
    EXPECT_EQ(runtime::upperBound(runtime::TextArray()), -1);
}

TEST(AppendTest, FirstTextThenSecond)
{
    EXPECT_EQ(runtime::append("Ukupno reci:", "-1"), "Ukupno reci:-1");
    EXPECT_EQ(runtime::append("", ""), "");
    EXPECT_EQ(runtime::append("a\0"s, "\0b"s), "a\0\0b"s);
}

struct DecimalCase
{
    std::int32_t value;
    const char* text;
};

// Names the case in test output, which would otherwise show its raw bytes.
void PrintTo(const DecimalCase& c, std::ostream* out)
{
    *out << c.value;
}

class DecimalTextTest : public testing::TestWithParam<DecimalCase>
{
};

TEST_P(DecimalTextTest, DigitsWithHyphenForNegatives)
{
    EXPECT_EQ(runtime::decimalText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, DecimalTextTest,
                         testing::Values(DecimalCase{0, "0"}, DecimalCase{7, "7"},
                                         DecimalCase{-1, "-1"}, DecimalCase{1000, "1000"},
                                         DecimalCase{INT32_MAX, "2147483647"},
                                         DecimalCase{INT32_MIN, "-2147483648"}));

} // namespace
