#pragma once

#include "runtime/qt/text/TextDocument.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace runtime::qt {

// What was typed and pasted into a document, one character after another in
// the order it came: only ever added to, and shared with the document's
// snapshots, which go on reading the part they knew of. A long pasted text
// is kept as the string it came in, not copied. Each block of it notes the
// kinds of character (CharacterKind::noted()) that all of its characters
// are of, so that a run as long as a pasted word is found block by block,
// as the file's bytes are found many at a time.
class TypedText
{
public:
    std::size_t size() const noexcept { return m_size; }

    // Adds a copy of `text`.
    void append(QStringView text);
    // Adds `text` itself, shared with whoever else holds it: no copy is made
    // but of a string with much more room than text.
    void adopt(const QString& text);

    // Copies `count` characters from `index` on to `out`.
    template <typename Out> void copy(std::size_t index, std::size_t count, Out* out) const
    {
        while (count > 0) {
            const Segment& segment = segmentAt(index);
            const std::size_t within = index - segment.start;
            const std::size_t taken = std::min(std::size_t(segment.text.size()) - within, count);
            std::copy_n(segment.text.utf16() + within, taken, out);
            out += taken;
            index += taken;
            count -= taken;
        }
    }

    // The first index from `from` on, before `to`, whose character is not
    // of `kind` (`to` when each is); and the first of the run of `kind` that
    // ends at `to`, after `from`.
    std::size_t endOfRun(std::size_t from, std::size_t to, const CharacterKind& kind) const;
    std::size_t startOfRun(std::size_t from, std::size_t to, const CharacterKind& kind) const;

private:
    struct Segment
    {
        std::size_t start = 0;
        QString text;
        bool open = false; // typing goes on into its room
    };
    const Segment& segmentAt(std::size_t index) const;
    void note(QStringView added);
    // Whether the whole block `block` is known to be of `kind`.
    bool blockIsOf(std::size_t block, const CharacterKind& kind) const
    {
        return block < m_blockKinds.size() && (m_blockKinds[block] & kind.noted()) != 0;
    }

    std::vector<Segment> m_segments;
    // For each whole block, the noted kinds all its characters are of; and
    // the same so far for the block being filled.
    std::vector<std::uint8_t> m_blockKinds;
    std::uint8_t m_fillingKinds = 0xff;
    std::size_t m_size = 0;
};

} // namespace runtime::qt
