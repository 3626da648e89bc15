/*
 * Holds a list's rows as ranges in shared text buffers and decodes them to strings only when one
 * is asked for. Rows are grouped in segments, in order of their first row: a segment is either a
 * run of a buffer's CR LF pieces, which needs no entry per row, or a stretch of entries in
 * m_listed. Reading a row finds its segment first, then the offset and length in it. m_rows counts
 * the rows appended and m_announced those the views have been told of; the two differ while a
 * batch is open. The prefix search compares case-folded bytes in place and covers announced rows
 * only.
 */
#include "runtime/qt/list/TextListModel.h"

#include "runtime/DisplayText.h"
#include "runtime/Failure.h"
#include "runtime/qt/DisplayString.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>

namespace runtime::qt {

TextListModel::TextListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

// By value on purpose; see the declaration.
void TextListModel::appendAnew(runtime::Text item) // NOLINT(performance-unnecessary-value-param)
{
    // Both checks come before any member changes, so a refused item leaves the list as it was. The
    // row limit keeps the casts of row numbers to int in range.
    if (m_rows >= maxRows)
        throw runtime::Failure("A list box holds at most 2147483647 items");
    // Offset and end then both fit the 32-bit fields of a Row, and the narrowing casts below lose
    // nothing.
    if (item.offset() + item.size() > std::numeric_limits<std::uint32_t>::max())
        throw runtime::Failure("A list box item must lie in the first 4 GiB of its text");
    const Segment* last = m_segments.empty() ? nullptr : &m_segments.back();
    const auto& pieces = item.buffer().crLfPieces();
    // pieceAt only proposes a piece; isPiece then checks that the item starts and ends exactly
    // where it does. An item that covers part of a line, or several lines, is listed instead.
    if (const std::size_t piece = pieces ? pieces->pieceAt(std::uint32_t(item.offset())) : 0;
        pieces && isPiece(item, *pieces, piece)) {
        m_segments.push_back(Segment{m_rows, item.buffer(), pieces, piece});
        m_next = {nullptr, 0, pieces.get(), m_segments.back().bytes.get()};
        expectPiece(piece + 1);
    } else {
        // A listed segment can grow only while it is the last one and its buffer stays the same.
        // Its entries then lie next to each other in m_listed, which rowIn relies on.
        if (!last || last->bytes != item.buffer() || last->pieces)
            m_segments.push_back(Segment{m_rows, item.buffer(), nullptr, m_listed.size()});
        m_listed.append(Row{std::uint32_t(item.offset()), std::uint32_t(item.size())});
        m_next = {};
    }
    ++m_rows;
    if (m_batches == 0)
        announcePendingRows();
}

void TextListModel::beginBatch()
{
    ++m_batches;
}

// Batches nest: only the call that brings the count back to zero announces the rows. A call with
// no batch open does nothing.
void TextListModel::endBatch()
{
    if (m_batches == 0)
        return;
    --m_batches;
    if (m_batches == 0)
        announcePendingRows();
}

void TextListModel::announcePendingRows()
{
    // With nothing pending, the range below would end before it starts.
    if (m_announced == m_rows)
        return;
    // Both ends are inclusive: with 3 rows announced and 8 held, rows 3 to 7 are inserted.
    beginInsertRows(QModelIndex(), static_cast<int>(m_announced), static_cast<int>(m_rows) - 1);
    // rowCount reads this, so it has to change between the begin and end calls, when views expect
    // the new count.
    m_announced = m_rows;
    endInsertRows();
}

const TextListModel::Segment& TextListModel::segmentOf(std::size_t row) const
{
    // Finds the first segment that starts after the row; the one before it holds the row. With
    // first rows 0, 5 and 9, row 7 stops at 9 and gives the segment from 5.
    const auto after = std::upper_bound(
        m_segments.begin(), m_segments.end(), row,
        [](std::size_t wanted, const Segment& segment) { return wanted < segment.firstRow; });
    return *std::prev(after);
}

TextListModel::Row TextListModel::rowIn(const Segment& segment, std::size_t row) const
{
    if (!segment.pieces)
        return m_listed[segment.first + (row - segment.firstRow)];
    const runtime::PieceStarts& pieces = *segment.pieces;
    const std::size_t piece = segment.first + (row - segment.firstRow);
    // A run keeps only where its pieces start, so the length is worked out from the piece's end.
    const auto end =
        std::uint32_t(pieces.endOf(piece, runtime::crLf.size(), segment.bytes->size()));
    return {pieces[piece], end - pieces[piece]};
}

bool TextListModel::isPiece(const runtime::Text& item, const runtime::PieceStarts& pieces,
                            std::size_t piece)
{
    return piece < pieces.size() && item.offset() == pieces[piece] &&
           item.offset() + item.size() ==
               pieces.endOf(piece, runtime::crLf.size(), item.buffer()->size());
}

runtime::Text TextListModel::item(int row) const
{
    // Checked against m_rows, not the announced count, so rows of an open batch can be read
    // already.
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows)
        throw std::out_of_range("no row " + std::to_string(row) + " in the list");
    const Segment& segment = segmentOf(static_cast<std::size_t>(row));
    if (!segment.bytes)
        return runtime::Text();
    const Row found = rowIn(segment, static_cast<std::size_t>(row));
    return runtime::Text(segment.bytes, found.offset, found.length);
}

QString TextListModel::shown(int row, qsizetype limit) const
{
    const std::string_view bytes = item(row).bytes();
    // A byte is a character (but for a CR LF pair), so cutting the bytes cuts
    // the characters, before anything is decoded.
    if (bytes.size() <= static_cast<std::size_t>(limit))
        return displayString(bytes);
    // The ellipsis comes on top of the limit: with a limit of 5, "abcdefg" shows as "abcde…".
    return displayString(bytes.substr(0, static_cast<std::size_t>(limit))) + u'…';
}

QString TextListModel::wholeItem(int row) const
{
    return displayString(item(row).bytes());
}

QString TextListModel::itemStart(int row, qsizetype characters) const
{
    // The count is in bytes, and a negative one is taken as 0, since the cast would turn it into a
    // huge length.
    const std::string_view bytes = item(row).bytes();
    return displayString(
        bytes.substr(0, static_cast<std::size_t>(std::max<qsizetype>(characters, 0))));
}

namespace {

// Each byte's shown character, case-folded.
const std::array<char16_t, 256>& foldedCharacters()
{
    static const std::array<char16_t, 256> folded = [] {
        std::array<char16_t, 256> table{};
        const std::array<char16_t, 256>& shown = runtime::byteCharacters();
        for (std::size_t byte = 0; byte < table.size(); ++byte)
            table[byte] = QChar(shown[byte]).toCaseFolded().unicode();
        return table;
    }();
    return folded;
}

} // namespace

int TextListModel::findStartingWith(QStringView prefix, int from) const
{
    const auto count = static_cast<std::size_t>(rowCount());
    if (count == 0)
        return -1;
    std::u16string folded;
    folded.reserve(static_cast<std::size_t>(prefix.size()));
    for (const QChar c : prefix)
        folded.push_back(c.toCaseFolded().unicode());
    // The search begins at this row and wraps round: with 10 rows and a start of 7 it tries 7 to
    // 9, then 0 to 6.
    const auto start = static_cast<std::size_t>(std::clamp(from, 0, rowCount() - 1));
    const int found = findStartingWith(folded, start, count);
    return found >= 0 ? found : findStartingWith(folded, 0, start);
}

int TextListModel::findStartingWith(const std::u16string& folded, std::size_t first,
                                    std::size_t last) const
{
    const std::array<char16_t, 256>& characters = foldedCharacters();
    // The bytes an item can start with to start with the prefix.
    std::array<bool, 256> opening{};
    for (std::size_t byte = 0; byte < opening.size(); ++byte)
        opening[byte] = folded.empty() || characters[byte] == folded.front();
    // The segments are walked along with the rows, not looked up for each.
    auto segment = m_segments.begin() + std::distance(m_segments.data(), &segmentOf(first));
    for (std::size_t row = first; row < last; ++row) {
        while (std::next(segment) != m_segments.end() && std::next(segment)->firstRow <= row)
            ++segment;
        if (!segment->bytes)
            continue;
        if (segment->pieces) {
            // The pieces of a run (which hold no CR LF) that cannot start
            // with the prefix are passed over by their first bytes alone,
            // without a look at the text, whose lines lie all over memory.
            const std::size_t end = std::next(segment) != m_segments.end()
                                        ? std::min(last, std::next(segment)->firstRow)
                                        : last;
            // Rows are turned into piece numbers for the call and back after it: in a segment with
            // first row 10 and first piece 3, row 12 is piece 5, and a hit at piece 8 is row 15.
            const std::size_t piece =
                segment->pieces->findFirstByte(segment->first + (row - segment->firstRow),
                                               segment->first + (end - segment->firstRow), opening);
            row = segment->firstRow + (piece - segment->first);
            if (row >= end) {
                // The loop's own increment then moves on to the first row after the run.
                row = end - 1;
                continue;
            }
        }
        const Row found = rowIn(*segment, row);
        // Each shown character takes at least one byte, so a shorter item cannot match. This also
        // keeps the byte reads below inside the item.
        if (found.length < folded.size())
            continue;
        const auto* bytes =
            reinterpret_cast<const unsigned char*>(segment->bytes->data()) + found.offset;
        std::size_t i = 0;
        // Stops at a CR even if its shown character would match, since a CR LF pair has to be
        // compared as one character.
        while (i < folded.size() && characters[bytes[i]] == folded[i] && bytes[i] != '\r')
            ++i;
        if (i == folded.size())
            return static_cast<int>(row);
        // A CR LF inside an item shows as one character: compare its shown
        // text, which is at most twice as many bytes as characters.
        if (i < folded.size() && bytes[i] == '\r' &&
            itemStart(static_cast<int>(row), 2 * static_cast<qsizetype>(folded.size()))
                .startsWith(QStringView(folded), Qt::CaseInsensitive))
            return static_cast<int>(row);
    }
    return -1;
}

int TextListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, and rows of an open batch are not counted yet.
    return parent.isValid() ? 0 : static_cast<int>(m_announced);
}

QVariant TextListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return shown(index.row(), shownCharacters);
    if (role == Qt::ToolTipRole)
        return shown(index.row(), toolTipCharacters);
    return {};
}

} // namespace runtime::qt
