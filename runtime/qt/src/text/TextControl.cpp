// The control's selection, its edits, the clipboard, undo and redo, input
// methods and the context menu. What keys do is in TextControlKeys.cpp, what
// the mouse does in TextControlMouse.cpp.
#include "TextControl.h"

#include "LinesInSight.h"
#include "PromisedText.h"
#include "QtRunning.h"
#include "layout/LayoutCache.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleHints>
#include <QTimerEvent>

#include <algorithm>

namespace runtime::qt {

namespace {

// An input method is told the selection when it is at most this long.
constexpr qint64 longestSelectionForInputMethods = 4096;

std::pair<TextPosition, TextPosition> ordered(TextSelection selection)
{
    return std::minmax(selection.anchor, selection.caret);
}

} // namespace

TextControl::TextControl(TextDocument& document, LayoutCache& lines, LinesInSight& shown,
                         TextSurface& surface, QWidget& box)
    : m_document(document)
    , m_lines(lines)
    , m_shown(shown)
    , m_surface(surface)
    , m_box(box)
    , m_announcer(&box)
{
}

TextControl::~TextControl() = default;

QString TextControl::selectedText() const
{
    return m_document.text(m_anchor, m_caret);
}

void TextControl::setText(const runtime::Text& text, bool tell)
{
    // A screen reader that could see the box hears of the new text, as from
    // Qt's box, when it is short enough to tell, and of where the caret and
    // the selection went.
    const qint64 oldCount = m_document.characterCount();
    const bool tellText = tell && TextAnnouncer::toldWhole(oldCount, qint64(text.size()));
    const QString removed = tellText ? m_document.text({}, m_document.end()) : QString();
    m_document.setText(text);
    m_lines.clear();
    m_shown.reset();
    m_anchor = m_caret = {};
    if (tellText)
        m_announcer.textChange(0, removed, m_document.text({}, m_document.end()));
    if (tell)
        announceCaret(Tell::changes);
    m_announcer.startAnew();
    m_wantedX = -1;
    // As in Qt's box, a text set anew keeps nothing of what the user did:
    // no page the keys were turning, no word or paragraph a click selected.
    m_pageCaretY.reset();
    forgetClickedUnits();
    m_surface.scrolled();
}

void TextControl::keepCaretX()
{
    if (m_wantedX < 0)
        m_wantedX = m_lines.xOf(m_caret);
}

void TextControl::moveCaret(TextPosition position, Move move, bool keepColumn)
{
    const bool keep = move == Move::keepAnchor;
    showSelection({keep ? m_anchor : position, position}, keepColumn, true,
                  keep ? Tell::selectionAnyway : Tell::changes);
}

void TextControl::showSelection(TextSelection selection, bool keepColumn, bool reveal, Tell tell)
{
    if (!keepColumn)
        m_wantedX = -1;
    if (selection.caret != m_caret)
        m_pageCaretY.reset();
    m_anchor = m_document.clamped(selection.anchor);
    m_caret = m_document.clamped(selection.caret);
    if (reveal)
        m_surface.reveal(m_caret);
    restartBlinking();
    m_surface.repaint();
    announceCaret(tell);
}

void TextControl::announceCaret(Tell tell)
{
    m_announcer.caret(
        m_document.offsetOf(m_anchor), m_document.offsetOf(m_caret),
        {.selectionAnyway = tell == Tell::selectionAnyway || tell == Tell::selectionOnly,
         .caretAnyway = tell == Tell::caretAnyway,
         .caret = tell != Tell::selectionOnly});
}

void TextControl::focusChanged()
{
    restartBlinking();
    m_surface.repaint();
}

void TextControl::restartBlinking()
{
    m_caretShown = true;
    // Half the flash time on, half off; a flash time of 0 is a steady caret,
    // as an accessibility setting may ask.
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (m_box.hasFocus() && flashTime > 0)
        m_blink.start(flashTime / 2, this);
    else
        m_blink.stop();
}

void TextControl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_blink.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    // Some styles keep the caret off while text is selected.
    if (hasSelection() && !m_box.style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected))
        m_caretShown = false;
    m_surface.repaintCaret();
}

// --- edits -----------------------------------------------------------------

void TextControl::replace(TextPosition from, TextPosition to, const QString& text,
                          TextDocument::EditKind kind)
{
    m_anchor = m_document.clamped(from);
    m_caret = m_document.clamped(to);
    replaceSelection(text, kind);
}

void TextControl::removeSelectedText()
{
    if (hasSelection())
        replaceSelection({}, TextDocument::EditKind::other);
}

void TextControl::replaceSelection(const QString& text, TextDocument::EditKind kind)
{
    const auto ends = ordered(selection());
    const TextPosition from = ends.first;
    const TextPosition to = ends.second;
    replaceBetween(from, to, text.size(), true,
                   [&] { return m_document.replaceKeeping(from, to, text, kind); });
}

void TextControl::replaceSelection(const TextDocument& source, TextPosition sourceFrom,
                                   TextPosition sourceTo)
{
    const auto ends = ordered(selection());
    const TextPosition from = ends.first;
    const TextPosition to = ends.second;
    const qint64 inserted = source.offsetOf(sourceTo) - source.offsetOf(sourceFrom);
    replaceBetween(from, to, std::abs(inserted), false, [&] {
        return m_document.replace(from, to, source, sourceFrom, sourceTo,
                                  TextDocument::EditKind::paste);
    });
}

void TextControl::replaceBetween(TextPosition from, TextPosition to, qint64 inserted, bool typed,
                                 const std::function<TextPosition()>& replace)
{
    if (!m_document.canReplace(from, to, inserted, typed)) {
        // Past the document's limit: refused, and nothing is lost.
        QApplication::beep();
        return;
    }
    const qint64 offset = m_document.offsetOf(from);
    const bool caretMoves = inserted > 0 || m_document.offsetOf(m_caret) > offset;
    const bool tell = QAccessible::isActive() &&
                      TextAnnouncer::toldWhole(m_document.offsetOf(to) - offset, inserted);
    const QString removed = tell ? m_document.text(from, to) : QString();
    const LayoutCache::Edit edit = m_lines.beforeEdit(from, to);
    const ClickedOffsets clicked = clickedOffsets();
    const qint64 removedLength = m_document.offsetOf(to) - offset;
    const TextPosition after = replace();
    m_lines.edited(edit);
    followEdit(clicked, offset, removedLength, m_document.offsetOf(after) - offset);
    documentChanged();
    // What went in as the document holds it (a CR LF is one line break), and
    // before the caret moves, as Qt's boxes tell it.
    if (tell)
        m_announcer.textChange(offset, removed, m_document.text(from, after));
    m_announcer.editMovedCaret(caretMoves);
    moveCaret(after, Move::dropAnchor);
}

void TextControl::documentChanged(std::optional<TextPosition> caret)
{
    m_shown.invalidate();
    // As in Qt's box, a caret that an undo or a redo leaves above the top
    // kept brings its line to the top, before a shorter text's end comes
    // back down to fill the view.
    if (caret && *caret < m_lines.start(m_shown.top())) {
        m_surface.showFrom(m_lines.lineOf(*caret));
        return;
    }
    // A shorter text may end above the bottom: the top comes back down to
    // where the text's end fills the view again.
    m_surface.showFrom(m_shown.top());
}

TextControl::ClickedOffsets TextControl::clickedOffsets() const
{
    const auto offsets =
        [this](
            const std::optional<TextSelection>& unit) -> std::optional<std::pair<qint64, qint64>> {
        if (!unit)
            return std::nullopt;
        return std::pair{m_document.offsetOf(unit->anchor), m_document.offsetOf(unit->caret)};
    };
    return {offsets(m_clickedWord), offsets(m_clickedParagraph)};
}

void TextControl::followEdit(const ClickedOffsets& before, qint64 offset, qint64 removed,
                             qint64 inserted)
{
    // As a cursor of Qt's document goes: one inside what went comes to where
    // it went, and one at or past that point moves on past what came.
    const auto followed = [=](qint64 at) {
        if (at < offset)
            return at;
        return (at < offset + removed ? offset : at - removed) + inserted;
    };
    const auto follow =
        [&](const std::optional<std::pair<qint64, qint64>>& unit) -> std::optional<TextSelection> {
        if (!unit)
            return std::nullopt;
        const qint64 anchor = followed(unit->first);
        const qint64 caret = followed(unit->second);
        if (anchor == caret)
            return std::nullopt;
        return TextSelection{m_document.positionAt(anchor), m_document.positionAt(caret)};
    };
    m_clickedWord = follow(before.word);
    m_clickedParagraph = follow(before.paragraph);
}

void TextControl::forgetClickedUnits()
{
    m_clickedWord.reset();
    m_clickedParagraph.reset();
}

void TextControl::undo()
{
    stepThroughHistory(true);
}

void TextControl::redo()
{
    stepThroughHistory(false);
}

void TextControl::stepThroughHistory(bool back)
{
    const auto step = back ? m_document.nextUndo() : m_document.nextRedo();
    if (!step)
        return;
    const qint64 offset = m_document.offsetOf(step->from);
    const qint64 removedLength = m_document.offsetOf(step->to) - offset;
    const bool tell = QAccessible::isActive() && TextAnnouncer::toldWhole(removedLength, 0);
    const QString removed = tell ? m_document.text(step->from, step->to) : QString();
    const ClickedOffsets clicked = clickedOffsets();
    const std::optional<TextSelection> selection = back ? m_document.undo() : m_document.redo();
    if (!selection)
        return; // the step announced a moment ago was there to take
    followEdit(clicked, offset, removedLength, m_document.offsetOf(step->end) - offset);
    documentChanged(selection->caret);
    if (tell && TextAnnouncer::toldWhole(0, m_document.offsetOf(step->end) - offset))
        m_announcer.textChange(offset, removed, m_document.text(step->from, step->end));
    showSelection(*selection);
}

// --- clipboard -------------------------------------------------------------

void TextControl::selectAll()
{
    // As in Qt's text box, the view stays where it is, and under X11 all of
    // the text becomes what the middle button pastes. Before Qt 6.8 its
    // page keys also go on from the caret's height they kept, and a screen
    // reader hears of the selection alone; from 6.8 on, Select All is a move
    // of the caret like any other: the page keys measure its height anew,
    // and a reader hears where it went when it moved.
    const bool asAMove = qtRunsAtLeast(6, 8);
    const std::optional<qreal> pageCaretY = m_pageCaretY;
    showSelection({{}, m_document.end()}, false, false,
                  asAMove ? Tell::selectionAnyway : Tell::selectionOnly);
    if (!asAMove)
        m_pageCaretY = pageCaretY;
    offerSelection();
}

void TextControl::copy() const
{
    if (!hasSelection())
        return;
    const auto [from, to] = ordered(selection());
    QGuiApplication::clipboard()->setMimeData(new PromisedText(m_document.snapshot(), from, to));
}

void TextControl::cut()
{
    copy();
    removeSelectedText();
}

void TextControl::paste(QClipboard::Mode mode)
{
    // What this document copied goes back in as the paragraphs it was made
    // of, without making its text: a paste of a whole huge text takes a
    // moment, and one past the document's limit is refused at once.
    const auto* promised =
        qobject_cast<const PromisedText*>(QGuiApplication::clipboard()->mimeData(mode));
    if (promised && promised->source() && m_document.sharesTextWith(*promised->source())) {
        const TextDocument& source = *promised->source();
        replaceSelection(source, promised->from(), promised->to());
        return;
    }
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (!text.isEmpty())
        replaceSelection(text, TextDocument::EditKind::paste);
}

void TextControl::offerSelection() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!hasSelection() || !clipboard->supportsSelection())
        return;
    const auto [from, to] = ordered(selection());
    clipboard->setMimeData(new PromisedText(m_document.snapshot(), from, to),
                           QClipboard::Selection);
}

// --- input methods ---------------------------------------------------------

void TextControl::inputMethod(const QInputMethodEvent* event)
{
    if (event->replacementLength() > 0 && !hasSelection()) {
        const qsizetype from = std::max<qsizetype>(0, m_caret.column + event->replacementStart());
        m_anchor = m_document.clamped({m_caret.paragraph, from});
        m_caret = m_document.clamped({m_caret.paragraph, from + event->replacementLength()});
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0)
        replaceSelection(event->commitString(), TextDocument::EditKind::typing);
    m_preedit = event->preeditString();
    m_surface.repaint();
}

QVariant TextControl::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The input method sees the caret's chunk of its paragraph.
    const qsizetype chunk = m_lines.chunkAt(m_caret);
    const qsizetype chunkStart = m_lines.chunkStart(m_caret.paragraph, chunk);
    const qsizetype chunkEnd = m_lines.chunkStart(m_caret.paragraph, chunk + 1);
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
        const auto [from, to] = ordered(selection());
        return m_document.offsetOf(to) - m_document.offsetOf(from) <=
                       longestSelectionForInputMethods
                   ? selectedText()
                   : QString();
    }
    default:
        return {};
    }
}

// --- context menu ----------------------------------------------------------

// The actions, their names and their texts are those of QPlainTextEdit's
// menu, texts in the same translation context, so that a catalogue of Qt's
// translates ours as it translates Qt's.
QMenu* TextControl::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // Like Qt's, the shortcut shows after a tab where the platform shows them.
    const bool showShortcuts =
        !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
        QGuiApplication::styleHints()->showShortcutsInContextMenus();
    // The actions act on the control while it lives: a menu a caller keeps
    // longer than the box (whose control goes before the widget does) does
    // nothing then.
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
    // As Qt's box, Paste is there for text that is not empty. What this
    // document copied is answered from where it lies: making its text only
    // to look at it would cost as much as the paste.
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    const auto* promised = qobject_cast<const PromisedText*>(offered);
    const bool canPaste =
        promised ? !promised->isEmpty()
                 : offered != nullptr && offered->hasText() && !offered->text().isEmpty();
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

} // namespace runtime::qt
