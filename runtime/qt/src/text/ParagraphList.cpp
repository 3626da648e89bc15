#include "ParagraphList.h"

#include <algorithm>
#include <iterator>

namespace runtime::qt {

namespace {

constexpr std::size_t blockSize = 4096;

qint64 charactersWithBreaks(const std::vector<Paragraph>& paragraphs)
{
    qint64 characters = 0;
    for (const Paragraph& paragraph : paragraphs)
        characters += qint64(paragraph.length) + 1;
    return characters;
}

} // namespace

std::size_t ParagraphList::Block::size() const noexcept
{
    return pieces ? count : paragraphs.size();
}

Paragraph ParagraphList::Block::at(std::size_t index) const
{
    if (!pieces)
        return paragraphs[index];
    const std::size_t piece = first + index;
    const std::uint32_t start = (*pieces)[piece];
    // A piece ends where the CR LF before the next one starts.
    const std::uint32_t end = piece + 1 < pieces->size() ? (*pieces)[piece + 1] - 2 : textSize;
    return {start, end - start};
}

qint64 ParagraphList::Block::offsetWithin(std::size_t index) const
{
    if (pieces) // each piece before it is its bytes and a CR LF, which is one character
        return qint64((*pieces)[first + index]) - (*pieces)[first] - qint64(index);
    qint64 offset = 0;
    for (std::size_t i = 0; i < index; ++i)
        offset += qint64(paragraphs[i].length) + 1;
    return offset;
}

std::size_t ParagraphList::Block::indexWithin(qint64 offset) const
{
    if (pieces) {
        // The last paragraph that starts at or before `offset`, found by halving.
        std::size_t low = 1;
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
        if (offset <= start + qint64(paragraphs[i].length))
            return i;
        start += qint64(paragraphs[i].length) + 1;
    }
    return paragraphs.size() - 1;
}

void ParagraphList::assign(const std::shared_ptr<const runtime::PieceStarts>& starts,
                           std::uint32_t textSize)
{
    Q_ASSERT(starts && starts->size() > 0);
    m_blocks.clear();
    for (std::size_t first = 0; first < starts->size(); first += blockSize) {
        auto block = std::make_shared<Block>();
        block->pieces = starts;
        block->first = first;
        block->count = std::min(blockSize, starts->size() - first);
        block->textSize = textSize;
        const Paragraph last = block->at(block->count - 1);
        block->characters = block->offsetWithin(block->count - 1) + last.length + 1;
        m_blocks.push_back(std::move(block));
    }
    updateStarts();
}

Paragraph ParagraphList::at(qsizetype index) const
{
    const auto block = std::size_t(blockOf(index));
    return m_blocks[block]->at(std::size_t(index - m_firstIndex[block]));
}

qint64 ParagraphList::characterCount() const noexcept
{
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
    offset = std::clamp<qint64>(offset, 0, characterCount());
    // The last block starting at or before `offset`.
    const auto after = std::upper_bound(m_firstOffset.begin(), m_firstOffset.end() - 1, offset);
    const auto block = std::size_t(std::distance(m_firstOffset.begin(), after) - 1);
    return m_firstIndex[block] +
           qsizetype(m_blocks[block]->indexWithin(offset - m_firstOffset[block]));
}

std::vector<Paragraph> ParagraphList::replace(qsizetype first, qsizetype count,
                                              const std::vector<Paragraph>& replacement)
{
    // The blocks the change touches are made again from their paragraphs.
    const auto firstBlock = std::size_t(blockOf(first));
    const auto lastBlock = count > 0 ? std::size_t(blockOf(first + count - 1)) : firstBlock;

    std::vector<Paragraph> merged;
    std::vector<Paragraph> removed;
    removed.reserve(std::size_t(count));
    for (std::size_t b = firstBlock; b <= lastBlock; ++b) {
        for (std::size_t i = 0; i < m_blocks[b]->size(); ++i) {
            const qsizetype index = m_firstIndex[b] + qsizetype(i);
            if (index == first)
                merged.insert(merged.end(), replacement.begin(), replacement.end());
            if (index >= first && index < first + count)
                removed.push_back(m_blocks[b]->at(i));
            else
                merged.push_back(m_blocks[b]->at(i));
        }
    }
    if (first == m_firstIndex[lastBlock] + qsizetype(m_blocks[lastBlock]->size()))
        merged.insert(merged.end(), replacement.begin(), replacement.end());

    rebuildBlocks(m_blocks.begin() + std::ptrdiff_t(firstBlock),
                  m_blocks.begin() + std::ptrdiff_t(lastBlock + 1), merged);
    updateStarts();
    return removed;
}

qsizetype ParagraphList::blockOf(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index <= m_size);
    const auto after = std::upper_bound(m_firstIndex.begin(), m_firstIndex.end() - 1, index);
    return std::max<qsizetype>(0, std::distance(m_firstIndex.begin(), after) - 1);
}

void ParagraphList::rebuildBlocks(Blocks::iterator first, Blocks::iterator last,
                                  const std::vector<Paragraph>& paragraphs)
{
    Blocks blocks;
    for (std::size_t start = 0; start < paragraphs.size(); start += blockSize) {
        const std::size_t end = std::min(paragraphs.size(), start + blockSize);
        auto block = std::make_shared<Block>();
        block->paragraphs.assign(paragraphs.begin() + std::ptrdiff_t(start),
                                 paragraphs.begin() + std::ptrdiff_t(end));
        block->characters = charactersWithBreaks(block->paragraphs);
        blocks.push_back(std::move(block));
    }
    const auto at = m_blocks.erase(first, last);
    m_blocks.insert(at, std::make_move_iterator(blocks.begin()),
                    std::make_move_iterator(blocks.end()));
}

void ParagraphList::updateStarts()
{
    m_firstIndex.assign(m_blocks.size() + 1, 0);
    m_firstOffset.assign(m_blocks.size() + 1, 0);
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        m_firstIndex[b + 1] = m_firstIndex[b] + qsizetype(m_blocks[b]->size());
        m_firstOffset[b + 1] = m_firstOffset[b] + m_blocks[b]->characters;
    }
    m_size = m_firstIndex.back();
}

} // namespace runtime::qt
