// What the text view does with keys, the mouse, input methods and its
// context menu.
#include "runtime/qt/text/TextView.h"

#include "ShownLines.h"
#include "TextLines.h"
#include "TextMotion.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleHints>

#include <algorithm>
#include <array>

namespace runtime::qt {

namespace {

// An input method is told the selection when it is at most this long.
constexpr qint64 longestSelectionForInputMethods = 4096;

bool typable(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                          [](QChar c) { return c.isPrint() || c.isSurrogate(); });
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
    return !(event->modifiers() & Qt::ControlModifier) && typable(event->text());
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    if (handleMovementKey(event) || handleEditingKey(event)) {
        event->accept();
        return;
    }
    const bool command = (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                         !(event->modifiers() & Qt::AltModifier);
    if (!command && typable(event->text())) {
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
            moveCaret(lineUpOrDown(m_caret, lines), move, true);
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
        case QKeySequence::MoveToPreviousPage: {
            // The page turns and the caret goes with it.
            const int lines = std::max(1, m_shown->wholeLineCount() - 1) *
                              (key.move == QKeySequence::MoveToNextPage ? 1 : -1);
            const TextPosition target = lineUpOrDown(m_caret, lines);
            scrollLines(lines);
            moveCaret(target, move, true);
            break;
        }
        default:
            break;
        }
        return true;
    }
    return false;
}

bool TextView::handleEditingKey(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else if (event->matches(QKeySequence::Undo))
        undo();
    else if (event->matches(QKeySequence::Redo))
        redo();
    else if (event->matches(QKeySequence::InsertParagraphSeparator) ||
             event->matches(QKeySequence::InsertLineSeparator))
        replaceSelection(u"\n"_qs, TextDocument::EditKind::other);
    else if (event->matches(QKeySequence::DeleteStartOfWord) && !hasSelection())
        replace(motion::previousWord(m_document, m_caret), m_caret, {});
    else if (event->matches(QKeySequence::DeleteEndOfWord) && !hasSelection())
        replace(m_caret, motion::nextWord(m_document, m_caret), {});
    else if (event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord))
        hasSelection() ? removeSelectedText()
                       : replace(m_caret, motion::nextCharacter(m_document, m_caret), {});
    else if (event->matches(QKeySequence::Backspace) ||
             event->matches(QKeySequence::DeleteStartOfWord) ||
             (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)))
        hasSelection() ? removeSelectedText()
                       : replace(motion::previousCharacter(m_document, m_caret), m_caret, {});
    else
        return false;
    return true;
}

TextPosition TextView::lineUpOrDown(TextPosition position, int lines)
{
    VisualLine line = m_lines->lineOf(position);
    const qreal x = m_wantedX >= 0 ? m_wantedX : m_lines->xOf(position);
    for (int i = 0; i < lines; ++i)
        if (!m_lines->next(line))
            return m_document.end();
    for (int i = 0; i > lines; --i)
        if (!m_lines->previous(line))
            return {};
    m_wantedX = x;
    return m_lines->positionAtX(line, x);
}

// --- mouse -----------------------------------------------------------------

void TextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    moveCaret(positionAtPoint(event->position().toPoint()),
              extend ? Move::keepAnchor : Move::dropAnchor);
    m_selectingWithMouse = true;
    event->accept();
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selectingWithMouse || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    QPoint point = event->position().toPoint();
    // Dragging past the top or the bottom scrolls a line a move.
    if (point.y() < 0)
        scrollLines(-1);
    else if (point.y() >= viewport()->height())
        scrollLines(1);
    point.setY(std::clamp(point.y(), 0, viewport()->height() - 1));
    moveCaret(positionAtPoint(point), Move::keepAnchor);
    event->accept();
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_selectingWithMouse = false;
    event->accept();
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const auto [start, end] =
        motion::wordAround(m_document, positionAtPoint(event->position().toPoint()));
    setSelection({start, end});
    event->accept();
}

void TextView::wheelEvent(QWheelEvent* event)
{
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder %= QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        scrollLines(-steps * QApplication::wheelScrollLines());
    event->accept();
}

void TextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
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
    const auto add = [menu, showShortcuts](const char* text, QKeySequence::StandardKey key,
                                           const char* name, bool enabled, auto slot) {
        QString label = QCoreApplication::translate("QWidgetTextControl", text);
        if (const QKeySequence shortcut(key); showShortcuts && !shortcut.isEmpty())
            label += u'\t' + shortcut.toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(label);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, slot);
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
