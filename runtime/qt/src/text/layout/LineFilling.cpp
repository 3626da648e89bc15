#include "LineFilling.h"

#include "QtRunning.h"

#include <algorithm>
#include <limits>

namespace runtime::qt {

namespace {

// The names below are those of QTextLine::layout_helper (qtextlayout.cpp)
// and its LineBreakHelper, so that the next Qt's can be laid beside them.

// LineBreakHelper::RightBearingNotCalculated: a bearing it keeps is never
// positive.
constexpr std::int64_t rightBearingNotCalculated = 1;
constexpr qsizetype beyond = std::numeric_limits<qsizetype>::max();
constexpr char16_t noBreakSpace = 0x00a0;

// QScriptLine, as far as a line's length and width go.
struct ScriptLine
{
    qsizetype length = 0;
    std::int64_t textWidth = 0;
};

// One run of layout_helper for the line from `from`. What it would read
// past what it was given makes it stop, and say so (Outcome::needsMore).
class LineBreaker
{
public:
    LineBreaker(const LineFilling::Text& text, qsizetype from, bool anywhere)
        : m_text(text)
        , m_from(from)
        , m_anywhere(anywhere)
        , m_afterSpacesKeepsTheWord(text.rule != LineFilling::Rule::qt64)
    {
    }

    enum class Outcome { line, tooWide, needsMore };
    struct Line
    {
        Outcome outcome = Outcome::line;
        qsizetype length = 0; // with its trailing spaces, for a line
    };
    Line layout();

private:
    // The `found:` label: finishes the line; whether it is too wide for the
    // width and must be laid out again a character at a time (the
    // WrapAnywhere pass of breakAnywhere).
    bool found();
    bool need(qsizetype at)
    {
        if (at < m_text.known)
            return true;
        m_needsMore = true;
        return false;
    }
    bool atParagraphEnd(qsizetype at) const { return m_text.endsParagraph && at == m_text.known; }
    bool atParagraphStart(qsizetype at) const { return at == 0 && m_text.atParagraphStart; }
    // The character at `position`, or 0 past what is known.
    char16_t at(qsizetype position)
    {
        if (position < 0)
            return m_text.before;
        return need(position) ? m_text.text[position] : u'\0';
    }
    // QCharAttributes::whiteSpace: a space or a no-break space.
    bool whiteSpace(qsizetype position)
    {
        const char16_t c = at(position);
        return c == u' ' || c == noBreakSpace;
    }
    // The spaces of the whiteSpace branch, which a line may end after: not
    // the no-break space.
    bool breakableSpace(qsizetype position) { return at(position) == u' '; }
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
    // LineBreakHelper::currentGlyph() at `at`, as its overhang: the glyph of
    // the character before, looked up in the current item.
    Overhang currentGlyph(qsizetype at) const
    {
        if (at - 1 < itemStart(m_item))
            return m_text.overhangBeforeItem[m_item - 1];
        if (at == 0)
            return m_text.beforeOverhang;
        return m_text.overhangs[at - 1];
    }
    // LineBreakHelper::saveCurrentGlyph.
    void saveCurrentGlyph()
    {
        m_previousGlyph = atParagraphStart(m_currentPosition) ? Overhang::noGlyph
                                                              : currentGlyph(m_currentPosition);
    }
    // LineBreakHelper::calculateRightBearing().
    void calculateRightBearing()
    {
        if (atParagraphStart(m_currentPosition))
            return;
        // Always a glyph of the current item, where it is looked at.
        const Overhang overhang = currentGlyph(m_currentPosition);
        if (!isGlyph(overhang)) {
            m_needsMore = true;
            return;
        }
        m_rightBearing = -sixtyFourths(overhang);
    }
    // LineBreakHelper::calculateRightBearingForPreviousGlyph.
    void calculateRightBearingForPreviousGlyph()
    {
        if (m_previousGlyph == Overhang::notKnown)
            m_needsMore = true;
        else if (isGlyph(m_previousGlyph))
            m_rightBearing = -sixtyFourths(m_previousGlyph);
    }
    // LineBreakHelper::negativeRightBearing.
    std::int64_t negativeRightBearing() const
    {
        return m_rightBearing == rightBearingNotCalculated ? 0 : -m_rightBearing;
    }
    // LineBreakHelper::calculateNewWidth.
    std::int64_t calculateNewWidth() const
    {
        return m_line.textWidth + m_tmpData.textWidth + m_spaceData.textWidth +
               negativeRightBearing();
    }
    // LineBreakHelper::checkFullOtherwiseExtend: whether the word waiting
    // does not fit; if it does, the line takes it and the spaces before it.
    bool checkFullOtherwiseExtend()
    {
        if (m_line.length > 0 && calculateNewWidth() > m_text.width)
            return true;
        m_line.length += m_tmpData.length + m_spaceData.length;
        m_line.textWidth += m_tmpData.textWidth + m_spaceData.textWidth;
        m_tmpData = {};
        m_spaceData = {};
        return false;
    }
    // addNextCluster: the glyph at m_currentPosition with all its characters.
    void addNextCluster(ScriptLine& line)
    {
        if (!need(m_currentPosition))
            return;
        line.textWidth += sixtyFourths(m_text.advances[m_currentPosition]);
        do {
            ++line.length;
            ++m_currentPosition;
        } while (m_currentPosition < m_end && need(m_currentPosition) &&
                 m_text.advances[m_currentPosition] == Advance::inCluster);
    }
    // The branch for white space, and the one for the rest of a word.
    void whiteSpaceBranch();
    enum class Word { goesOn, endsLine, tooWide };
    Word wordBranch();

    const LineFilling::Text& m_text;
    const qsizetype m_from;
    const bool m_anywhere;
    // From Qt 6.5 on, the glyph before spaces is kept as the word's.
    const bool m_afterSpacesKeepsTheWord;
    ScriptLine m_line;      // line
    ScriptLine m_tmpData;   // lbh.tmpData: the word waiting
    ScriptLine m_spaceData; // lbh.spaceData: the spaces before it
    qsizetype m_currentPosition = 0;
    std::size_t m_item = 0;
    qsizetype m_end = 0;
    Overhang m_previousGlyph = Overhang::noGlyph;
    std::int64_t m_rightBearing = rightBearingNotCalculated;
    bool m_whiteSpaceOrObject = true;
    bool m_spacesTooWide = false;
    bool m_needsMore = false;
};

void LineBreaker::whiteSpaceBranch()
{
    if (m_afterSpacesKeepsTheWord && !atParagraphStart(m_currentPosition) &&
        !whiteSpace(m_currentPosition - 1))
        saveCurrentGlyph();
    m_whiteSpaceOrObject = true;
    while (!m_needsMore && m_currentPosition < m_end && breakableSpace(m_currentPosition))
        addNextCluster(m_spaceData);
    if (!m_afterSpacesKeepsTheWord && m_spaceData.textWidth > m_text.width) {
        m_spaceData.textWidth = m_text.width;
        m_spacesTooWide = true;
    }
}

LineBreaker::Word LineBreaker::wordBranch()
{
    if (m_afterSpacesKeepsTheWord && m_spaceData.textWidth > m_text.width)
        return Word::endsLine;
    m_whiteSpaceOrObject = false;
    if (!m_afterSpacesKeepsTheWord) {
        saveCurrentGlyph();
    } else {
        if (m_previousGlyph == Overhang::notKnown) {
            m_needsMore = true;
            return Word::endsLine;
        }
        if (atParagraphStart(m_currentPosition) || m_previousGlyph == Overhang::noGlyph ||
            !whiteSpace(m_currentPosition - 1))
            saveCurrentGlyph();
    }
    bool breakable = false;
    do {
        addNextCluster(m_tmpData);
        if (m_needsMore)
            return Word::endsLine;
        if (atParagraphEnd(m_currentPosition) || breakableSpace(m_currentPosition) ||
            m_text.breakBefore[m_currentPosition]) {
            breakable = true;
            break;
        }
        if (m_anywhere)
            break;
        // A word wider than the line on its own makes the line one filled a
        // character at a time, however the word goes on; so its end, perhaps
        // far off, need not be looked for.
        if (m_line.length == 0 && m_tmpData.textWidth > m_text.width)
            return Word::tooWide;
    } while (m_currentPosition < m_end);
    if (breakable || m_anywhere) {
        const std::int64_t before = m_rightBearing;
        if (calculateNewWidth() + m_text.leastBearing > m_text.width)
            calculateRightBearing();
        if (checkFullOtherwiseExtend()) {
            if (before != rightBearingNotCalculated)
                m_rightBearing = before;
            else
                calculateRightBearingForPreviousGlyph();
            return Word::endsLine;
        }
    }
    saveCurrentGlyph();
    return Word::goesOn;
}

// layout_helper's loop over the items and their characters.
LineBreaker::Line LineBreaker::layout()
{
    const auto& starts = m_text.itemStarts;
    std::size_t newItem =
        std::size_t(std::upper_bound(starts.begin(), starts.end(), m_from) - starts.begin());
    const std::size_t items = starts.size() + 1;
    m_item = items; // none yet
    bool ended = false;
    while (!ended && newItem < items) {
        m_rightBearing = rightBearingNotCalculated;
        if (newItem != m_item) {
            m_item = newItem;
            m_currentPosition = std::max(m_from, itemStart(m_item));
            m_end = itemEnd(m_item);
        }
        if (breakableSpace(m_currentPosition)) {
            whiteSpaceBranch();
            ended = m_spacesTooWide;
        } else {
            const Word word = wordBranch();
            if (word == Word::tooWide)
                return {Outcome::tooWide};
            ended = word == Word::endsLine;
        }
        if (m_needsMore)
            return {Outcome::needsMore};
        if (!ended && m_currentPosition == m_end)
            newItem = m_item + 1;
    }
    if (!ended)
        checkFullOtherwiseExtend();
    const bool tooWide = found();
    if (m_needsMore)
        return {Outcome::needsMore};
    if (tooWide)
        return {Outcome::tooWide};
    return {Outcome::line, m_line.length + m_spaceData.length};
}

bool LineBreaker::found()
{
    if (m_rightBearing == rightBearingNotCalculated && !m_whiteSpaceOrObject)
        calculateRightBearing();
    m_line.textWidth += negativeRightBearing();
    if (m_line.length == 0) {
        m_line.length += m_tmpData.length;
        m_line.textWidth += m_tmpData.textWidth;
    }
    return !m_anywhere && m_line.textWidth > m_text.width;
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

std::optional<qsizetype> LineFilling::lineLength(const Text& text, qsizetype from)
{
    using Outcome = LineBreaker::Outcome;
    LineBreaker::Line line = LineBreaker(text, from, false).layout();
    if (line.outcome == Outcome::tooWide)
        line = LineBreaker(text, from, true).layout();
    if (line.outcome != Outcome::line)
        return std::nullopt;
    return line.length;
}

std::vector<qsizetype> LineFilling::lineStarts(const Text& text, qsizetype until, bool* toEnd)
{
    std::vector<qsizetype> starts{0};
    if (toEnd != nullptr)
        *toEnd = false;
    while (starts.back() < until) {
        const std::optional<qsizetype> length = lineLength(text, starts.back());
        if (!length || *length <= 0)
            break;
        const qsizetype next = starts.back() + *length;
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
