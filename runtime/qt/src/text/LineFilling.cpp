#include "LineFilling.h"

#include "QtRunning.h"

#include <algorithm>
#include <limits>

namespace runtime::qt {

namespace {

// The layout's mark for a bearing not worked out yet: a bearing it keeps is
// never positive.
constexpr std::int64_t notCalculated = 1;
constexpr qsizetype beyond = std::numeric_limits<qsizetype>::max();
constexpr char16_t noBreakSpace = 0x00a0;

struct Part
{
    qsizetype length = 0;
    std::int64_t width = 0;
};

// Thrown past the filling when it needs what it was not given.
struct NeedsMore
{
};

class Filler
{
public:
    Filler(const LineFilling::Text& text, qsizetype from, bool anywhere)
        : m_text(text)
        , m_from(from)
        , m_anywhere(anywhere)
        , m_afterSpacesKeepsTheWord(text.rule != LineFilling::Rule::qt64)
    {
    }

    // The line's length with its trailing spaces, or -1 when it is wider
    // than the line and must be filled a character at a time.
    qsizetype fill();

private:
    bool found();
    void need(qsizetype at) const
    {
        if (at >= m_text.known)
            throw NeedsMore();
    }
    bool atParagraphEnd(qsizetype at) const { return m_text.endsParagraph && at == m_text.known; }
    bool atParagraphStart(qsizetype at) const { return at == 0 && m_text.atParagraphStart; }
    char16_t at(qsizetype position) const
    {
        if (position < 0)
            return m_text.before;
        need(position);
        return m_text.text[position];
    }
    // A space or a no-break space, as the layout marks white space.
    bool whiteSpace(qsizetype position) const
    {
        const char16_t c = at(position);
        return c == u' ' || c == noBreakSpace;
    }
    // The spaces a run of them is made of, and a line may end after: not
    // the no-break space.
    bool breakableSpace(qsizetype position) const { return at(position) == u' '; }
    qsizetype itemStart(std::size_t item) const
    {
        return item == 0 ? std::numeric_limits<qsizetype>::min() : m_text.itemStarts[item - 1];
    }
    qsizetype itemEnd(std::size_t item) const
    {
        if (item < m_text.itemStarts.size())
            return m_text.itemStarts[item];
        return m_text.endsParagraph ? m_text.known : beyond;
    }
    // The overhang of the glyph the layout reads for the character before
    // `at`, in the current item.
    std::int64_t overhangBefore(qsizetype at) const
    {
        if (at - 1 < itemStart(m_item))
            return m_text.overhangBeforeItem[m_item - 1];
        if (at == 0)
            return m_text.beforeOverhang;
        return m_text.overhangs[at - 1];
    }
    void keepGlyphBefore()
    {
        m_previous = atParagraphStart(m_pos) ? LineFilling::noGlyph : overhangBefore(m_pos);
    }
    void takeCurrentBearing()
    {
        if (atParagraphStart(m_pos))
            return;
        // Always a glyph of the current item, where it is looked at.
        const std::int64_t overhang = overhangBefore(m_pos);
        if (overhang < 0)
            throw NeedsMore();
        m_bearing = -overhang;
    }
    void takePreviousBearing()
    {
        if (m_previous == LineFilling::notKnown)
            throw NeedsMore();
        if (m_previous != LineFilling::noGlyph)
            m_bearing = -m_previous;
    }
    std::int64_t overhang() const { return m_bearing == notCalculated ? 0 : -m_bearing; }
    std::int64_t newWidth() const
    {
        return m_line.width + m_word.width + m_spaces.width + overhang();
    }
    // Whether the word waiting does not fit; if it does, the line takes it
    // and the spaces before it.
    bool full()
    {
        if (m_line.length > 0 && newWidth() > m_text.width)
            return true;
        m_line.length += m_word.length + m_spaces.length;
        m_line.width += m_word.width + m_spaces.width;
        m_word = {};
        m_spaces = {};
        return false;
    }
    // Adds the glyph at m_pos with all its characters.
    void add(Part& part)
    {
        need(m_pos);
        part.width += m_text.advances[m_pos];
        do {
            ++part.length;
            ++m_pos;
        } while (m_pos < m_end && (need(m_pos), m_text.advances[m_pos] < 0));
    }
    void spaces();
    enum class Word { goesOn, endsLine, tooWide };
    Word word();

    const LineFilling::Text& m_text;
    const qsizetype m_from;
    const bool m_anywhere;
    // From Qt 6.5 on, the glyph before spaces is kept as the word's.
    const bool m_afterSpacesKeepsTheWord;
    Part m_line;
    Part m_word;
    Part m_spaces;
    qsizetype m_pos = 0;
    std::size_t m_item = 0;
    qsizetype m_end = 0;
    std::int64_t m_previous = LineFilling::noGlyph;
    std::int64_t m_bearing = notCalculated;
    bool m_whiteSpace = true;
    bool m_spacesTooWide = false;
};

void Filler::spaces()
{
    if (m_afterSpacesKeepsTheWord && !atParagraphStart(m_pos) && !whiteSpace(m_pos - 1))
        keepGlyphBefore();
    m_whiteSpace = true;
    while (m_pos < m_end && breakableSpace(m_pos))
        add(m_spaces);
    if (!m_afterSpacesKeepsTheWord && m_spaces.width > m_text.width) {
        m_spaces.width = m_text.width;
        m_spacesTooWide = true;
    }
}

Filler::Word Filler::word()
{
    if (m_afterSpacesKeepsTheWord && m_spaces.width > m_text.width)
        return Word::endsLine;
    m_whiteSpace = false;
    if (!m_afterSpacesKeepsTheWord) {
        keepGlyphBefore();
    } else {
        if (m_previous == LineFilling::notKnown)
            throw NeedsMore();
        if (atParagraphStart(m_pos) || m_previous == LineFilling::noGlyph || !whiteSpace(m_pos - 1))
            keepGlyphBefore();
    }
    bool breakable = false;
    do {
        add(m_word);
        if (atParagraphEnd(m_pos) || breakableSpace(m_pos) || m_text.breakBefore[m_pos]) {
            breakable = true;
            break;
        }
        if (m_anywhere)
            break;
        // A word wider than the line on its own makes the line one filled a
        // character at a time, however the word goes on; so its end, perhaps
        // far off, need not be looked for.
        if (m_line.length == 0 && m_word.width > m_text.width)
            return Word::tooWide;
    } while (m_pos < m_end);
    if (breakable || m_anywhere) {
        const std::int64_t before = m_bearing;
        if (newWidth() + m_text.leastBearing > m_text.width)
            takeCurrentBearing();
        if (full()) {
            if (before != notCalculated)
                m_bearing = before;
            else
                takePreviousBearing();
            return Word::endsLine;
        }
    }
    keepGlyphBefore();
    return Word::goesOn;
}

qsizetype Filler::fill()
{
    const auto& starts = m_text.itemStarts;
    std::size_t newItem =
        std::size_t(std::upper_bound(starts.begin(), starts.end(), m_from) - starts.begin());
    const std::size_t items = starts.size() + 1;
    m_item = items; // none yet
    bool ended = false;
    while (!ended && newItem < items) {
        m_bearing = notCalculated;
        if (newItem != m_item) {
            m_item = newItem;
            m_pos = std::max(m_from, itemStart(m_item));
            m_end = itemEnd(m_item);
        }
        if (breakableSpace(m_pos)) {
            spaces();
            ended = m_spacesTooWide;
        } else {
            const Word word = this->word();
            if (word == Word::tooWide)
                return -1;
            ended = word == Word::endsLine;
        }
        if (!ended && m_pos == m_end)
            newItem = m_item + 1;
    }
    if (!ended)
        full();
    return found() ? -1 : m_line.length + m_spaces.length;
}

// Finishes the line as the layout does; whether it is too wide for the
// width and must be filled again a character at a time.
bool Filler::found()
{
    if (m_bearing == notCalculated && !m_whiteSpace)
        takeCurrentBearing();
    m_line.width += overhang();
    if (m_line.length == 0) {
        m_line.length += m_word.length;
        m_line.width += m_word.width;
    }
    return !m_anywhere && m_line.width > m_text.width;
}

} // namespace

LineFilling::Rule LineFilling::ruleOfThisQt()
{
    if (!qtRunsAtLeast(6, 5))
        return Rule::qt64;
    if (qtRunsAtLeast(6, 8) && !qtRunsAtLeast(6, 12))
        return Rule::qt68;
    return Rule::notRead;
}

qsizetype LineFilling::lineLength(const Text& text, qsizetype from)
{
    try {
        const qsizetype length = Filler(text, from, false).fill();
        return length >= 0 ? length : Filler(text, from, true).fill();
    } catch (const NeedsMore&) {
        return -1;
    }
}

std::vector<qsizetype> LineFilling::lineStarts(const Text& text, qsizetype until, bool* toEnd)
{
    std::vector<qsizetype> starts{0};
    if (toEnd != nullptr)
        *toEnd = false;
    while (starts.back() < until) {
        const qsizetype length = lineLength(text, starts.back());
        if (length <= 0)
            break;
        const qsizetype next = starts.back() + length;
        if (text.endsParagraph && next >= text.known) {
            if (toEnd != nullptr)
                *toEnd = true;
            break;
        }
        starts.push_back(next);
    }
    return starts;
}

} // namespace runtime::qt
