#include "runtime/Windows1250.h"

#include <gtest/gtest.h>

#include <set>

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
        EXPECT_EQ(runtime::unicodeToWindows1250(std::u16string(1, character)),
                  std::string(1, static_cast<char>(byte)))
            << "byte " << byte;
    }
    EXPECT_EQ(seen.size(), 256u);
}

TEST(Windows1250Test, CharacterOutsideTheCodePageBecomesQuestionMark)
{
    EXPECT_EQ(runtime::unicodeToWindows1250(u"a\u4E00ä"), "a?\xE4");
}

} // namespace
