/*
 * Presents appended texts as a flat Qt list, storing each row as an offset and a length, with one
 * buffer entry for each run of consecutive rows that share a buffer.
 */
#include "runtime/qt/TextListModel.h"

#include "runtime/Failure.h"
#include "runtime/qt/DisplayString.h"

#include <algorithm>
#include <limits>

namespace runtime::qt {

TextListModel::TextListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void TextListModel::append(const runtime::Text& item)
{
    const auto row = static_cast<int>(m_rows.size());
    // Checked before beginInsertRows, so that a throw leaves no insertion open.
    if (m_rows.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw runtime::Failure("A list box holds at most 2147483647 items");
    beginInsertRows(QModelIndex(), row, row);
    // Comes before the row is pushed, while m_rows.size() is still the new row's index.
    if (m_buffers.empty() || m_buffers.back().bytes != item.buffer())
        m_buffers.push_back(Buffer{m_rows.size(), item.buffer()});
    m_rows.push_back(Row{item.offset(), item.size()});
    endInsertRows();
}

const TextListModel::Buffer& TextListModel::bufferOf(std::size_t row) const
{
    // With runs starting at rows 0 and 3, row 2 finds the run at 3 and steps back to the one at 0.
    const auto after = std::upper_bound(
        m_buffers.begin(), m_buffers.end(), row,
        [](std::size_t wanted, const Buffer& buffer) { return wanted < buffer.firstRow; });
    return *std::prev(after);
}

runtime::Text TextListModel::item(int row) const
{
    // at() throws for a row out of range, negative ones included, before bufferOf searches.
    const Row& found = m_rows.at(static_cast<std::size_t>(row));
    const Buffer& buffer = bufferOf(static_cast<std::size_t>(row));
    if (!buffer.bytes)
        return runtime::Text();
    return runtime::Text(buffer.bytes, found.offset, found.length);
}

int TextListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant TextListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole)
        return {};
    return displayString(item(index.row()).bytes());
}

} // namespace runtime::qt
