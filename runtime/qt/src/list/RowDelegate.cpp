#include "RowDelegate.h"

namespace runtime::qt {

namespace {

// Characters first measured: more than a list box's width shows at any
// usual size of type, and few enough to lay out in a blink.
constexpr qsizetype firstMeasured = 128;

} // namespace

QString RowDelegate::shownPart(const QString& text, const QFontMetrics& metrics, int width)
{
    // Each try measures twice the characters of the last, so finding the
    // part costs at most twice laying out what is kept. Measuring a part,
    // not the whole text up to it, keeps the rest from being laid out.
    for (qsizetype length = firstMeasured; length < text.size(); length *= 2) {
        if (text[length - 1].isHighSurrogate())
            ++length;
        QString part = text.left(length);
        if (metrics.horizontalAdvance(part) > width)
            return part;
    }
    return text;
}

void RowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Where the part is wider than the row, the style elides it exactly
    // where it would elide all of the text, as long as it keeps the text's
    // start on one line.
    const bool keepsTheStart =
        option->textElideMode == Qt::ElideRight || option->textElideMode == Qt::ElideNone;
    if (keepsTheStart && !option->features.testFlag(QStyleOptionViewItem::WrapText))
        option->text = shownPart(option->text, option->fontMetrics, option->rect.width());
}

} // namespace runtime::qt
