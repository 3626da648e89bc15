#pragma once

#include "runtime/Text.h"

#include <QAbstractListModel>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace runtime::qt {

// The items of a list box. A row is kept as where its bytes lie in a shared
// buffer, so items cut from one text cost a few words each; it is decoded only
// when a view asks for it, and only as much of it as a view can show.
class TextListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    // Views get at most this many characters of a row, tool tips fewer; the
    // rest is cut off with "…". A 257-pixel column shows far less, and a view
    // lays out all the text it is given, however long.
    static constexpr qsizetype shownCharacters = 4000;
    static constexpr qsizetype toolTipCharacters = 1000;

    explicit TextListModel(QObject* parent = nullptr);

    void append(const runtime::Text& item);
    runtime::Text item(int row) const;
    QString wholeItem(int row) const;
    // The first `characters` characters of a row, or all of a shorter one.
    QString itemStart(int row, qsizetype characters) const;
    // The first row from `from` on, coming round after the last, whose shown
    // text starts with `prefix` whatever the case (as QString::startsWith
    // with Qt::CaseInsensitive has it); -1 for none. It compares bytes, not
    // decoded text, so that it goes through millions of rows in a blink.
    int findStartingWith(QStringView prefix, int from) const;

    // Between these, appended rows are stored but views hear of them only at
    // the end, all at once: one notice instead of one per row.
    void beginBatch();
    void endBatch();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // Eight bytes a row: a list of short lines costs less than its text.
    struct Row
    {
        std::uint32_t offset;
        std::uint32_t length;
    };
    // The buffer that rows from `firstRow` on lie in, until the next one.
    struct Buffer
    {
        std::size_t firstRow;
        runtime::SharedBytes bytes;
    };

    const Buffer& bufferOf(std::size_t row) const;
    int findStartingWith(const std::u16string& folded, std::size_t first, std::size_t last) const;
    QString shown(int row, qsizetype limit) const;
    void announcePendingRows();

    // Rows in fixed blocks: appending never moves the rows already there.
    class Rows
    {
    public:
        std::size_t size() const noexcept { return m_size; }
        const Row& operator[](std::size_t row) const
        {
            return m_blocks[row / blockRows][row % blockRows];
        }
        void append(Row row);

    private:
        static constexpr std::size_t blockRows = 1 << 16;
        std::vector<std::unique_ptr<Row[]>> m_blocks;
        std::size_t m_size = 0;
    };

    Rows m_rows;
    std::vector<Buffer> m_buffers;
    std::size_t m_announced = 0; // rows that views know of
    int m_batches = 0;
};

} // namespace runtime::qt
