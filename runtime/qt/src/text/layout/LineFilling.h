#pragma once

#include "GlyphMeasures.h"

#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

namespace runtime::qt {

// Qt's layout fills a line by one rule: it takes the next word (or, for a
// word wider than the line, the next character) while the widths so far, in
// 1/64 px, and the overhang of the last glyph past its advance still fit.
// This is that rule, as the Qt versions read and compared apply it, for
// text whose advances are known already: text of one font, its glyphs each
// a character's or a ligature's, with spaces and no-break spaces, breaking
// where a space ends or a break is allowed, without tabs, soft hyphens or
// objects. It says when it would need more than it was given,
// so that every line it finds is the line Qt's layout finds.
class LineFilling
{
public:
    // Qt 6.5 changed which glyph a line's overhang is taken from when it
    // ends before spaces, and where spaces wider than the line stop it
    // (QTextLine::layout_helper); 6.8 to 6.11 fill lines as 6.8 does. The
    // versions between, and any later one, were not read.
    enum class Rule { qt64, qt68, notRead };
    // The rule of the Qt the program runs on.
    static Rule ruleOfThisQt();

    struct Text
    {
        // From a line's start: text[0] starts the first line. Characters
        // below `known` may be read; the paragraph ends there or goes on.
        const char16_t* text = nullptr;
        qsizetype known = 0;
        bool endsParagraph = false;
        // Per character below `known`: its advance and its glyph's overhang,
        // and whether a line may break before it.
        const Advance* advances = nullptr;
        const Overhang* overhangs = nullptr;
        const std::uint8_t* breakBefore = nullptr;
        // What is before text[0]: nothing, or a character and its glyph's overhang.
        bool atParagraphStart = true;
        char16_t before = 0;
        Overhang beforeOverhang = overhangOf(0);
        // Where the layout's items after the first start, rising; and for
        // each, the overhang of the glyph the layout takes as the one before
        // that start: it looks the glyph up in the new item at the old one's
        // last index.
        std::vector<qsizetype> itemStarts;
        std::vector<Overhang> overhangBeforeItem;
        // The font's least right bearing as the layout takes it, made positive.
        std::int64_t leastBearing = 0;
        std::int64_t width = 0; // the line's, in 1/64 px
        Rule rule = Rule::qt68; // not notRead
    };

    // Where the lines from text[0] start, the first at 0, until one starts
    // at `until` or past it (that one included) or the paragraph ends (its
    // end not included, and `toEnd` then set); as far as what is known
    // reaches.
    static std::vector<qsizetype> lineStarts(const Text& text, qsizetype until,
                                             bool* toEnd = nullptr);
    // How long the line from `from` is, its trailing spaces included;
    // nothing when more than is known would be needed.
    static std::optional<qsizetype> lineLength(const Text& text, qsizetype from);
};

} // namespace runtime::qt
