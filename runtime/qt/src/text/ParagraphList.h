#pragma once

#include "runtime/PieceStarts.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

namespace runtime::qt {

// One paragraph of a TextDocument: what it holds and how many characters.
// `ref` is the paragraph's identity as well, since a paragraph never changes
// once made: an edit makes new paragraphs in place of old ones.
struct Paragraph
{
    std::uint32_t ref = 0;
    std::uint32_t length = 0;

    friend bool operator==(Paragraph a, Paragraph b) noexcept
    {
        return a.ref == b.ref && a.length == b.length;
    }
};

// Paragraphs side by side, never changed once made, so that lists and runs
// share them. A block the user has not edited holds no paragraphs of its
// own: it is a stretch of the text's CR LF pieces, read from their starts,
// which the list box shares.
struct ParagraphBlock
{
    // Paragraphs of its own, or else `count` of the text's pieces from `first`.
    std::vector<Paragraph> paragraphs;
    std::shared_ptr<const runtime::PieceStarts> pieces;
    std::size_t first = 0;
    std::size_t count = 0;
    std::uint32_t textSize = 0;
    qint64 characters = 0; // with one break after each paragraph

    std::size_t size() const noexcept;
    Paragraph at(std::size_t index) const;
    // Characters before paragraph `index` of the block, breaks included.
    qint64 offsetWithin(std::size_t index) const;
    // The paragraph holding `offset`, counted from the block's start.
    std::size_t indexWithin(qint64 offset) const;
};

using SharedBlock = std::shared_ptr<const ParagraphBlock>;

// Paragraphs in order, as an edit takes them out of a list or puts them
// into it. A long stretch keeps the list's own blocks, shared, rather than
// their paragraphs one by one: taking all of a text of millions of lines
// out, and putting it back, costs a pointer a block.
class ParagraphRun
{
public:
    ParagraphRun() = default;
    explicit ParagraphRun(const std::vector<Paragraph>& paragraphs);

    qsizetype size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    Paragraph front() const;
    Paragraph back() const;
    // Puts `paragraph` in place of the last one.
    void setBack(Paragraph paragraph);
    // Puts the paragraphs of `run` after these.
    void append(const ParagraphRun& run);

private:
    friend class ParagraphList;
    void add(SharedBlock block);

    std::vector<SharedBlock> m_blocks; // none empty
    qsizetype m_size = 0;
};

// The paragraphs of a document in order, in blocks of a few thousand, so an
// edit moves a block's worth at most and finding a paragraph by its
// character offset costs a search over the blocks and one inside a block.
// Offsets count one character between paragraphs for the line break. An
// edit makes new blocks in place of the ones it touches, so a copy of the
// list shares every block with it and costs a pointer per block.
class ParagraphList
{
public:
    // The paragraphs are anew the pieces of a text of `textSize` bytes that
    // start at `starts` (see runtime::crLfPieces); each ends at its CR LF.
    void assign(const std::shared_ptr<const runtime::PieceStarts>& starts, std::uint32_t textSize);

    qsizetype size() const noexcept { return m_size; }
    Paragraph at(qsizetype index) const;

    // Characters in all paragraphs and the line breaks between them.
    qint64 characterCount() const noexcept;
    // Where paragraph `index` starts; at size(), one past the end plus a break.
    qint64 offsetOf(qsizetype index) const;
    // The paragraph holding `offset` (an offset at a paragraph's end belongs to it).
    qsizetype indexAt(qint64 offset) const;

    // Puts `replacement` in place of `count` paragraphs from `first` and
    // returns the paragraphs it took out.
    ParagraphRun replace(qsizetype first, qsizetype count, const ParagraphRun& replacement);
    // `count` paragraphs from `first`, sharing this list's blocks.
    ParagraphRun copy(qsizetype first, qsizetype count) const;

private:
    qsizetype blockOf(qsizetype index) const;
    void updateStarts();

    std::vector<SharedBlock> m_blocks;
    // For each block, the index and the offset of its first paragraph.
    std::vector<qsizetype> m_firstIndex;
    std::vector<qint64> m_firstOffset;
    qsizetype m_size = 0;
};

} // namespace runtime::qt
