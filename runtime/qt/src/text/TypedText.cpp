#include "TypedText.h"

#include "Utf16Scan.h"

#include <array>
#include <memory>

namespace runtime::qt {

namespace {

// Characters a block notes the kinds of; a run looked for across whole
// blocks steps over each in one look.
constexpr std::size_t blockSize = 4096;
// Typing goes into strings with room for this many characters.
constexpr qsizetype typingRoom = 1 << 16;

// For each UTF-16 code unit, the noted kinds it is of; and whether the
// code units of utf16::wordUnits are all of words alone in the Qt that
// runs, and are those the look at many at a time takes, so that they may be
// looked at so.
struct NotedKinds
{
    std::array<std::uint8_t, 0x10000> ofUnit{};
    bool wordUnitsHold = true;
};

const NotedKinds& notedKinds()
{
    static const auto table = [] {
        auto kinds = std::make_unique<NotedKinds>();
        for (unsigned unit = 0; unit < 0x10000; ++unit) {
            std::uint8_t bits = 0;
            for (const CharacterKind* kind :
                 {&CharacterKind::wordCharacters(), &CharacterKind::separators(),
                  &CharacterKind::spaces()})
                if (kind->contains(QChar(char16_t(unit))))
                    bits |= kind->noted();
            kinds->ofUnit[unit] = bits;
            if (utf16::isWordUnit(char16_t(unit)) &&
                bits != CharacterKind::wordCharacters().noted())
                kinds->wordUnitsHold = false;
            // And the look at many at a time takes the same units.
            std::array<char16_t, 16> run{};
            run.fill(char16_t(unit));
            if (utf16::wordUnitsAhead(run.data(), run.size()) !=
                (utf16::isWordUnit(char16_t(unit)) ? run.size() : 0))
                kinds->wordUnitsHold = false;
        }
        return kinds;
    }();
    return *table;
}

} // namespace

void TypedText::append(QStringView text)
{
    if (text.isEmpty())
        return;
    note(text);
    if (m_segments.empty() || !m_segments.back().open ||
        m_segments.back().text.size() + text.size() > typingRoom) {
        Segment segment{m_size, QString(), text.size() < typingRoom};
        if (segment.open)
            segment.text.reserve(typingRoom); // filled in place, never moved
        m_segments.push_back(std::move(segment));
    }
    m_segments.back().text.append(text);
    m_size += std::size_t(text.size());
}

void TypedText::adopt(const QString& text)
{
    if (text.isEmpty())
        return;
    note(text);
    // A string made from UTF-8 may keep room for a unit per byte: kept, it
    // would hold that room for as long as undo keeps the text, so it is
    // copied to its size instead.
    const bool roomy = text.capacity() - text.size() > text.size() / 4;
    m_segments.push_back({m_size, roomy ? QString(text.constData(), text.size()) : text, false});
    m_size += std::size_t(text.size());
}

const TypedText::Segment& TypedText::segmentAt(std::size_t index) const
{
    const auto after =
        std::upper_bound(m_segments.begin(), m_segments.end(), index,
                         [](std::size_t i, const Segment& segment) { return i < segment.start; });
    return *(after - 1);
}

void TypedText::note(QStringView added)
{
    const NotedKinds& kinds = notedKinds();
    const std::uint8_t word = CharacterKind::wordCharacters().noted();
    const char16_t* unit = added.utf16();
    std::size_t left = std::size_t(added.size());
    std::size_t filled = m_size % blockSize;
    while (left > 0) {
        const std::size_t taken = std::min(left, blockSize - filled);
        std::uint8_t all = m_fillingKinds;
        for (std::size_t i = 0; i < taken;) {
            const std::size_t words =
                kinds.wordUnitsHold ? utf16::wordUnitsAhead(unit + i, taken - i) : 0;
            if (words > 0) {
                all &= word;
                i += words;
            } else {
                all &= kinds.ofUnit[unit[i]];
                ++i;
            }
        }
        unit += taken;
        left -= taken;
        filled += taken;
        if (filled == blockSize) {
            m_blockKinds.push_back(all);
            m_fillingKinds = 0xff;
            filled = 0;
        } else {
            m_fillingKinds = all;
        }
    }
}

std::size_t TypedText::endOfRun(std::size_t from, std::size_t to, const CharacterKind& kind) const
{
    std::array<char16_t, blockSize> units{};
    while (from < to) {
        const std::size_t block = from / blockSize;
        const std::size_t blockEnd = std::min(to, (block + 1) * blockSize);
        if (from % blockSize == 0 && blockEnd - from == blockSize && blockIsOf(block, kind)) {
            from = blockEnd;
            continue;
        }
        const std::size_t count = blockEnd - from;
        copy(from, count, units.data());
        for (std::size_t i = 0; i < count; ++i)
            if (!kind.contains(QChar(units[i])))
                return from + i;
        from = blockEnd;
    }
    return to;
}

std::size_t TypedText::startOfRun(std::size_t from, std::size_t to, const CharacterKind& kind) const
{
    std::array<char16_t, blockSize> units{};
    while (to > from) {
        const std::size_t block = (to - 1) / blockSize;
        const std::size_t blockStart = std::max(from, block * blockSize);
        if (to % blockSize == 0 && to - blockStart == blockSize && blockIsOf(block, kind)) {
            to = blockStart;
            continue;
        }
        const std::size_t count = to - blockStart;
        copy(blockStart, count, units.data());
        for (std::size_t i = count; i > 0; --i)
            if (!kind.contains(QChar(units[i - 1])))
                return blockStart + i;
        to = blockStart;
    }
    return from;
}

} // namespace runtime::qt
