#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace runtime::qt {

// Looks at UTF-16 text eight code units at a time where the processor can
// (SSE2, which every x86-64 has), and one at a time elsewhere: a pasted text
// of millions of characters is looked at about as fast as it is read.
namespace utf16 {

// A range of code units, from `first` to `last`.
struct UnitRange
{
    char16_t first;
    char16_t last;
};

// Code units that are all letters or other characters of words (no white
// space, no ASCII punctuation) in every Unicode version Qt 6 has used. The
// table of kinds that typed text is noted by checks this against the Qt
// that runs, and does without it on any difference.
inline constexpr UnitRange wordUnits[] = {
    {u'0', u'9'}, {u'A', u'Z'}, {u'a', u'z'}, {0x00c0, 0x167f}, {0x3001, 0xffff}};
// The ASCII letters are one range once the bit that tells a capital from a
// small letter is set.
inline constexpr char16_t smallLetterBit = 0x20;

#if defined(__SSE2__)
// Lanes of `units` that lie between `first` and `last`.
inline __m128i within(__m128i units, char16_t first, char16_t last)
{
    const __m128i offset = _mm_sub_epi16(units, _mm_set1_epi16(short(first)));
    const __m128i past = _mm_subs_epu16(offset, _mm_set1_epi16(short(last - first)));
    return _mm_cmpeq_epi16(past, _mm_setzero_si128());
}

inline __m128i load(const char16_t* units)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
}
#endif

inline bool breaksParagraph(char16_t c)
{
    return c == u'\n' || c == u'\r' || (c & 0xfffe) == 0x2028;
}

// Where the first code unit that breaks a paragraph (LF, CR, U+2028,
// U+2029) lies from `from` on, before `count`; `count` when none does.
inline std::size_t nextBreak(const char16_t* units, std::size_t from, std::size_t count)
{
#if defined(__SSE2__)
    for (; from + 8 <= count; from += 8) {
        const __m128i eight = load(units + from);
        const __m128i breaks =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(eight, _mm_set1_epi16('\n')),
                                      _mm_cmpeq_epi16(eight, _mm_set1_epi16('\r'))),
                         _mm_cmpeq_epi16(_mm_and_si128(eight, _mm_set1_epi16(short(0xfffe))),
                                         _mm_set1_epi16(0x2028)));
        if (_mm_movemask_epi8(breaks) != 0)
            break;
    }
#endif
    while (from < count && !breaksParagraph(units[from]))
        ++from;
    return from;
}

inline bool isWordUnit(char16_t c)
{
    for (const UnitRange& range : wordUnits)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

// How many of the `count` code units from `units` on, from the first, are
// all in wordUnits, eight at a time: the rest may stop sooner.
inline std::size_t wordUnitsAhead(const char16_t* units, std::size_t count)
{
    std::size_t done = 0;
#if defined(__SSE2__)
    // The ranges of wordUnits, the ASCII letters as one.
    const auto inWords = [](__m128i eight) {
        const __m128i letter =
            within(_mm_or_si128(eight, _mm_set1_epi16(smallLetterBit)), u'a', u'z');
        return _mm_or_si128(
            _mm_or_si128(letter, within(eight, u'0', u'9')),
            _mm_or_si128(within(eight, 0x00c0, 0x167f), within(eight, 0x3001, 0xffff)));
    };
    for (; done + 16 <= count; done += 16) {
        const __m128i in =
            _mm_and_si128(inWords(load(units + done)), inWords(load(units + done + 8)));
        if (_mm_movemask_epi8(in) != 0xffff)
            break;
    }
#endif
    while (done < count && isWordUnit(units[done]))
        ++done;
    return done;
}

} // namespace utf16

} // namespace runtime::qt
