#include "WordAdvances.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace runtime::qt {

namespace {

// Words whose advances are kept, in characters; past this all are forgotten
// and measured again as they come.
constexpr std::size_t keptCharacters = std::size_t(1) << 20;
// Of the words put together from pairs, how many are also shaped whole to
// check them: the first ones, then one in so many.
constexpr qsizetype wordsChecked = 64;
constexpr qsizetype checkedOneIn = 64;
// A width no line of a word reaches.
constexpr qreal unbounded = 1e7;

// The layout counts in 1/64 px, and what it reports is that count exactly.
std::int64_t inFixed(qreal x)
{
    return std::llround(x * 64);
}

std::unique_ptr<QTextLayout> laidOut(const QString& text, const QFont& font)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    layout->createLine().setLineWidth(unbounded);
    layout->endLayout();
    return layout;
}

// Whether a glyph between two of its own is as wide as before one alone, for
// the characters plain text is mostly made of: in a font whose kerning looks
// further (Liberation 2's "111", from fonts-liberation 2.1), a word is wider
// or narrower than its pairs say.
bool pairsHoldFor(const QFont& font)
{
    static const QString probed =
        u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
        u"\u0161\u0111\u010d\u0107\u017e\u0160\u0110\u010c\u0106\u017d.,-'"_s;
    for (const QChar c : probed) {
        const std::unique_ptr<QTextLayout> pair = laidOut(QString(2, c), font);
        const std::unique_ptr<QTextLayout> three = laidOut(QString(3, c), font);
        const QTextLine two = pair->lineAt(0);
        const QTextLine run = three->lineAt(0);
        // A ligature (DejaVu's "ff") is shaped whole wherever it comes.
        const auto glyphs = [](const QTextLine& line) {
            qsizetype count = 0;
            for (const QGlyphRun& glyphRun : line.glyphRuns())
                count += glyphRun.glyphIndexes().size();
            return count;
        };
        if (glyphs(two) != 2 || glyphs(run) != 3)
            continue;
        if (inFixed(two.cursorToX(1)) != inFixed(run.cursorToX(2)) - inFixed(run.cursorToX(1)))
            return false;
    }
    return true;
}

} // namespace

void WordAdvances::setFont(const QFont& font)
{
    m_font = font;
    m_rawFont = QRawFont::fromFont(font);
    // The layout turns the bearing into 1/64 px by truncation.
    const qreal least = QFontMetricsF(font).minRightBearing();
    m_leastBearing = -std::min<std::int64_t>(0, std::int64_t(least * 64));
    m_pairsAgree = pairsHoldFor(font);
    m_composed = 0;
    m_glyphs.clear();
    m_ligatures.clear();
    m_followed.clear();
    m_alone.clear();
    m_values.clear();
}

const WordAdvances::Glyph& WordAdvances::glyph(char16_t c)
{
    const auto found = m_glyphs.find(c);
    if (found != m_glyphs.end())
        return found->second;
    Glyph& made = m_glyphs[c];
    const QString text(QChar{c});
    const QList<quint32> indexes = m_rawFont.glyphIndexesForString(text);
    if (indexes.size() != 1 || indexes.front() == 0 || !m_rawFont.supportsCharacter(QChar{c}))
        return made;
    made.index = indexes.front();
    // A line ending in the glyph is as wide as its advance and its overhang.
    const std::unique_ptr<QTextLayout> layout = laidOut(text, m_font);
    const QTextLine line = layout->lineAt(0);
    made.overhang = c == u' ' ? 0 : inFixed(line.naturalTextWidth() - line.horizontalAdvance());
    return made;
}

Overhang WordAdvances::overhang(char16_t c)
{
    const std::int64_t overhang = glyph(c).overhang;
    return overhang < 0 ? Overhang::notKnown : overhangOf(overhang);
}

std::int64_t WordAdvances::ligatureOverhang(std::u16string_view characters, quint32 index)
{
    const auto found = m_ligatures.find(index);
    if (found != m_ligatures.end())
        return found->second;
    // The characters alone must make that one glyph, for it to be theirs
    // wherever they stand.
    const std::unique_ptr<QTextLayout> layout =
        laidOut(QString::fromUtf16(characters.data(), qsizetype(characters.size())), m_font);
    const QTextLine line = layout->lineAt(0);
    const QList<QGlyphRun> runs = line.glyphRuns();
    std::int64_t overhang = -1;
    if (runs.size() == 1 && runs.front().rawFont() == m_rawFont &&
        runs.front().glyphIndexes() == QList<quint32>{index})
        overhang = inFixed(line.naturalTextWidth() - line.horizontalAdvance());
    m_ligatures.emplace(index, overhang);
    return overhang;
}

WordAdvances::Measured WordAdvances::shape(std::u16string_view text, qsizetype length)
{
    Measured measured{m_values.size(), false};
    const QString string = QString::fromUtf16(text.data(), qsizetype(text.size()));
    const std::unique_ptr<QTextLayout> layout = laidOut(string, m_font);
    const QTextLine line = layout->lineAt(0);
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1 || runs.front().rawFont() != m_rawFont)
        return measured;
    const QList<quint32> indexes = runs.front().glyphIndexes();
    // Each character has a glyph of its own, or a few share one (a ligature:
    // up to the next glyph that is the next character's own).
    struct Cluster
    {
        qsizetype start;
        qsizetype end;
        std::int64_t overhang;
    };
    std::vector<Cluster> clusters;
    const qsizetype size = string.size();
    qsizetype glyph = 0;
    for (qsizetype at = 0; at < size; ++glyph) {
        if (glyph >= indexes.size())
            return measured;
        const Glyph& own = this->glyph(text[std::size_t(at)]);
        if (own.overhang < 0)
            return measured;
        if (indexes[glyph] == own.index) {
            clusters.push_back({at, at + 1, own.overhang});
            ++at;
            continue;
        }
        const bool lastGlyph = glyph + 1 == indexes.size();
        qsizetype end = at + 2;
        while (end < size &&
               (lastGlyph || indexes[glyph + 1] != this->glyph(text[std::size_t(end)]).index))
            ++end;
        if (end > size || (end == size && !lastGlyph) || (at < length && end > length))
            return measured;
        const std::int64_t overhang =
            ligatureOverhang(text.substr(std::size_t(at), std::size_t(end - at)), indexes[glyph]);
        if (overhang < 0)
            return measured;
        clusters.push_back({at, end, overhang});
        at = end;
    }
    if (glyph != indexes.size())
        return measured;
    for (const Cluster& cluster : clusters) {
        if (cluster.start >= length)
            break;
        const std::int64_t advance =
            inFixed(line.cursorToX(int(cluster.end))) - inFixed(line.cursorToX(int(cluster.start)));
        if (advance < 0) {
            m_values.resize(measured.offset);
            return measured;
        }
        for (qsizetype at = cluster.start; at < cluster.end; ++at) {
            m_values.push_back(at == cluster.start ? advance : sixtyFourths(Advance::inCluster));
            m_values.push_back(cluster.overhang);
        }
    }
    measured.drawn = true;
    return measured;
}

WordAdvances::Measured WordAdvances::fromPairs(std::u16string_view text, qsizetype length)
{
    if (length < 2)
        return {};
    std::vector<Advance> advances(static_cast<std::size_t>(length));
    std::vector<Overhang> overhangs(static_cast<std::size_t>(length));
    for (qsizetype i = 0; i < length; ++i) {
        const bool followed = i + 1 < qsizetype(text.size());
        if (!measure(text.data() + i, 1, followed, &advances[std::size_t(i)],
                     &overhangs[std::size_t(i)]))
            return {};
    }
    Measured measured{m_values.size(), true};
    for (qsizetype i = 0; i < length; ++i) {
        m_values.push_back(sixtyFourths(advances[std::size_t(i)]));
        m_values.push_back(sixtyFourths(overhangs[std::size_t(i)]));
    }
    return measured;
}

bool WordAdvances::composedOneMoreIsChecked()
{
    ++m_composed;
    return m_composed <= wordsChecked || m_composed % checkedOneIn == 0;
}

bool WordAdvances::measure(const char16_t* text, qsizetype length, bool followed, Advance* advances,
                           Overhang* overhangs)
{
    const std::u16string_view key(text, std::size_t(length + (followed ? 1 : 0)));
    Words& words = followed ? m_followed : m_alone;
    auto found = words.find(key);
    if (found == words.end()) {
        if (m_values.size() > 2 * keptCharacters) {
            m_followed.clear();
            m_alone.clear();
            m_values.clear();
        }
        Measured measured = m_pairsAgree ? fromPairs(key, length) : Measured{};
        if (!measured.drawn) {
            measured = shape(key, length);
        } else if (composedOneMoreIsChecked()) {
            // A font whose kerning or glyphs look further than the next
            // character makes words otherwise than their pairs: shaped
            // whole now and then, a word must come out the same.
            const Measured whole = shape(key, length);
            const auto values = m_values.begin();
            if (!whole.drawn || !std::equal(values + std::ptrdiff_t(measured.offset),
                                            values + std::ptrdiff_t(measured.offset) + 2 * length,
                                            values + std::ptrdiff_t(whole.offset))) {
                m_pairsAgree = false;
                measured = whole;
            }
        }
        found = words.emplace(std::u16string(key), measured).first;
    }
    if (!found->second.drawn)
        return false;
    const std::int64_t* values = m_values.data() + found->second.offset;
    for (qsizetype i = 0; i < length; ++i) {
        advances[i] = advanceOf(values[2 * i]);
        overhangs[i] = overhangOf(values[2 * i + 1]);
    }
    return true;
}

} // namespace runtime::qt
