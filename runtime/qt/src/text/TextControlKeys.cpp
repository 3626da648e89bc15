// What each key does in a text box: which keys are the box's own rather
// than shortcuts', and the move or the edit each one makes.
#include "TextControl.h"

#include "LinesInSight.h"
#include "TextMotion.h"
#include "layout/LayoutCache.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace runtime::qt {

namespace {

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

bool TextControl::overridesShortcut(const QKeyEvent* event)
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

bool TextControl::keyPress(const QKeyEvent* event)
{
    if (movementKey(event) || editingKey(event))
        return true;
    if (!typesText(event))
        return false;
    replaceSelection(event->text(), TextDocument::EditKind::typing);
    return true;
}

bool TextControl::movementKey(const QKeyEvent* event)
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
            moveCaret(m_lines.start(m_lines.lineOf(m_caret)), move);
            break;
        case QKeySequence::MoveToEndOfLine:
            moveCaret(m_lines.end(m_lines.lineOf(m_caret), true), move);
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
        m_surface.reveal(m_caret);
        return true;
    }
    return false;
}

bool TextControl::editingKey(const QKeyEvent* event)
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
    if (!editingKeyThatReveals(event))
        return false;
    m_surface.reveal(m_caret);
    return true;
}

bool TextControl::editingKeyThatReveals(const QKeyEvent* event)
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

std::optional<TextPosition> TextControl::lineUpOrDown(TextPosition position, int lines)
{
    VisualLine line = m_lines.lineOf(position);
    const qreal x = m_wantedX >= 0 ? m_wantedX : m_lines.xOf(position);
    for (int i = 0; i < lines; ++i)
        if (!m_lines.next(line))
            return std::nullopt;
    for (int i = 0; i > lines; --i)
        if (!m_lines.previous(line))
            return std::nullopt;
    m_wantedX = x;
    return m_lines.positionAtX(line, x);
}

void TextControl::turnPage(bool down, Move move)
{
    m_surface.reveal(m_caret);
    const VisualLine caretLine = m_lines.lineOf(m_caret);
    if (!m_pageCaretY) {
        const LineInSight* shown = m_shown.find(caretLine);
        m_pageCaretY = shown ? shown->y : 0;
    }
    const qreal remembered = *m_pageCaretY;
    const std::optional<VisualLine> target =
        down ? m_shown.pageDown(caretLine, remembered) : m_shown.pageUp(caretLine, remembered);
    m_surface.scrolled();
    if (target) {
        const qreal x = m_wantedX >= 0 ? m_wantedX : m_lines.xOf(m_caret);
        moveCaret(m_lines.positionAtX(*target, x), move, true);
        m_wantedX = x;
    }
    m_pageCaretY = remembered;
}

} // namespace runtime::qt
