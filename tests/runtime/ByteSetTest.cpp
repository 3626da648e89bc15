#include "runtime/ByteSet.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>

using runtime::ByteSet;

namespace {

ByteSet setOf(std::string_view bytes)
{
    ByteSet set;
    for (const char byte : bytes)
        set.insert(static_cast<unsigned char>(byte));
    return set;
}

// Runs of `in` bytes of every length up to a few hundred, broken by one byte
// that is not: the fast ways find each end where a byte at a time does,
// across the 32-byte steps and at the text's ends.
TEST(ByteSetTest, RunsEndWhereAByteAtATimeFindsThem)
{
    // Bytes from both halves, as Windows-1250 letters and spaces are.
    const ByteSet set = setOf("ab\x9a\xe8\xff\x80_");
    const std::string in = "ab\x9a\xe8\xff\x80_";
    const std::string out = " .\xa0\x7f\x01";
    std::mt19937 random(7);
    for (std::size_t length = 0; length < 300; ++length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += in[random() % in.size()];
        const char stop = out[random() % out.size()];
        const std::string padded =
            std::string(random() % 40, stop) + text + stop + std::string(random() % 40, 'a');
        const std::size_t start = padded.find_first_not_of(stop);
        const std::size_t end = padded.find(stop, start == std::string::npos ? 0 : start);
        for (std::size_t from = 0; from <= padded.size(); from += 1 + random() % 7) {
            ASSERT_EQ(set.endOfRun(padded, from), set.endOfRunByBytes(padded, from))
                << "length " << length << " from " << from;
            ASSERT_EQ(set.startOfRun(padded, from), set.startOfRunByBytes(padded, from))
                << "length " << length << " to " << from;
        }
        if (length > 0 && start != std::string::npos) {
            EXPECT_EQ(set.endOfRun(padded, start), end);
            EXPECT_EQ(set.startOfRun(padded, end), start);
        }
    }
}

TEST(ByteSetTest, EveryByteValueIsItsOwn)
{
    for (unsigned value = 0; value < 256; ++value) {
        ByteSet set;
        set.insert(static_cast<unsigned char>(value));
        std::string text(100, static_cast<char>(value));
        text[70] = static_cast<char>(value ^ 1);
        EXPECT_EQ(set.endOfRun(text, 0), 70u) << value;
        EXPECT_EQ(set.startOfRun(text, 100), 71u) << value;
        EXPECT_EQ(set.startOfRun(text, 70), 0u) << value;
        EXPECT_EQ(set.endOfRun(text, 71), 100u) << value;
    }
}

} // namespace
