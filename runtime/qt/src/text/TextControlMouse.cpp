// What the mouse does in a text box: clicks place the caret, a double click
// selects a word, a third click its paragraph, and a drag goes on by what the
// clicks selected, as in Qt's text boxes.
#include "TextControl.h"

#include "LinesInSight.h"
#include "TextMotion.h"
#include "layout/LayoutCache.h"

#include <QApplication>

#include <algorithm>
#include <optional>

namespace runtime::qt {

namespace {

// What a double or triple click took, to extend by; as in Qt's box, one that
// holds nothing (a double click where no word is) is none.
std::optional<TextSelection> unitToExtend(TextSelection unit)
{
    if (unit.anchor == unit.caret)
        return std::nullopt;
    return unit;
}

} // namespace

void TextControl::press(QPoint point, Qt::KeyboardModifiers modifiers)
{
    m_selectingWithMouse = true;
    m_pressed = true;
    // A third press soon after a double click and near it selects the
    // paragraph with its line break.
    if (!m_tripleClickDeadline.hasExpired() && nearTheDoubleClick(point)) {
        m_tripleClickDeadline = QDeadlineTimer(0);
        const TextSelection paragraph = paragraphAround(m_caret);
        m_clickedWord.reset();
        m_clickedParagraph = unitToExtend(paragraph);
        showSelection(paragraph, false, true, Tell::caretAnyway);
        return;
    }
    const TextPosition position = m_shown.positionAt(point);
    if (modifiers == Qt::ShiftModifier) {
        extendMouseSelection(position, point.x(), true);
        return;
    }
    forgetClickedUnits();
    moveCaret(position, Move::dropAnchor);
}

void TextControl::doubleClick(QPoint point)
{
    // The button is down again: a drag from here goes by words.
    m_selectingWithMouse = true;
    const TextPosition position = m_shown.positionAt(point);
    // On an empty line the caret only goes there.
    TextSelection word{position, position};
    if (const VisualLine line = m_lines.lineOf(position);
        m_lines.start(line) != m_lines.end(line)) {
        const auto [start, end] = motion::wordUnderCaret(m_document, position);
        word = {start, end};
    }
    m_clickedParagraph.reset();
    m_clickedWord = unitToExtend(word);
    // The press before has scrolled; like Qt's, the double click does not.
    showSelection(word, false, false, Tell::caretAnyway);
    offerSelection();
    m_doubleClickPoint = QPointF(point.x(), point.y() + m_shown.scrolledInTopParagraph());
    m_tripleClickDeadline = QDeadlineTimer(QApplication::doubleClickInterval());
}

// Near as Qt's text box measures it: from where the double click was, both
// points counted from the start of the paragraph at the top when each was
// made (so after the view scrolls within a paragraph the same text is near).
bool TextControl::nearTheDoubleClick(QPoint point) const
{
    const int near = QApplication::startDragDistance();
    const QPointF pressed(point.x(), point.y() + m_shown.scrolledInTopParagraph());
    return (pressed - m_doubleClickPoint).toPoint().manhattanLength() < near;
}

void TextControl::dragTo(QPoint point)
{
    // As in Qt, the mouse moving does not scroll, though the selection goes
    // on to where it is past the edge; the widget's autoscroll scrolls. A
    // double click is no press to Qt's box: after one that found no word, a
    // drag has nothing to go on from and selects nothing.
    if (!m_pressed && !m_clickedWord && !m_clickedParagraph)
        return;
    extendMouseSelection(m_shown.positionAt(point), point.x(), false);
}

void TextControl::release()
{
    if (m_selectingWithMouse)
        offerSelection();
    m_selectingWithMouse = false;
    m_pressed = false;
}

void TextControl::pasteSelectionAt(QPoint point)
{
    moveCaret(m_shown.positionAt(point), Move::dropAnchor);
    paste(QClipboard::Selection);
}

void TextControl::extendMouseSelection(TextPosition position, int x, bool reveal)
{
    if (m_clickedParagraph)
        extendByParagraphs(*m_clickedParagraph, position, reveal);
    else if (m_clickedWord)
        extendByWords(*m_clickedWord, position, x, reveal);
    else
        showSelection({m_anchor, position}, false, reveal);
}

void TextControl::extendByWords(TextSelection word, TextPosition position, int x, bool reveal)
{
    const auto [wordStart, wordEnd] = std::minmax(word.anchor, word.caret);
    if (position >= wordStart && position <= wordEnd) {
        showSelection(word, false, reveal);
        return;
    }
    // The caret goes to whichever end of the word under the mouse is nearer,
    // and only while the mouse is over that word. Qt's box finds that word
    // by moving a cursor to the word's start and on to its end, and where
    // either move cannot be made, leaves the selection as it is.
    if (motion::noWordStartFrom(m_document, position))
        return;
    const TextPosition start = motion::startOfWord(m_document, position);
    if (start.column >= m_document.paragraphLength(start.paragraph))
        return;
    const TextPosition end = motion::endOfWord(m_document, start);
    const VisualLine line = m_lines.lineOf(start);
    if (end == start || m_lines.lineOf(end) != line)
        return;
    const qreal startX = m_lines.xOf(start) + LinesInSight::margin;
    const qreal endX = m_lines.xOf(end) + LinesInSight::margin;
    if (x < startX || x > endX)
        return;
    const TextPosition anchor = position < word.caret ? wordEnd : wordStart;
    showSelection({anchor, x - startX < endX - x ? start : end}, false, reveal);
}

void TextControl::extendByParagraphs(TextSelection paragraph, TextPosition position, bool reveal)
{
    const auto [first, last] = std::minmax(paragraph.anchor, paragraph.caret);
    if (position >= first && position <= last) {
        showSelection(paragraph, false, reveal);
        return;
    }
    if (position < paragraph.caret)
        showSelection({last, motion::startOfParagraph(position)}, false, reveal);
    else
        showSelection({first, paragraphAround(position).caret}, false, reveal);
}

TextSelection TextControl::paragraphAround(TextPosition position) const
{
    const TextPosition end = motion::endOfParagraph(m_document, position);
    return {motion::startOfParagraph(position), motion::nextCharacter(m_document, end)};
}

} // namespace runtime::qt
