#pragma once

#include "GlyphMeasures.h"

#include <QFont>
#include <QRawFont>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace runtime::qt {

// What Qt's layout gives the characters of plain text in one font: each
// one's advance where it stands, in 1/64 px, and its glyph's overhang past
// the advance. A glyph's advance depends only on the glyph after it
// (kerning), so each pair of characters is shaped once, and a word's
// advances are those of its pairs, kept for the next time the word comes; a
// word where two characters make one glyph (a ligature) is shaped whole, and
// so is every word in a font where some word shaped whole to check it came
// out otherwise.
class WordAdvances
{
public:
    void setFont(const QFont& font);

    // Writes the advances and overhangs of text[0, length), a part of one of
    // the layout's items that text[length] follows there when `followed`; a
    // ligature's advance is its first character's, the others'
    // Advance::inCluster. False when the layout would not draw it in glyphs
    // of the font itself, a character's own or a ligature of a few, without
    // going back.
    bool measure(const char16_t* text, qsizetype length, bool followed, Advance* advances,
                 Overhang* overhangs);
    // The overhang of the glyph of `c`, or Overhang::notKnown when the font
    // itself has none.
    Overhang overhang(char16_t c);
    // The least right bearing of the font, as the layout takes it, made positive.
    std::int64_t leastBearing() const { return m_leastBearing; }
    // Whether every word put together from pairs and checked came out as
    // shaped whole. Where one did not, a glyph's advance depends on more than
    // the next glyph (in some fonts from Qt 6.8 on, on where the glyph stands
    // in its item, as the layout rounds positions), and no word measured
    // apart is sure to be as wide as in its line.
    bool pairsAgree() const { return m_pairsAgree; }

private:
    struct Glyph
    {
        quint32 index = 0;
        std::int64_t overhang = -1;
    };
    struct Measured
    {
        std::size_t offset = 0; // into m_values, two values a character
        bool drawn = false;
    };
    struct Hash
    {
        // The name the standard containers look for, to find by a view.
        using is_transparent = void; // NOLINT(readability-identifier-naming)
        std::size_t operator()(std::u16string_view text) const noexcept
        {
            return std::hash<std::u16string_view>()(text);
        }
    };
    using Words = std::unordered_map<std::u16string, Measured, Hash, std::equal_to<>>;

    const Glyph& glyph(char16_t c);
    std::int64_t ligatureOverhang(std::u16string_view characters, quint32 index);
    Measured shape(std::u16string_view text, qsizetype length);
    // A word's advances put together from those of each character followed
    // by the next, each pair shaped once; nothing where two make a ligature.
    Measured fromPairs(std::u16string_view text, qsizetype length);
    // Counts one more word put together from pairs; whether it is one of
    // those also shaped whole, to check the pairs.
    bool composedOneMoreIsChecked();

    QFont m_font;
    QRawFont m_rawFont;
    std::int64_t m_leastBearing = 0;
    std::unordered_map<char16_t, Glyph> m_glyphs;
    std::unordered_map<quint32, std::int64_t> m_ligatures; // by glyph index
    // By the word with the character after it, and by the word alone.
    Words m_followed;
    Words m_alone;
    std::vector<std::int64_t> m_values;
    // Whether the words put together from pairs came out as shaped whole.
    bool m_pairsAgree = true;
    qsizetype m_composed = 0;
};

} // namespace runtime::qt
