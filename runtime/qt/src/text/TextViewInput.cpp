// What the text view does with keys, the mouse, input methods and its
// context menu.
#include "runtime/qt/text/TextView.h"

#include "LayoutCache.h"
#include "LinesInSight.h"
#include "TextMotion.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleHints>

#include <algorithm>
#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace runtime::qt {

namespace {

// An input method is told the selection when it is at most this long.
constexpr qint64 longestSelectionForInputMethods = 4096;

bool typable(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isPrint() || c.isSurrogate() || c.category() == QChar::Other_Format;
    });
}

// Whether a key types its text. As in Qt's text boxes, Ctrl and Ctrl+Shift
// make a command of it, but Meta, Alt and Ctrl+Alt (AltGr on some keyboards)
// type, and so does a formatting character (a joiner, a direction mark)
// whatever the modifiers.
bool typesText(const QKeyEvent* event)
{
    const QString text = event->text();
    if (!typable(text))
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return text.front().category() == QChar::Other_Format ||
           (modifiers != Qt::ControlModifier &&
            modifiers != (Qt::ControlModifier | Qt::ShiftModifier));
}

struct MovementKey
{
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
};

constexpr std::array movementKeys{
    MovementKey{QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
    MovementKey{QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
    MovementKey{QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
    MovementKey{QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
    MovementKey{QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
    MovementKey{QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
    MovementKey{QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
    MovementKey{QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
    MovementKey{QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock},
    MovementKey{QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock},
    MovementKey{QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
    MovementKey{QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
    MovementKey{QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
    MovementKey{QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
};

constexpr std::array editingKeys{
    QKeySequence::SelectAll,
    QKeySequence::Copy,
    QKeySequence::Cut,
    QKeySequence::Paste,
    QKeySequence::Undo,
    QKeySequence::Redo,
    QKeySequence::Delete,
    QKeySequence::Backspace,
    QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::DeleteEndOfLine,
    QKeySequence::InsertParagraphSeparator,
    QKeySequence::InsertLineSeparator,
};

} // namespace

bool TextView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (overridesShortcut(key)) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool TextView::overridesShortcut(QKeyEvent* event) const
{
    for (const MovementKey& key : movementKeys)
        if (event->matches(key.move) || event->matches(key.select))
            return true;
    for (QKeySequence::StandardKey key : editingKeys)
        if (event->matches(key))
            return true;
    // Typing wins over a shortcut only without modifiers other than Shift, as
    // in Qt's text boxes.
    return !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) &&
           typable(event->text());
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    if (handleMovementKey(event) || handleEditingKey(event)) {
        event->accept();
        return;
    }
    if (typesText(event)) {
        replaceSelection(event->text(), TextDocument::EditKind::typing);
        event->accept();
        return;
    }
    event->ignore();
}

bool TextView::handleMovementKey(QKeyEvent* event)
{
    for (std::size_t i = 0; i < movementKeys.size(); ++i) {
        const MovementKey& key = movementKeys[i];
        const bool select = event->matches(key.select);
        if (!select && !event->matches(key.move))
            continue;
        const Move move = select ? Move::keepAnchor : Move::dropAnchor;
        const auto [from, to] = std::minmax(m_anchor, m_caret);
        switch (key.move) {
        case QKeySequence::MoveToNextChar:
            moveCaret(hasSelection() && !select ? to : motion::nextCharacter(m_document, m_caret),
                      move);
            break;
        case QKeySequence::MoveToPreviousChar:
            moveCaret(hasSelection() && !select ? from
                                                : motion::previousCharacter(m_document, m_caret),
                      move);
            break;
        case QKeySequence::MoveToNextWord:
            moveCaret(motion::nextWord(m_document, m_caret), move);
            break;
        case QKeySequence::MoveToPreviousWord:
            moveCaret(motion::previousWord(m_document, m_caret), move);
            break;
        case QKeySequence::MoveToNextLine:
        case QKeySequence::MoveToPreviousLine: {
            const int lines = key.move == QKeySequence::MoveToNextLine ? 1 : -1;
            // Up on the first line and Down on the last go nowhere and keep
            // the selection; with Shift they select to the text's start or
            // end, as in Qt's text boxes.
            if (const auto target = lineUpOrDown(m_caret, lines))
                moveCaret(*target, move, true);
            else if (select)
                moveCaret(lines > 0 ? m_document.end() : TextPosition{}, move);
            break;
        }
        case QKeySequence::MoveToStartOfLine:
            moveCaret(m_lines->start(m_lines->lineOf(m_caret)), move);
            break;
        case QKeySequence::MoveToEndOfLine:
            moveCaret(m_lines->end(m_lines->lineOf(m_caret), true), move);
            break;
        case QKeySequence::MoveToStartOfBlock:
            moveCaret(motion::startOfParagraph(m_caret), move);
            break;
        case QKeySequence::MoveToEndOfBlock:
            moveCaret(motion::endOfParagraph(m_document, m_caret), move);
            break;
        case QKeySequence::MoveToStartOfDocument:
            moveCaret({}, move);
            break;
        case QKeySequence::MoveToEndOfDocument:
            moveCaret(m_document.end(), move);
            break;
        case QKeySequence::MoveToNextPage:
        case QKeySequence::MoveToPreviousPage:
            turnPage(key.move == QKeySequence::MoveToNextPage, move);
            break;
        default:
            break;
        }
        // As in Qt, a movement key brings the caret into sight even when it
        // could not move.
        ensureVisible(m_caret);
        return true;
    }
    return false;
}

bool TextView::handleEditingKey(QKeyEvent* event)
{
    // Select all and copy leave the view where it is; every other editing key
    // brings the caret into sight, even when it changes nothing, as in Qt.
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return true;
    }
    if (!handleEditingKeyThatReveals(event))
        return false;
    ensureVisible(m_caret);
    return true;
}

bool TextView::handleEditingKeyThatReveals(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Paste))
        // Under X11 Shift+Ctrl+Insert pastes what is selected, as in Qt.
        paste(event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                      event->key() == Qt::Key_Insert
                  ? QClipboard::Selection
                  : QClipboard::Clipboard);
    else if (event->matches(QKeySequence::Undo))
        undo();
    else if (event->matches(QKeySequence::Redo))
        redo();
    else if (event->matches(QKeySequence::InsertParagraphSeparator) ||
             event->matches(QKeySequence::InsertLineSeparator))
        replaceSelection(u"\n"_s, TextDocument::EditKind::other);
    else if (event->matches(QKeySequence::DeleteEndOfLine))
        // As Qt's: from the anchor to the end of the caret's paragraph.
        replace(m_anchor, motion::endOfParagraph(m_document, m_caret), {});
    else if (event->matches(QKeySequence::DeleteStartOfWord) && !hasSelection())
        // The caret first goes to the word's start, as Qt's does.
        replace(m_caret, motion::previousWord(m_document, m_caret), {});
    else if (event->matches(QKeySequence::DeleteEndOfWord) && !hasSelection())
        replace(m_caret, motion::nextWord(m_document, m_caret), {});
    else if (event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord))
        // The caret stays where it is, as Qt's does: a screen reader hears
        // the text go, and no move.
        hasSelection() ? removeSelectedText()
                       : replace(motion::nextCharacter(m_document, m_caret), m_caret, {},
                                 TextDocument::EditKind::deletion);
    else if (event->matches(QKeySequence::Backspace) ||
             event->matches(QKeySequence::DeleteStartOfWord) ||
             (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)))
        hasSelection() ? removeSelectedText()
                       : replace(motion::previousCharacter(m_document, m_caret), m_caret, {},
                                 TextDocument::EditKind::deletion);
    else
        return false;
    return true;
}

std::optional<TextPosition> TextView::lineUpOrDown(TextPosition position, int lines)
{
    VisualLine line = m_lines->lineOf(position);
    const qreal x = m_wantedX >= 0 ? m_wantedX : m_lines->xOf(position);
    for (int i = 0; i < lines; ++i)
        if (!m_lines->next(line))
            return std::nullopt;
    for (int i = 0; i > lines; --i)
        if (!m_lines->previous(line))
            return std::nullopt;
    m_wantedX = x;
    return m_lines->positionAtX(line, x);
}

void TextView::turnPage(bool down, Move move)
{
    ensureVisible(m_caret);
    const VisualLine caretLine = m_lines->lineOf(m_caret);
    if (!m_pageCaretY) {
        const LineInSight* shown = m_shown->find(caretLine);
        m_pageCaretY = shown ? shown->y : 0;
    }
    const qreal remembered = *m_pageCaretY;
    const std::optional<VisualLine> target =
        down ? m_shown->pageDown(caretLine, remembered) : m_shown->pageUp(caretLine, remembered);
    updateScrollBar();
    viewport()->update();
    if (target) {
        const qreal x = m_wantedX >= 0 ? m_wantedX : m_lines->xOf(m_caret);
        moveCaret(m_lines->positionAtX(*target, x), move, true);
        m_wantedX = x;
    }
    m_pageCaretY = remembered;
}

// --- mouse -----------------------------------------------------------------

void TextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    m_selectingWithMouse = true;
    const QPoint point = event->position().toPoint();
    // A third press soon after a double click and near it selects the
    // paragraph with its line break.
    if (!m_tripleClickDeadline.hasExpired() && nearTheDoubleClick(point)) {
        m_tripleClickDeadline = QDeadlineTimer(0);
        const TextSelection paragraph = paragraphAround(m_caret);
        m_clickedWord.reset();
        m_clickedParagraph = paragraph;
        showSelection(paragraph, false, true, Tell::caretAnyway);
        return;
    }
    const TextPosition position = positionAtPoint(point);
    if (event->modifiers() == Qt::ShiftModifier) {
        extendMouseSelection(position, point.x(), true);
        return;
    }
    m_clickedWord.reset();
    m_clickedParagraph.reset();
    moveCaret(position, Move::dropAnchor);
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selectingWithMouse || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint point = event->position().toPoint();
    // Out of the box the view scrolls on its own while the button is held,
    // as Qt's does; a move inside stops it.
    if (event->source() == Qt::MouseEventNotSynthesized) {
        if (viewport()->rect().contains(point))
            m_autoScroll.stop();
        else if (!m_autoScroll.isActive())
            m_autoScroll.start(100, this);
    }
    selectTo(point);
}

// Near as Qt's text box measures it: from where the double click was, both
// points counted from the start of the paragraph at the top when each was
// made (so after the view scrolls within a paragraph the same text is near).
bool TextView::nearTheDoubleClick(QPoint point) const
{
    const int near = QApplication::startDragDistance();
    const QPointF pressed(point.x(), point.y() + m_shown->scrolledInTopParagraph());
    return (pressed - m_doubleClickPoint).toPoint().manhattanLength() < near;
}

void TextView::selectTo(QPoint point)
{
    // As in Qt, the mouse moving does not scroll, though the selection goes
    // on to where it is past the edge; the autoscroll scrolls.
    extendMouseSelection(positionAtPoint(point), point.x(), false);
}

void TextView::extendMouseSelection(TextPosition position, int x, bool reveal)
{
    if (m_clickedParagraph)
        extendByParagraphs(position, reveal);
    else if (m_clickedWord)
        extendByWords(position, x, reveal);
    else
        showSelection({m_anchor, position}, false, reveal);
}

void TextView::extendByWords(TextPosition position, int x, bool reveal)
{
    const auto [wordStart, wordEnd] = std::minmax(m_clickedWord->anchor, m_clickedWord->caret);
    if (position >= wordStart && position <= wordEnd) {
        showSelection(*m_clickedWord, false, reveal);
        return;
    }
    // The caret goes to whichever end of the word under the mouse is nearer,
    // and only while the mouse is over that word.
    const TextPosition start = motion::startOfWord(m_document, position);
    const TextPosition end = motion::endOfWord(m_document, start);
    const VisualLine line = m_lines->lineOf(start);
    if (end == start || m_lines->lineOf(end) != line)
        return;
    const qreal startX = m_lines->xOf(start) + LinesInSight::margin;
    const qreal endX = m_lines->xOf(end) + LinesInSight::margin;
    if (x < startX || x > endX)
        return;
    const TextPosition anchor = position < m_clickedWord->caret ? wordEnd : wordStart;
    showSelection({anchor, x - startX < endX - x ? start : end}, false, reveal);
}

void TextView::extendByParagraphs(TextPosition position, bool reveal)
{
    const auto [first, last] = std::minmax(m_clickedParagraph->anchor, m_clickedParagraph->caret);
    if (position >= first && position <= last) {
        showSelection(*m_clickedParagraph, false, reveal);
        return;
    }
    if (position < m_clickedParagraph->caret)
        showSelection({last, motion::startOfParagraph(position)}, false, reveal);
    else
        showSelection({first, paragraphAround(position).caret}, false, reveal);
}

TextSelection TextView::paragraphAround(TextPosition position) const
{
    const TextPosition end = motion::endOfParagraph(m_document, position);
    return {motion::startOfParagraph(position), motion::nextCharacter(m_document, end)};
}

void TextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        // Some styles keep the caret off while text is selected.
        if (hasSelection() && !style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected))
            m_caretShown = false;
        viewport()->update(characterRect(m_caret).adjusted(-2, 0, 2, 0));
        return;
    }
    if (event->timerId() != m_autoScroll.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    selectTo(point);
    // Further out, faster: as in Qt, every 4.9 s over the distance squared,
    // and at most every 100 ms.
    const QRect visible = viewport()->rect();
    const int deltaY =
        std::max(point.y() - visible.top(), visible.bottom() - point.y()) - visible.height();
    const int deltaX =
        std::max(point.x() - visible.left(), visible.right() - point.x()) - visible.width();
    const int delta = std::max(deltaX, deltaY);
    if (delta < 0)
        return;
    const int clamped = std::max(delta, 7);
    m_autoScroll.start(4900 / (clamped * clamped), this);
    // As in Qt's, the selection went to the mouse before the line scrolls.
    if (deltaY > 0)
        scrollLines(point.y() < visible.center().y() ? -1 : 1);
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        // Under X11 the middle button pastes what is selected anywhere.
        event->accept();
        moveCaret(positionAtPoint(event->position().toPoint()), Move::dropAnchor);
        paste(QClipboard::Selection);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // A drag let go past the edge brings the caret into sight, as in Qt's.
    if (m_autoScroll.isActive() && event->source() == Qt::MouseEventNotSynthesized) {
        m_autoScroll.stop();
        ensureVisible(m_caret);
    }
    m_autoScroll.stop();
    if (m_selectingWithMouse)
        offerSelection();
    m_selectingWithMouse = false;
    event->accept();
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    // The button is down again: a drag from here goes by words.
    m_selectingWithMouse = true;
    const QPoint point = event->position().toPoint();
    const TextPosition position = positionAtPoint(point);
    // On an empty line the caret only goes there.
    TextSelection word{position, position};
    if (const VisualLine line = m_lines->lineOf(position);
        m_lines->start(line) != m_lines->end(line)) {
        const auto [start, end] = motion::wordUnderCaret(m_document, position);
        word = {start, end};
    }
    m_clickedParagraph.reset();
    m_clickedWord = word;
    // The press before has scrolled; like Qt's, the double click does not.
    showSelection(word, false, false, Tell::caretAnyway);
    offerSelection();
    m_doubleClickPoint = QPointF(point.x(), point.y() + m_shown->scrolledInTopParagraph());
    m_tripleClickDeadline = QDeadlineTimer(QApplication::doubleClickInterval());
}

// The wheel scrolls as Qt's scroll bars do: wheelScrollLines() lines a
// notch, a fraction of a notch adding up until it makes a line, never more
// than a page at once; with Shift or Ctrl a page a notch.
void TextView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const qreal notches =
        -qreal(event->angleDelta().y()) / qreal(QWheelEvent::DefaultDeltasPerStep);
    const int page = m_shown->lastPageLineCount();
    int lines = 0;
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
        m_wheelLines = 0;
        lines = std::clamp(int(notches * page), -page, page);
    } else {
        const qreal turned = notches * QApplication::wheelScrollLines();
        if (m_wheelLines * turned < 0) // the wheel turned back
            m_wheelLines = 0;
        m_wheelLines += turned;
        lines = std::clamp(int(m_wheelLines), -page, page);
        m_wheelLines -= int(m_wheelLines);
    }
    const VisualLine before = m_shown->top();
    if (lines != 0)
        scrollLines(lines);
    const bool atEnd = m_wheelLines > 0 ? m_shown->atLastTop() : m_shown->top() == VisualLine{};
    if (m_shown->top() == before && (lines != 0 || atEnd))
        m_wheelLines = 0;
}

void TextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlinking();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    viewport()->update();
}

void TextView::restartBlinking()
{
    m_caretShown = true;
    // Half the flash time on, half off; a flash time of 0 is a steady caret,
    // as an accessibility setting may ask.
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime > 0)
        m_blink.start(flashTime / 2, this);
    else
        m_blink.stop();
}

// --- context menu ----------------------------------------------------------

// The actions, their names and their texts are those of QPlainTextEdit's
// menu, texts in the same translation context, so that a catalogue of Qt's
// translates ours as it translates Qt's.
QMenu* TextView::createStandardContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // Like Qt's, the shortcut shows after a tab where the platform shows them.
    const bool showShortcuts =
        !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
        QGuiApplication::styleHints()->showShortcutsInContextMenus();
    // The actions act on the box while it lives: a menu a caller keeps
    // longer than the box does nothing then.
    const auto add = [this, menu, showShortcuts](const char* text, QKeySequence::StandardKey key,
                                                 const char* name, bool enabled, auto slot) {
        QString label = QCoreApplication::translate("QWidgetTextControl", text);
        if (const QKeySequence shortcut(key); showShortcuts && !shortcut.isEmpty())
            label += u'\t' + shortcut.toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(label);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, this, slot);
    };
    const bool hasText = m_document.characterCount() > 0;
    const bool canPaste = !QGuiApplication::clipboard()->text().isEmpty();
    add("&Undo", QKeySequence::Undo, "edit-undo", m_document.canUndo(), [this] { undo(); });
    add("&Redo", QKeySequence::Redo, "edit-redo", m_document.canRedo(), [this] { redo(); });
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", hasSelection(), [this] { cut(); });
    add("&Copy", QKeySequence::Copy, "edit-copy", hasSelection(), [this] { copy(); });
    add("&Paste", QKeySequence::Paste, "edit-paste", canPaste, [this] { paste(); });
    add("Delete", QKeySequence::UnknownKey, "edit-delete", hasSelection(),
        [this] { removeSelectedText(); });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, "select-all", hasText, [this] { selectAll(); });
    return menu;
}

void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- input methods ---------------------------------------------------------

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->replacementLength() > 0 && !hasSelection()) {
        const qsizetype from = std::max<qsizetype>(0, m_caret.column + event->replacementStart());
        m_anchor = m_document.clamped({m_caret.paragraph, from});
        m_caret = m_document.clamped({m_caret.paragraph, from + event->replacementLength()});
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0)
        replaceSelection(event->commitString(), TextDocument::EditKind::typing);
    m_preedit = event->preeditString();
    viewport()->update();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The input method sees the caret's chunk of its paragraph.
    const qsizetype chunk = m_lines->chunkAt(m_caret);
    const qsizetype chunkStart = m_lines->chunkStart(m_caret.paragraph, chunk);
    const qsizetype chunkEnd = m_lines->chunkStart(m_caret.paragraph, chunk + 1);
    const auto inChunk = [&](TextPosition position) {
        if (position.paragraph != m_caret.paragraph)
            return int(position < m_caret ? 0 : chunkEnd - chunkStart);
        return int(std::clamp(position.column, chunkStart, chunkEnd) - chunkStart);
    };
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
        return characterRect(m_caret);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return inChunk(m_caret);
    case Qt::ImAnchorPosition:
        return inChunk(m_anchor);
    case Qt::ImAbsolutePosition:
        return qint64(m_document.offsetOf(m_caret));
    case Qt::ImSurroundingText:
        return m_document.paragraphText(m_caret.paragraph, chunkStart, chunkEnd - chunkStart);
    case Qt::ImTextBeforeCursor:
        return m_document.paragraphText(m_caret.paragraph, chunkStart, m_caret.column - chunkStart);
    case Qt::ImTextAfterCursor:
        return m_document.paragraphText(m_caret.paragraph, m_caret.column,
                                        chunkEnd - m_caret.column);
    case Qt::ImCurrentSelection: {
        const auto [from, to] = std::minmax(m_anchor, m_caret);
        return m_document.offsetOf(to) - m_document.offsetOf(from) <=
                       longestSelectionForInputMethods
                   ? selectedText()
                   : QString();
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace runtime::qt
