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

void ParagraphList::clear()
{
    m_blocks.clear();
}

void ParagraphList::append(Paragraph paragraph)
{
    if (m_blocks.empty() || m_blocks.back()->paragraphs.size() == blockSize) {
        m_blocks.push_back(std::make_shared<Block>());
        m_blocks.back()->paragraphs.reserve(blockSize);
    }
    m_blocks.back()->paragraphs.push_back(paragraph);
    m_blocks.back()->characters += qint64(paragraph.length) + 1;
}

void ParagraphList::finish()
{
    updateStarts();
}

Paragraph ParagraphList::at(qsizetype index) const
{
    const qsizetype block = blockOf(index);
    return m_blocks[std::size_t(block)]
        ->paragraphs[std::size_t(index - m_firstIndex[std::size_t(block)])];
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
    qint64 offset = m_firstOffset[block];
    const auto& paragraphs = m_blocks[block]->paragraphs;
    const auto within = std::size_t(index - m_firstIndex[block]);
    for (std::size_t i = 0; i < within; ++i)
        offset += qint64(paragraphs[i].length) + 1;
    return offset;
}

qsizetype ParagraphList::indexAt(qint64 offset) const
{
    offset = std::clamp<qint64>(offset, 0, characterCount());
    // The last block starting at or before `offset`.
    const auto after = std::upper_bound(m_firstOffset.begin(), m_firstOffset.end() - 1, offset);
    const auto block = std::size_t(std::distance(m_firstOffset.begin(), after) - 1);
    qint64 start = m_firstOffset[block];
    qsizetype index = m_firstIndex[block];
    for (const Paragraph& paragraph : m_blocks[block]->paragraphs) {
        if (offset <= start + qint64(paragraph.length))
            return index;
        start += qint64(paragraph.length) + 1;
        ++index;
    }
    return m_size - 1;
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
        for (std::size_t i = 0; i < m_blocks[b]->paragraphs.size(); ++i) {
            const qsizetype index = m_firstIndex[b] + qsizetype(i);
            if (index == first)
                merged.insert(merged.end(), replacement.begin(), replacement.end());
            if (index >= first && index < first + count)
                removed.push_back(m_blocks[b]->paragraphs[i]);
            else
                merged.push_back(m_blocks[b]->paragraphs[i]);
        }
    }
    if (first == m_firstIndex[lastBlock] + qsizetype(m_blocks[lastBlock]->paragraphs.size()))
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
        m_firstIndex[b + 1] = m_firstIndex[b] + qsizetype(m_blocks[b]->paragraphs.size());
        m_firstOffset[b + 1] = m_firstOffset[b] + m_blocks[b]->characters;
    }
    m_size = m_firstIndex.back();
}

} // namespace runtime::qt
