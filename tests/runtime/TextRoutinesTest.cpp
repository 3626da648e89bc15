#include "runtime/TextRoutines.h"
#include "CrLfScan.h"
#include "runtime/Failure.h"
#include "runtime/GrowingText.h"
#include "testsupport/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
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

// Where the pieces between CR LF pairs start, the plain way.
std::vector<std::uint32_t> plainCrLfStarts(const std::string& bytes)
{
    std::vector<std::uint32_t> starts{0};
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
         at = bytes.find("\r\n", at + 2))
        starts.push_back(static_cast<std::uint32_t>(at + 2));
    return starts;
}

std::vector<std::uint32_t> startsOf(const runtime::PieceStarts& pieces)
{
    std::vector<std::uint32_t> starts;
    starts.reserve(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        starts.push_back(pieces[i]);
    return starts;
}

// `size` bytes of CRs, LFs and letters at random, from `seed`, which goes on.
std::string randomCrLfRuns(std::size_t size, std::uint32_t& seed)
{
    std::string bytes(size, 'a');
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = "\r\nab"[seed >> 30];
    }
    return bytes;
}

// Where each way of scanning that this machine has finds the pieces, and
// where pieceStarts() does; all of them must agree with the plain way.
void expectCrLfStarts(const std::string& bytes, const std::string& what)
{
    const std::vector<std::uint32_t> expected = plainCrLfStarts(bytes);
    const runtime::PieceStarts found = runtime::pieceStarts(bytes, runtime::crLf);
    ASSERT_EQ(startsOf(found), expected) << what;
    for (std::size_t i = 0; i < found.size(); ++i)
        ASSERT_EQ(found.firstByte(i), found[i] < bytes.size() ? bytes[found[i]] : '\0')
            << what << ", the first byte of piece " << i;
    for (const runtime::CrLfScan scan : runtime::crLfScans()) {
        runtime::PieceStarts starts;
        starts.append(0, '\0');
        runtime::appendCrLfStarts(bytes, starts, scan);
        ASSERT_EQ(startsOf(starts), expected) << what << ", scan " << static_cast<int>(scan);
        // In two parts, as a growing text scans its blocks: a pair may be cut.
        runtime::PieceStarts parts;
        parts.append(0, '\0');
        const std::size_t cut = bytes.size() / 3;
        runtime::appendCrLfStarts(bytes, 0, cut, parts, scan);
        runtime::appendCrLfStarts(bytes, cut, bytes.size(), parts, scan);
        ASSERT_EQ(startsOf(parts), expected)
            << what << ", scan " << static_cast<int>(scan) << " cut at " << cut;
    }
}

// The scan for CR LF looks at 64 bytes at a time: a pair may straddle two of
// them, and CRs and LFs may come alone, doubled or the wrong way round.
TEST(CrLfScanTest, FindsEveryPairWhereverItLies)
{
    for (std::size_t size = 0; size <= 200; ++size) {
        for (std::size_t at = 0; at + 1 < size; ++at) {
            for (const char* pair : {"\r\n", "\n\r", "\r\r", "\n\n"}) {
                std::string bytes(size, 'x');
                bytes[at] = pair[0];
                bytes[at + 1] = pair[1];
                ASSERT_NO_FATAL_FAILURE(expectCrLfStarts(
                    bytes, "a pair " + testing::PrintToString(std::string(pair)) + " at " +
                               std::to_string(at) + " of " + std::to_string(size)));
            }
        }
    }
    // Random runs of CRs, LFs and letters, long enough for many 64-byte steps.
    std::uint32_t seed = 2026;
    for (int round = 0; round < 200; ++round) {
        const std::string bytes = randomCrLfRuns(static_cast<std::size_t>(round) * 7, seed);
        ASSERT_NO_FATAL_FAILURE(expectCrLfStarts(bytes, testing::PrintToString(bytes)));
    }
}

// A text's CR LF pieces are found once and kept with its bytes; a piece of
// the text is cut on its own, from its own start.
TEST(CrLfScanTest, AWholeTextsPiecesAreKeptAndAPartsAreItsOwn)
{
    const runtime::Text text("ab\r\ncd\r\nef"s);
    const std::shared_ptr<const runtime::PieceStarts> pieces = runtime::crLfPieces(text);
    EXPECT_EQ(runtime::crLfPieces(text), pieces) << "the text was scanned twice";
    EXPECT_EQ(startsOf(*pieces), (std::vector<std::uint32_t>{0, 4, 8}));

    const runtime::Text part(text.buffer(), 3, 7); // "\ncd\r\nef"
    EXPECT_EQ(startsOf(*runtime::crLfPieces(part)), (std::vector<std::uint32_t>{0, 5}));
    const runtime::TextArray partPieces = runtime::split(part, runtime::crLf);
    ASSERT_EQ(partPieces.size(), 2u);
    EXPECT_EQ(partPieces.bytesAt(0), "\ncd");
    EXPECT_EQ(partPieces.bytesAt(1), "ef");
}

// Starts are kept in room made ready for as many as were expected: with none
// expected, too few, a million (room from the system, mostly untouched) or
// more than the system has room for (refused, so they grow as they come),
// appending more moves them to larger room, and none may be lost.
TEST(PieceStartsTest, KeepsEveryStartWhateverRoomWasReady)
{
    for (const std::size_t expected :
         {std::size_t{0}, std::size_t{3}, std::size_t{1} << 20, std::size_t{1} << 46}) {
        runtime::PieceStarts starts =
            expected == 0 ? runtime::PieceStarts() : runtime::PieceStarts(expected);
        constexpr std::uint32_t count = 5000;
        for (std::uint32_t i = 0; i < count; ++i)
            starts.append(3 * i, static_cast<char>('a' + i % 26));
        // Moved, as the scan hands its starts on.
        const runtime::PieceStarts moved = std::move(starts);
        ASSERT_EQ(moved.size(), count) << "with room for " << expected;
        for (std::uint32_t i = 0; i < count; ++i) {
            ASSERT_EQ(moved[i], 3 * i) << "start " << i << ", room for " << expected;
            ASSERT_EQ(moved.firstByte(i), static_cast<char>('a' + i % 26)) << "start " << i;
        }
        EXPECT_EQ(moved.pieceAt(3 * 4000 + 1), 4000u);
    }
}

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

// Bytes read into a growing text's room are appended where they lie; other
// bytes are copied, even bytes of the text itself, and past the room the
// text moves. Whatever the steps, the text is what a plain string would be.
TEST(GrowingTextTest, HoldsWhatWasAppended)
{
    // Three MiB and some: room from the system, in huge pages where there are any.
    for (const std::size_t capacity : {std::size_t{0}, std::size_t{10}, std::size_t{3} << 20}) {
        runtime::GrowingText text(capacity);
        std::string expected;
        const auto fill = [&](std::size_t length, char byte) {
            const std::span<char> room = text.room(length);
            std::fill(room.begin(), room.end(), byte);
            text.append(std::string_view(room.data(), room.size()));
            expected.append(length, byte);
            EXPECT_EQ(text.bytes().data() + text.size() - length, room.data())
                << "the room's bytes were copied";
        };
        fill(capacity / 2, 'a');
        text.append("bc");
        expected += "bc";
        // A piece of the text itself, before the room runs out and after.
        text.append(text.bytes().substr(1, 3));
        expected += expected.substr(1, 3);
        fill(capacity, 'd');
        text.append(text.bytes());
        expected += expected;
        EXPECT_EQ(text.bytes(), expected) << "with room for " << capacity;

        const char* const where = text.bytes().data();
        const runtime::Text finished = text.finish();
        EXPECT_EQ(finished.bytes(), expected);
        EXPECT_EQ(finished.bytes().data(), where) << "finishing copied the text";
        EXPECT_EQ(text.size(), 0u);
    }
}

// A growing text looks for CR LF in each block as it comes: a pair may be
// cut between two blocks, an LF may end a block before the byte after it
// has come, and blocks may be read into the room or copied, with room for
// all or too little. Whatever the steps, the finished text keeps the pieces
// a scan of all of it finds, and is not scanned again.
TEST(GrowingTextTest, FindsItsPiecesAsItGrows)
{
    std::uint32_t seed = 14;
    for (int round = 0; round < 60; ++round) {
        const std::string bytes = randomCrLfRuns(static_cast<std::size_t>(round) * 23, seed);
        for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{63},
                                        std::size_t{64}, std::size_t{65}, std::size_t{200}}) {
            runtime::GrowingText text(round % 2 == 0 ? bytes.size() : bytes.size() / 3);
            for (std::size_t at = 0; at < bytes.size(); at += block) {
                const std::string_view next = std::string_view(bytes).substr(at, block);
                if ((at / block) % 3 == 0) {
                    text.append(next);
                    continue;
                }
                const std::span<char> room = text.room(next.size());
                std::copy(next.begin(), next.end(), room.begin());
                text.append(std::string_view(room.data(), room.size()));
            }
            const runtime::Text finished = text.finish();
            const std::string what =
                testing::PrintToString(bytes) + " in blocks of " + std::to_string(block);
            ASSERT_EQ(finished.bytes(), bytes) << what;
            if (bytes.empty())
                continue;
            const std::shared_ptr<const runtime::PieceStarts> pieces =
                runtime::crLfPieces(finished);
            ASSERT_EQ(pieces, finished.buffer().crLfPieces()) << what << ": scanned again";
            ASSERT_EQ(startsOf(*pieces), plainCrLfStarts(bytes)) << what;
            for (std::size_t i = 0; i < pieces->size(); ++i)
                ASSERT_EQ(pieces->firstByte(i),
                          (*pieces)[i] < bytes.size() ? bytes[(*pieces)[i]] : '\0')
                    << what << ", the first byte of piece " << i;
        }
    }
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
