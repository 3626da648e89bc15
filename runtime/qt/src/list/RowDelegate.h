#pragma once

#include <QStyledItemDelegate>

namespace runtime::qt {

// Draws and measures a list's rows as Qt's own delegate does, but hands the
// style only as much of a long row as the row can show, where the row is one
// line that shows its start. The style lays out all of the text it is given
// and only then elides it to the row's width, so a row of thousands of
// characters would cost thousands of glyphs whenever it is drawn, where a
// few dozen show.
class RowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The start of `text` that is already wider than `width` pixels in
    // `metrics`, or all of `text` when that is no wider.
    static QString shownPart(const QString& text, const QFontMetrics& metrics, int width);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace runtime::qt
