/*
 * Feeds byte strings to displayText() and compares the UTF-16 text it returns with the expected
 * one. Each row of the table states one rule and the one test body runs them all: CR LF becomes a
 * single newline, while a lone CR, a lone LF or a NUL turns into a visible symbol.
 */
#include "runtime/DisplayText.h"
#include "testsupport/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using namespace std::string_literals;

namespace {

struct DisplayCase
{
    const char* name;
    std::string bytes;
    std::u16string shown;
};

// Names the case in test output, which would otherwise show its raw bytes.
void PrintTo(const DisplayCase& c, std::ostream* out)
{
    *out << c.name;
}

class DisplayTextTest : public testing::TestWithParam<DisplayCase>
{
};

TEST_P(DisplayTextTest, ShowsEveryByte)
{
    EXPECT_EQ(runtime::displayText(GetParam().bytes), GetParam().shown);
}

// In "a\r\r\nb" the first CR has no LF behind it and shows as U+240D; the second forms the break.
// The NUL case needs the s suffix, or its text would end at "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayTextTest,
    testing::Values(DisplayCase{"Empty", "", u""},
                    DisplayCase{"CrLfIsOneLineBreak", "a\r\nb", u"a\nb"},
                    DisplayCase{"TrailingCrLf", "a\r\n", u"a\n"},
                    DisplayCase{"LoneCrIsVisible", "a\rb", u"a\u240Db"},
                    DisplayCase{"LoneLfIsVisible", "a\nb", u"a\u240Ab"},
                    DisplayCase{"LfCrIsTwoSymbols", "\n\r", u"\u240A\u240D"},
                    DisplayCase{"CrBeforeCrLf", "a\r\r\nb", u"a\u240D\nb"},
                    DisplayCase{"CrAtTheEnd", "a\r", u"a\u240D"},
                    DisplayCase{"NulIsVisibleAndDoesNotCutTheText", "a\0b"s, u"a\u2400b"},
                    DisplayCase{"TabStaysATab", "a\tb", u"a\tb"},
                    DisplayCase{"Windows1250Letters", "\x8A\x9A\x8E\x9E\xC8\xE8\xC6\xE6\xD0\xF0",
                                u"ŠšŽžČčĆćĐđ"},
                    DisplayCase{"MarkupStaysCharacters", "<b>x</b>&amp;", u"<b>x</b>&amp;"}),
    testsupport::CaseName());

} // namespace
