#pragma once

#include "runtime/qt/text/TextDocument.h"

#include <QBrush>
#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace runtime::qt {

class LayoutCache;
class LinesInSight;

// How a text view draws its lines: what is selected and in which colours,
// where the caret is and whether it shows, what an input method composes.
struct TextLook
{
    TextSelection selection;
    QString preedit;
    bool caretShown = false;
    int caretWidth = 1;
    QColor text;
    QBrush highlight;
    QBrush highlightedText;
    // A selected line break shows as this much selection after its line.
    qreal lineBreakWidth = 0;
};

// Draws the lines in sight within `area`, as Qt's text boxes draw theirs:
// each chunk in sight whole, placed by its first line in sight, with the
// selection, a selected line break, what an input method composes after the
// caret, and the caret.
void drawLinesInSight(QPainter& painter, LayoutCache& lines, const LinesInSight& shown,
                      const TextLook& look, QRectF area);

} // namespace runtime::qt
