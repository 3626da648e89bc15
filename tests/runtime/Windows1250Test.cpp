/*
 * Checks the conversion between Windows-1250 bytes and UTF-16 characters in both directions. Known
 * letters pin single entries, the round trip over all 256 byte values shows that no two share a
 * character, and a character with no byte must turn into a question mark. Where iconv.h exists,
 * the decoding is also compared byte by byte with iconv's, so the expected values there do not
 * come from the code under test.
 */
#include "runtime/Windows1250.h"

#include <gtest/gtest.h>

#include <set>

// The C library's decoder, where it has one (not on Windows).
#if __has_include(<iconv.h>)
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#define ILUSTRACIJE_HAS_ICONV 1
#endif

namespace {

TEST(Windows1250Test, SerbianAndCentralEuropeanLetters)
{
    const std::pair<unsigned char, char16_t> letters[] = {
        {0x8A, u'Š'}, {0x9A, u'š'},  {0x8E, u'Ž'},      {0x9E, u'ž'}, {0xC8, u'Č'}, {0xE8, u'č'},
        {0xC6, u'Ć'}, {0xE6, u'ć'},  {0xD0, u'Đ'},      {0xF0, u'đ'}, {0x9C, u'ś'}, {0x80, u'€'},
        {0x41, u'A'}, {0x00, u'\0'}, {0xA0, u'\u00A0'}, {0xFF, u'˙'}};
    for (const auto& [byte, letter] : letters)
        EXPECT_EQ(runtime::windows1250ToUnicode(byte), letter) << "byte " << int(byte);
}

TEST(Windows1250Test, UnassignedBytesAreTheirC1Controls)
{
    for (const int code : {0x81, 0x83, 0x88, 0x90, 0x98}) {
        const auto byte = static_cast<unsigned char>(code);
        EXPECT_EQ(runtime::windows1250ToUnicode(byte), char16_t(code)) << "byte " << code;
    }
}

TEST(Windows1250Test, EveryByteRoundTrips)
{
    std::set<char16_t> seen;
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t character = runtime::windows1250ToUnicode(static_cast<unsigned char>(byte));
        seen.insert(character);
        // One character in must give exactly one byte back, zero included: both strings are built
        // with a length of 1, so a NUL does not end them.
        EXPECT_EQ(runtime::unicodeToWindows1250(std::u16string(1, character)),
                  std::string(1, static_cast<char>(byte)))
            << "byte " << byte;
    }
    // Fewer than 256 distinct characters would mean that two bytes decode alike.
    EXPECT_EQ(seen.size(), 256u);
}

#ifdef ILUSTRACIJE_HAS_ICONV
// The whole code page against the C library's own table of it: every byte it
// assigns stands for the same character in ours, and the ones it refuses are
// the five that ours gives their C1 controls.
TEST(Windows1250Test, EveryByteAsTheSystemDecodesIt)
{
    const iconv_t decoder = iconv_open("UTF-16LE", "CP1250");
    // iconv_open reports failure as the value -1 cast to its handle type, not as null.
    if (reinterpret_cast<std::intptr_t>(decoder) == -1)
        GTEST_SKIP() << "the C library has no CP1250";
    std::set<int> refused;
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        char out[4] = {};
        char* inAt = &in;
        char* outAt = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        // All-null arguments put the decoder back in its initial state, so a byte it refused
        // cannot affect the next one.
        iconv(decoder, nullptr, nullptr, nullptr, nullptr);
        if (iconv(decoder, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
            EXPECT_EQ(errno, EILSEQ) << "byte " << byte;
            refused.insert(byte);
            continue;
        }
        ASSERT_EQ(sizeof out - outLeft, 2u) << "byte " << byte;
        // UTF-16LE puts the low byte first: 0x8A comes out as 0x60 0x01, which joins to 0x0160,
        // the letter Š. Without the casts to unsigned char, a byte from 0x80 up could be
        // sign-extended and spoil the high half.
        const auto expected = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                    static_cast<unsigned char>(out[1]) << 8);
        EXPECT_EQ(runtime::windows1250ToUnicode(static_cast<unsigned char>(byte)), expected)
            << "byte " << byte;
    }
    iconv_close(decoder);
    EXPECT_EQ(refused, (std::set<int>{0x81, 0x83, 0x88, 0x90, 0x98}));
}
#endif

TEST(Windows1250Test, CharacterOutsideTheCodePageBecomesQuestionMark)
{
    EXPECT_EQ(runtime::unicodeToWindows1250(u"a\u4E00ä"), "a?\xE4");
}

} // namespace
