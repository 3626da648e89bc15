/*
 * Keeps a document's paragraphs as a sequence of shared, unchanging blocks and finds them by index
 * or by character offset. A block either owns its paragraphs or reads them from a text's piece
 * starts, and its methods hide which of the two it is. A lookup searches the running totals for
 * the block, then looks inside that block. An edit cuts the blocks at its two ends, puts the
 * replacement's blocks between them and rebuilds the totals with updateStarts(), without which
 * later lookups would land in the wrong block.
 */
#include "ParagraphList.h"

#include "runtime/TextRoutines.h"

#include <algorithm>
#include <iterator>

namespace runtime::qt {

namespace {

constexpr std::size_t blockSize = 4096;

SharedBlock ownBlock(std::vector<Paragraph> paragraphs)
{
    auto block = std::make_shared<ParagraphBlock>();
    // Summed before the move below empties the argument. Each 32-bit length is widened first, so
    // neither the added break nor the total can wrap.
    for (const Paragraph& paragraph : paragraphs)
        block->characters += qint64(paragraph.length) + 1;
    block->paragraphs = std::move(paragraphs);
    return block;
}

// `count` of the text's pieces from `first`.
SharedBlock pieceBlock(const std::shared_ptr<const runtime::PieceStarts>& pieces, std::size_t first,
                       std::size_t count, std::uint32_t textSize)
{
    auto block = std::make_shared<ParagraphBlock>();
    block->pieces = pieces;
    block->first = first;
    block->count = count;
    block->textSize = textSize;
    // `count` must be at least 1, since `count - 1` is unsigned and would wrap at 0. The last
    // piece has no later start in the block to measure against, so its length comes from at().
    block->characters = block->offsetWithin(count - 1) + block->at(count - 1).length + 1;
    return block;
}

// Paragraphs `from` to `to` of `block`: the block itself when that is all of
// it, and without a copy of any paragraph when it is a stretch of pieces.
SharedBlock slice(const SharedBlock& block, std::size_t from, std::size_t to)
{
    // The callers only ask for stretches with `from` below `to`, which pieceBlock() relies on.
    if (from == 0 && to == block->size())
        return block;
    if (block->pieces)
        return pieceBlock(block->pieces, block->first + from, to - from, block->textSize);
    return ownBlock(std::vector<Paragraph>(block->paragraphs.begin() + std::ptrdiff_t(from),
                                           block->paragraphs.begin() + std::ptrdiff_t(to)));
}

// `blocks` with neighbours that fit in one block made one, so that edits
// leave no trail of small blocks behind them.
std::vector<SharedBlock> joinedSmall(const std::vector<SharedBlock>& blocks)
{
    std::vector<SharedBlock> joined;
    for (const SharedBlock& block : blocks) {
        // Only the block joined last is tried, which keeps the order. Blocks of 3000 and 1000
        // paragraphs become one of 4000, while 3000 and 2000 stay apart and shared, as 5000 is
        // over the limit.
        if (joined.empty() || joined.back()->size() + block->size() > blockSize) {
            joined.push_back(block);
            continue;
        }
        // The joined block owns its paragraphs even when both parts were pieces: after an edit the
        // parts need not be neighbours in the text, so one stretch of pieces could not describe
        // them.
        std::vector<Paragraph> paragraphs;
        paragraphs.reserve(joined.back()->size() + block->size());
        for (const SharedBlock& part : {joined.back(), block})
            for (std::size_t i = 0; i < part->size(); ++i)
                paragraphs.push_back(part->at(i));
        joined.back() = ownBlock(std::move(paragraphs));
    }
    return joined;
}

} // namespace

std::size_t ParagraphBlock::size() const noexcept
{
    return pieces ? count : paragraphs.size();
}

Paragraph ParagraphBlock::at(std::size_t index) const
{
    if (!pieces)
        return paragraphs[index];
    const std::size_t piece = first + index;
    const std::uint32_t start = (*pieces)[piece];
    const auto end = std::uint32_t(pieces->endOf(piece, runtime::crLf.size(), textSize));
    return {start, end - start};
}

qint64 ParagraphBlock::offsetWithin(std::size_t index) const
{
    // With starts 0, 5 and 9, the third paragraph lies at 9 - 0 - 2 = 7: paragraphs of 3 and 2
    // characters, each with its break.
    if (pieces) // each piece before it is its bytes and a CR LF, which is one character
        return qint64((*pieces)[first + index]) - (*pieces)[first] - qint64(index);
    qint64 offset = 0;
    for (std::size_t i = 0; i < index; ++i)
        offset += qint64(paragraphs[i].length) + 1;
    return offset;
}

std::size_t ParagraphBlock::indexWithin(qint64 offset) const
{
    if (pieces) {
        // The last paragraph that starts at or before `offset`, found by halving.
        std::size_t low = 1;
        // The answer plus one stays within `low` to `high`. Starting `low` at 1 makes the result
        // at least 0, and an offset past the end gives the last paragraph.
        std::size_t high = count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (offsetWithin(middle) <= offset)
                low = middle + 1;
            else
                high = middle;
        }
        return low - 1;
    }
    qint64 start = 0;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        // The end counts as inside, so with lengths 3 and 2, offset 3 is in the first paragraph
        // and offset 4 starts the second. The search over pieces above gives the same answers.
        if (offset <= start + qint64(paragraphs[i].length))
            return i;
        start += qint64(paragraphs[i].length) + 1;
    }
    return paragraphs.size() - 1;
}

ParagraphRun::ParagraphRun(const std::vector<Paragraph>& paragraphs)
{
    // An empty vector makes no block at all, so the run stays empty.
    for (std::size_t start = 0; start < paragraphs.size(); start += blockSize) {
        const std::size_t end = std::min(paragraphs.size(), start + blockSize);
        add(ownBlock(std::vector<Paragraph>(paragraphs.begin() + std::ptrdiff_t(start),
                                            paragraphs.begin() + std::ptrdiff_t(end))));
    }
}

void ParagraphRun::add(SharedBlock block)
{
    // Dropping empty blocks here lets front() and back() read a paragraph from whichever block
    // they pick, as long as the run itself is not empty.
    if (block->size() == 0)
        return;
    m_size += qsizetype(block->size());
    m_blocks.push_back(std::move(block));
}

Paragraph ParagraphRun::front() const
{
    return m_blocks.front()->at(0);
}

Paragraph ParagraphRun::back() const
{
    return m_blocks.back()->at(m_blocks.back()->size() - 1);
}

void ParagraphRun::setBack(Paragraph paragraph)
{
    // Blocks are shared with lists and other runs, so the last one is rebuilt rather than changed
    // in place. The run must not be empty; its size stays the same.
    const SharedBlock& last = m_blocks.back();
    std::vector<Paragraph> paragraphs;
    paragraphs.reserve(last->size());
    for (std::size_t i = 0; i + 1 < last->size(); ++i)
        paragraphs.push_back(last->at(i));
    paragraphs.push_back(paragraph);
    m_blocks.back() = ownBlock(std::move(paragraphs));
}

void ParagraphList::assign(const std::shared_ptr<const runtime::PieceStarts>& starts,
                           std::uint32_t textSize)
{
    Q_ASSERT(starts && starts->size() > 0);
    m_blocks.clear();
    // 10000 pieces make blocks of 4096, 4096 and 1808, all reading the same starts.
    for (std::size_t first = 0; first < starts->size(); first += blockSize)
        m_blocks.push_back(
            pieceBlock(starts, first, std::min(blockSize, starts->size() - first), textSize));
    updateStarts();
}

Paragraph ParagraphList::at(qsizetype index) const
{
    const auto block = std::size_t(blockOf(index));
    return m_blocks[block]->at(std::size_t(index - m_firstIndex[block]));
}

qint64 ParagraphList::characterCount() const noexcept
{
    // The total counts a break after the last paragraph too, which is taken off here.
    return m_firstOffset.empty() ? 0 : m_firstOffset.back() - 1;
}

qint64 ParagraphList::offsetOf(qsizetype index) const
{
    if (index >= m_size)
        return m_firstOffset.back();
    const auto block = std::size_t(blockOf(index));
    return m_firstOffset[block] +
           m_blocks[block]->offsetWithin(std::size_t(index - m_firstIndex[block]));
}

qsizetype ParagraphList::indexAt(qint64 offset) const
{
    // Clamping lets callers pass any offset: a negative one gives the first paragraph, one past
    // the end the last. The search leaves out the final entry, which is the total and belongs to
    // no block.
    offset = std::clamp<qint64>(offset, 0, characterCount());
    // The last block starting at or before `offset`.
    const auto after = std::upper_bound(m_firstOffset.begin(), m_firstOffset.end() - 1, offset);
    const auto block = std::size_t(std::distance(m_firstOffset.begin(), after) - 1);
    return m_firstIndex[block] +
           qsizetype(m_blocks[block]->indexWithin(offset - m_firstOffset[block]));
}

void ParagraphRun::append(const ParagraphRun& run)
{
    for (const SharedBlock& block : run.m_blocks)
        add(block);
}

ParagraphRun ParagraphList::copy(qsizetype first, qsizetype count) const
{
    // Whole blocks in between are shared as they are, and those at the
    // ends cut where the stretch starts and ends.
    ParagraphRun run;
    if (count <= 0)
        return run;
    const auto firstBlock = std::size_t(blockOf(first));
    // With blocks of 4096, 5000 paragraphs from 4000 end at index 8999 in the third block. `from`
    // is 4000 and `to` is 9000 - 8192 = 808, so the run gets 96 + 4096 + 808 paragraphs.
    const auto lastBlock = std::size_t(blockOf(first + count - 1));
    const auto from = std::size_t(first - m_firstIndex[firstBlock]);
    const auto to = std::size_t(first + count - m_firstIndex[lastBlock]);
    if (firstBlock == lastBlock) {
        run.add(slice(m_blocks[firstBlock], from, to));
        return run;
    }
    run.add(slice(m_blocks[firstBlock], from, m_blocks[firstBlock]->size()));
    for (std::size_t b = firstBlock + 1; b < lastBlock; ++b)
        run.add(m_blocks[b]);
    run.add(slice(m_blocks[lastBlock], 0, to));
    return run;
}

ParagraphRun ParagraphList::replace(qsizetype first, qsizetype count,
                                    const ParagraphRun& replacement)
{
    // The blocks the change touches: whole ones in between go out as they
    // are, and those at its ends are cut where it starts and ends.
    const auto firstBlock = std::size_t(blockOf(first));
    // With a `count` of 0 nothing goes out: `from` equals `to`, and the replacement lands between
    // the two halves of one block, or after the last block when `first` is size().
    const auto lastBlock = count > 0 ? std::size_t(blockOf(first + count - 1)) : firstBlock;
    const auto from = std::size_t(first - m_firstIndex[firstBlock]);
    const auto to = std::size_t(first + count - m_firstIndex[lastBlock]);
    // These refer to elements of m_blocks, so they and copy() must be done with before the erase
    // below.
    const SharedBlock& head = m_blocks[firstBlock];
    const SharedBlock& tail = m_blocks[lastBlock];
    ParagraphRun removed = copy(first, count);

    std::vector<SharedBlock> made;
    if (from > 0)
        made.push_back(slice(head, 0, from));
    made.insert(made.end(), replacement.m_blocks.begin(), replacement.m_blocks.end());
    if (to < tail->size())
        made.push_back(slice(tail, to, tail->size()));
    // Only the cut ends and the replacement are joined; the untouched blocks on either side keep
    // their sizes and stay shared.
    made = joinedSmall(made);
    // A list always has a paragraph, so `made` is empty only when there are
    // blocks besides these.
    const auto at = m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(firstBlock),
                                   m_blocks.begin() + std::ptrdiff_t(lastBlock + 1));
    m_blocks.insert(at, made.begin(), made.end());
    updateStarts();
    return removed;
}

qsizetype ParagraphList::blockOf(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index <= m_size);
    // Leaving out the final entry makes an index equal to size() fall in the last block, which
    // replace() needs to add paragraphs at the end.
    const auto after = std::upper_bound(m_firstIndex.begin(), m_firstIndex.end() - 1, index);
    return std::max<qsizetype>(0, std::distance(m_firstIndex.begin(), after) - 1);
}

void ParagraphList::updateStarts()
{
    // One entry more than there are blocks: the last holds the totals. Blocks of 4096 and 10
    // paragraphs give first indexes 0, 4096 and 4106.
    m_firstIndex.assign(m_blocks.size() + 1, 0);
    m_firstOffset.assign(m_blocks.size() + 1, 0);
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        m_firstIndex[b + 1] = m_firstIndex[b] + qsizetype(m_blocks[b]->size());
        m_firstOffset[b + 1] = m_firstOffset[b] + m_blocks[b]->characters;
    }
    m_size = m_firstIndex.back();
}

} // namespace runtime::qt
