#pragma once

#include "runtime/AppendOnly.h"
#include "runtime/PieceStarts.h"
#include "runtime/Text.h"
#include "runtime/TextRoutines.h"

#include <QAbstractListModel>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace runtime::qt {

// The items of a list box. A row is kept as where its bytes lie in a shared
// buffer, so items cut from one text cost a few bytes each, and the CR LF
// pieces of a text, added in order, nothing each: they are read from the
// starts that the text box and the piece array share. A row is decoded only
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

    // Inline for the next piece of a run, as the load adds millions of them.
    void append(const runtime::Text& item)
    {
        const char* const start = item.bytes().data();
        if (start == m_next.bytes && start != nullptr && item.buffer().get() == m_next.buffer &&
            m_rows < maxRows) {
            const char* const end = start + item.size();
            const runtime::PieceStarts& pieces = *m_next.pieces;
            if (end == m_next.buffer->data() + pieces.endOf(m_next.piece, runtime::crLf.size(),
                                                            m_next.buffer->size())) {
                ++m_rows; // nothing to store
                // The next piece starts after the CR LF that ends this one.
                const std::size_t following = m_next.piece + 1;
                m_next.bytes = following < pieces.size() ? end + runtime::crLf.size() : nullptr;
                m_next.piece = following;
                if (m_batches == 0)
                    announcePendingRows();
                return;
            }
        }
        appendAnew(item);
    }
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
    // Eight bytes a listed row: a list of short lines costs less than its text.
    struct Row
    {
        std::uint32_t offset;
        std::uint32_t length;
    };
    // The rows from `firstRow` on, until the next segment's: in `bytes`,
    // either the buffer's CR LF pieces from piece `first` on (a run), or the
    // rows from m_listed[first] on.
    struct Segment
    {
        std::size_t firstRow;
        runtime::SharedBytes bytes;
        std::shared_ptr<const runtime::PieceStarts> pieces; // null for listed rows
        std::size_t first;
    };

    const Segment& segmentOf(std::size_t row) const;
    // Where row `row` of `segment` lies in its bytes.
    Row rowIn(const Segment& segment, std::size_t row) const;
    // Whether `item` is piece `piece` of the CR LF pieces `pieces` of its buffer.
    static bool isPiece(const runtime::Text& item, const runtime::PieceStarts& pieces,
                        std::size_t piece);
    // Appends an item that does not go on from the last run. It takes its
    // own copy: given a reference, the load's loop would have to keep each
    // line's text in memory for this rarely taken call, where now it stays
    // in registers.
    void appendAnew(runtime::Text item);
    // Takes piece `piece` of the last segment, a run, as the one that would
    // go on from it (none past its pieces' end).
    void expectPiece(std::size_t piece)
    {
        const runtime::PieceStarts& pieces = *m_next.pieces;
        m_next.bytes = piece < pieces.size() ? m_next.buffer->data() + pieces[piece] : nullptr;
        m_next.piece = piece;
    }
    static constexpr std::size_t maxRows = 0x7fff'ffff;
    int findStartingWith(const std::u16string& folded, std::size_t first, std::size_t last) const;
    QString shown(int row, qsizetype limit) const;
    void announcePendingRows();

    // Listed rows in fixed blocks: appending never moves the rows already there.
    using Rows = runtime::AppendOnly<Row, std::size_t{1} << 16>;

    Rows m_listed;
    std::vector<Segment> m_segments;
    // The piece that would go on from the last run: where its bytes start,
    // and which it is. No bytes when the last segment is no run. With it, the
    // run's pieces and bytes, so that the load's check of each piece need
    // not go through the segments.
    struct Next
    {
        const char* bytes = nullptr;
        std::size_t piece = 0;
        const runtime::PieceStarts* pieces = nullptr;
        const std::string_view* buffer = nullptr;
    } m_next;
    std::size_t m_rows = 0;
    std::size_t m_announced = 0; // rows that views know of
    int m_batches = 0;
};

} // namespace runtime::qt
