// Our text box against Qt's: the same input goes to a TextView and to a
// QPlainTextEdit set up as the window sets up ours (editable, wrapping at the
// widget's width, the vertical scroll bar always on, Tab moving the focus,
// the same font, style and size), and after every step both must agree on
// the text, the caret and the selection, the top line shown, the clipboard,
// and whether undo and redo are there.
//
// Where ours differs from Qt's on purpose, and why:
// - A press inside the selection and a drag do not drag the text elsewhere:
//   the box offers its text to other programs by copy and paste only, and a
//   drop would be an edit no one asked for. The drag selects instead.
// - NUL, a lone CR and a lone LF show as symbols, so that what the file holds
//   is seen; Qt's box shows nothing or breaks the line.
// - Copying gives plain text only; Qt's also offers HTML of the same text.
// - Where a line wraps inside a word, Qt's caret can be caught: at the
//   wrap, Up (or Down) does not move it though there is a line above (a
//   fault of QTextCursor's). Ours moves. A random run that runs into it stops
//   there, as the boxes cannot agree after it.
// - Undoing a paste made at the very start of the text leaves Qt's caret
//   after the first paragraph's line break (its document's undo takes the
//   caret to the end of a change of the first paragraph's formats that the
//   paste also made); ours goes back to where the paste was, as after any
//   other undo of an insertion. A random run that does this stops there.
// - Qt's box scrolls by whole pixels and carries the fraction left over;
//   ours does the same, but where Qt's scroll range or its count of lines
//   clamps its top line its lines can still sit a pixel or so from ours, so
//   a click within a pixel or two of a line's edge may land on the next line
//   in one box and not in the other. Random clicks stay off the lines' edges.
// - After its width changes, Qt's box keeps the paragraph at the top and the
//   number of the line there, but it counts each paragraph it has not laid
//   out again since as one line, and its scroll bar, held to a range made of
//   those counts, may then put some other line at the top: which one depends
//   on what it happened to lay out. Ours keeps the paragraph and the line's
//   number. After a step that changes the width, ours is scrolled to Qt's
//   top line, and the run goes on from there.
// - After an edit takes lines of the paragraph at the top so that it no
//   longer reaches the line before the top line's number, Qt's box keeps
//   that number for a line that is gone; how it then measures the next
//   scroll leaves its lines a fraction of a pixel from where it draws them
//   otherwise (a fault of its stale top). Ours goes on from the paragraph
//   after, as when the paragraph ends just before that line. A random run
//   that has done this stops at the first difference after it.
// - Past the top edge, Qt's box finds the line under the mouse by going up
//   from the paragraph at the top, but takes each paragraph's height for the
//   one above it, so that a drag above the box may end paragraphs away from
//   the line there (a fault of its hit test). Ours selects to the line under
//   the mouse. Random drags do not go past the top edge; a row of the table
//   does, where the paragraphs are one line each and both agree.
// - A removal is told with the text that went, so that a screen reader can
//   say what Backspace took; Qt's box tells as many spaces.
// - Asked for the line after an offset, Qt's box gives the line at it, and
//   for the line before one on the first line, the first line; ours gives
//   the line after it, and none before the first, as AT-SPI asks. The line
//   at each offset, which a screen reader reads and reviews by, is Qt's.
// - Qt's document has undo steps that change no text: after all of the
//   text is deleted and Return pressed, its second Ctrl+Z changes nothing
//   that can be seen (its document records a step there beside the text's,
//   as it does for the formats it keeps), and a third brings the text back.
//   Ours records the text's steps only: its second Ctrl+Z brings the text
//   back. An undo of Qt's that changes no text while ours changes it stops
//   a run there.
// What a screen reader hears is compared as it is left with it (see
// takeHeard); where Qt's box tells it what is not so, its own faults, the
// step is taken as ours:
// - after an undo or a redo, the last selection Qt's box tells may be one
//   that is no longer there;
// - a removal that reaches the text's end is told one character longer
//   than it is (its document counts the paragraph end it keeps there).
// These are not steps of the tables below.
//
//   text_as_qts_tests [--seeds N] [--trace] [Qt Test's options]
//
// --seeds sets how many seeded random runs go through each text and size;
// --trace prints both boxes' states after every step.
#include "runtime/qt/text/TextView.h"
#include "testsupport/Input.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

using runtime::qt::TextView;
using namespace std::string_literals;

namespace {

int randomSeeds = 4;
// With --trace, both states are printed after every step.
bool trace = false;

// Windows-1250 in octal: \350 is "č", \346 "ć", \232 "š", \236 "ž", \204 "„",
// \223 "“", \226 "–", \205 "…".
const std::string prose =
    "Ovo je prva re\350enica, a ovo je druga... Kra\346a pri\350a: \204Zdravo\223 \226 "
    "re\350e on \205 i ode ku\346i.\r\n"
    "\r\n"
    "Drugi pasus ima jednu dugu re\350 "s +
    std::string(70, 'x') +
    " pa \232to kra\346e i \236ivlje.\r\n"
    "Poslednji red";

std::string numberedLines(int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += "red broj " + std::to_string(i) + (i + 1 < count ? "\r\n" : "");
    return bytes;
}

// One paragraph of prose far longer than a layout chunk (2048 characters).
const std::string& longParagraph()
{
    static const std::string text = [] {
        std::string bytes;
        while (bytes.size() < 7000)
            bytes += "Ovo je jedna duga re\350enica koja ide i ide, bez kraja i bez reda. ";
        return bytes + "\r\nKraj";
    }();
    return text;
}

// A paragraph past what Qt's layout shapes as one item (4096 characters),
// many times over.
const std::string& veryLongParagraph()
{
    static const std::string text = [] {
        std::string bytes;
        for (int i = 0; bytes.size() < 40'000; ++i)
            bytes += "Re\350 " + std::to_string(i) + (i % 9 == 0 ? " kra\346a, " : " ") +
                     (i % 31 == 0 ? std::string(40, 'w') + " " : "");
        return bytes;
    }();
    return text;
}

const std::string& manyLines()
{
    static const std::string lines = numberedLines(80);
    return lines;
}

// What the accessibility events a box sent in a step told a screen reader.
// A reader keeps its own copy of the text from the changes it is told, so
// those changes, one after another, must turn the text of before the step
// into the text after it. The caret and the selection, when the step moved
// them, must be told, and what was told last must be where they are. Qt's
// box tells some things otherwise on the way (places it passes through,
// moves that come back, several events for one edit); only what the reader
// is left with is compared. Events go out only while a screen reader could
// hear them (under X11 with the accessibility bus, as scripts/dev.sh x11
// runs this).
struct Change
{
    int at = 0;
    qsizetype removed = 0;
    QString inserted;
};

struct Heard
{
    int caret = -1;
    std::optional<std::pair<int, int>> selection;
    std::vector<Change> changes;
};

std::map<const QObject*, Heard>& heard()
{
    static std::map<const QObject*, Heard> heard;
    return heard;
}

void hear(QAccessibleEvent* event)
{
    Heard& sender = heard()[event->object()];
    const auto change = [&sender](int at, qsizetype removed, QString inserted) {
        // Qt's box keeps a pasted line separator in its paragraph.
        inserted.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
        sender.changes.push_back({at, removed, inserted});
    };
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
        sender.caret = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
    case QAccessible::TextSelectionChanged: {
        const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        sender.selection = std::minmax(selection->selectionStart(), selection->selectionEnd());
        break;
    }
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        change(inserted->changePosition(), 0, inserted->textInserted());
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        change(removed->changePosition(), removed->textRemoved().size(), {});
        break;
    }
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        change(updated->changePosition(), updated->textRemoved().size(), updated->textInserted());
        break;
    }
    default:
        break;
    }
}

struct Told
{
    // What the changes told make of the text before; empty when none was
    // told, and a failure's words when one did not fit that text.
    std::optional<QString> text;
    bool pastTheEnd = false; // a change told went past the text's end
    QString described;       // the changes, the caret and the selection told
    QString caret;           // where a move of the caret left it, or that none was told
    QString selection;
    bool selectionRight = true; // the last selection told is the one there is
};

// What a box's events of the step told, for a step that took the anchor
// and the caret from `before` to `after` and its text from `oldText`.
Told takeHeard(const QObject* sender, std::pair<int, int> before, std::pair<int, int> after,
               const QString& oldText)
{
    const Heard step = std::exchange(heard()[sender], {});
    Told told;
    QStringList described;
    if (!step.changes.empty()) {
        QString text = oldText;
        for (const Change& change : step.changes) {
            described << u"at %1, %2 out, \"%3\" in"_s.arg(change.at)
                             .arg(change.removed)
                             .arg(change.inserted.left(40));
            if (change.at < 0 || change.at + change.removed > text.size()) {
                told.pastTheEnd = true;
                told.text = u"a change past the text's end"_s;
                described << *told.text;
                break;
            }
            text.replace(change.at, change.removed, change.inserted);
        }
        if (!told.text)
            told.text = text;
    }
    if (after.second != before.second) {
        told.caret = step.caret < 0 ? u"no caret move"_s : u"caret at %1"_s.arg(step.caret);
        described << told.caret;
    }
    const auto selected = [](std::pair<int, int> ends) {
        return ends.first == ends.second ? std::pair{-1, -1}
                                         : std::pair{std::min(ends.first, ends.second),
                                                     std::max(ends.first, ends.second)};
    };
    if (selected(after) != selected(before)) {
        const std::pair<int, int> last =
            step.selection ? selected(*step.selection) : std::pair{-2, -2};
        told.selectionRight = last == selected(after);
        told.selection = last.first == -2   ? u"no selection told"_s
                         : last.first == -1 ? u"selection gone"_s
                                            : u"selection %1-%2"_s.arg(last.first).arg(last.second);
    }
    told.described = described.join(u"; "_s);
    return told;
}

// Qt's text box with what a test needs to see of it.
class QtsTextBox : public QPlainTextEdit
{
public:
    using QPlainTextEdit::firstVisibleBlock;
};

// What both boxes must agree on after each step.
struct State
{
    QString text;
    int caret = 0;
    int anchor = 0;
    int top = 0; // the offset where the top line shown starts
    QString clipboard;
    bool undo = false;
    bool redo = false;
    // What the step's accessibility events told; see takeHeard. Whether
    // they told of a change that makes the text what it is, and where they
    // left the caret and the selection.
    bool changeHeard = false;
    bool changeHeardRight = true;
    bool changePastTheEnd = false; // not compared: a fault of Qt's; see run()
    QString caretHeard{};
    QString selectionHeard{};
    bool selectionHeardRight = true;
    QString heard{}; // all of it in words, for a failure

    bool operator==(const State& other) const
    {
        return std::tie(text, caret, anchor, top, clipboard, undo, redo, changeHeard,
                        changeHeardRight, caretHeard, selectionHeard) ==
               std::tie(other.text, other.caret, other.anchor, other.top, other.clipboard,
                        other.undo, other.redo, other.changeHeard, other.changeHeardRight,
                        other.caretHeard, other.selectionHeard);
    }

    QString describe(bool withText) const
    {
        const QString selected = text.mid(std::min(caret, anchor), std::abs(caret - anchor));
        QString described =
            u"caret %1, anchor %2 (\"%7\"), top %3, undo %4, redo %5, clipboard \"%6\""_s.arg(caret)
                .arg(anchor)
                .arg(top)
                .arg(undo)
                .arg(redo)
                .arg(clipboard.left(40), selected.left(40));
        if (!heard.isEmpty() || !selectionHeard.isEmpty())
            described += u", heard: "_s + heard + u"; "_s + selectionHeard;
        if (withText)
            described += u", text \""_s + text.left(300) + u'"';
        return described;
    }
};

// One of the two boxes, driven through its events only.
class Box
{
public:
    explicit Box(QAbstractScrollArea* widget)
        : m_widget(widget)
    {
    }
    virtual ~Box() = default;
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    QAbstractScrollArea* widget() const { return m_widget; }
    virtual State state() const = 0;
    virtual void setCaret(int offset) = 0;
    // The program sets the text anew, the same text.
    virtual void reload() = 0;
    // Where the caret is drawn, for --trace.
    virtual QRect caretRect() const = 0;

    // The clipboard is one for the whole program: each box gets back the
    // clipboard its own steps left there before it takes a step.
    void takeClipboard() const
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(m_clipboard);
        if (clipboard->supportsSelection())
            clipboard->setText(m_selection, QClipboard::Selection);
    }
    void keepClipboard()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        m_clipboard = clipboard->text();
        if (clipboard->supportsSelection())
            m_selection = clipboard->text(QClipboard::Selection);
    }
    const QString& clipboard() const { return m_clipboard; }

protected:
    // Adds to `state` what the box's accessibility events told since the
    // last state.
    State withHeard(State state, const QObject* sender) const
    {
        if (!QAccessible::isActive())
            return state; // no screen reader could hear; nothing is sent
        const Told told = takeHeard(sender, m_ends, {state.anchor, state.caret}, m_text);
        m_ends = {state.anchor, state.caret};
        m_text = state.text;
        state.changeHeard = told.text.has_value();
        state.changeHeardRight = !told.text || *told.text == state.text;
        state.changePastTheEnd = told.pastTheEnd;
        state.caretHeard = told.caret;
        state.selectionHeard = told.selection;
        state.selectionHeardRight = told.selectionRight;
        state.heard = told.described;
        return state;
    }

private:
    // The anchor, the caret and the text at the last state.
    mutable std::pair<int, int> m_ends;
    mutable QString m_text;
    QAbstractScrollArea* m_widget;
    QString m_clipboard;
    QString m_selection; // X11's primary selection, where there is one
};

class OurBox : public Box
{
public:
    OurBox(const std::string& bytes, QWidget* parent)
        : Box(new TextView(parent))
        , m_view(static_cast<TextView*>(widget()))
        , m_bytes(bytes)
    {
        m_view->setText(runtime::Text(bytes));
    }

    QString text() const { return m_view->document().text({}, m_view->document().end()); }

    State state() const override
    {
        const auto& document = m_view->document();
        return withHeard({.text = text(),
                          .caret = int(document.offsetOf(m_view->caret())),
                          .anchor = int(document.offsetOf(m_view->selection().anchor)),
                          .top = top(),
                          .clipboard = clipboard(),
                          .undo = document.canUndo(),
                          .redo = document.canRedo()},
                         m_view);
    }

    void setCaret(int offset) override { m_view->setCaret(m_view->document().positionAt(offset)); }
    void reload() override { m_view->setText(runtime::Text(m_bytes)); }
    QRect caretRect() const override { return m_view->characterRect(m_view->caret()); }
    // Scrolls the line that starts at `offset` to the top, as the scroll bar
    // does, which counts characters.
    void showTop(int offset) { m_view->verticalScrollBar()->setValue(offset); }
    int top() const { return int(m_view->document().offsetOf(m_view->firstShownPosition())); }

private:
    TextView* m_view;
    std::string m_bytes;
};

class QtsBox : public Box
{
public:
    QtsBox(const QString& text, QWidget* parent)
        : Box(new QtsTextBox)
        , m_edit(static_cast<QtsTextBox*>(widget()))
        , m_text(text)
    {
        m_edit->setParent(parent);
        m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_edit->setTabChangesFocus(true);
        m_edit->setPlainText(text);
    }

    void reload() override { m_edit->setPlainText(m_text); }

    State state() const override
    {
        const QTextCursor cursor = m_edit->textCursor();
        return withHeard({.text = m_edit->toPlainText(),
                          .caret = cursor.position(),
                          .anchor = cursor.anchor(),
                          .top = top(),
                          .clipboard = clipboard(),
                          .undo = m_edit->document()->isUndoAvailable(),
                          .redo = m_edit->document()->isRedoAvailable()},
                         m_edit);
    }

    QRect caretRect() const override { return m_edit->cursorRect(); }
    void setCaret(int offset) override
    {
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(offset);
        m_edit->setTextCursor(cursor);
    }

    // Where Qt's undo of a paste at the text's start leaves the caret: after
    // the first paragraph's break, or at the end of a text of one paragraph.
    bool caretAfterFirstLine() const
    {
        const QTextCursor cursor = m_edit->textCursor();
        const QTextBlock first = m_edit->document()->firstBlock();
        const int expected = first.next().isValid() ? first.next().position()
                                                    : first.position() + first.length() - 1;
        return !cursor.hasSelection() && cursor.position() == expected;
    }

    // Qt's cursor can be caught where a line wraps inside a word: Up or
    // Down there does not move it, though there is a line to go to.
    bool caretStuck() const
    {
        const QTextCursor cursor = m_edit->textCursor();
        const QTextBlock block = cursor.block();
        const QTextLine line =
            block.layout()->lineForTextPosition(cursor.position() - block.position());
        const bool firstLine = !block.previous().isValid() && line.lineNumber() == 0;
        const bool lastLine =
            !block.next().isValid() && line.lineNumber() == block.layout()->lineCount() - 1;
        QTextCursor up = cursor;
        QTextCursor down = cursor;
        return (!firstLine && !up.movePosition(QTextCursor::Up)) ||
               (!lastLine && !down.movePosition(QTextCursor::Down));
    }

    QString text() const { return m_edit->toPlainText(); }
    // The paragraph at the top and the number of the top line there.
    std::pair<int, int> topLine() const
    {
        const QTextBlock block = m_edit->firstVisibleBlock();
        return {block.blockNumber(),
                m_edit->verticalScrollBar()->value() - block.firstLineNumber()};
    }
    // Whether the paragraph `top` names has no line just before the line
    // that `top` numbers, as after an edit that took several lines of it.
    bool pastItsLines(std::pair<int, int> top) const
    {
        const QTextBlock block = m_edit->document()->findBlockByNumber(top.first);
        return block.isValid() && block.layout() && block.layout()->lineCount() < top.second;
    }

private:
    // The scroll bar counts shown lines; the top block holds the top line.
    int top() const
    {
        const QTextBlock block = m_edit->firstVisibleBlock();
        const int line = m_edit->verticalScrollBar()->value() - block.firstLineNumber();
        const QTextLayout* layout = block.layout();
        if (!layout || line <= 0 || line >= layout->lineCount())
            return block.position();
        return block.position() + layout->lineAt(line).textStart();
    }

    QtsTextBox* m_edit;
    QString m_text; // as the program set it
};

// Steps, written as the tables write them:
//   a key sequence ("Ctrl+Shift+End", "PgDown"), "type:text",
//   "caret:N", "click:x,y", "shift-click:x,y", "ctrl-click:x,y",
//   "double:x,y", "triple:x,y", "drag:x,y,x2,y2", "double-drag:x,y,x2,y2"
//   (the second press of a double click held and moved), "plain-drag:x,y,x2,y2"
//   (Right first, so that the press is not in a selection), "middle:x,y",
//   "wheel:dy" and "shift-wheel:dy", "ctrl-wheel:dy" (in eighths of a degree),
//   "paste:text" (puts the text on the clipboard and pastes it), "reload"
//   (the program sets the same text anew), "resize:w,h".
QString keyText(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return u"\r"_s;
    if (key == Qt::Key_Backspace)
        return u"\b"_s;
    if (key == Qt::Key_Delete)
        return u"\x7f"_s;
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        const QChar c(static_cast<char16_t>(key));
        return (modifiers & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
    }
    return {};
}

void click(QWidget* viewport, QPoint at, Qt::KeyboardModifiers modifiers = {},
           Qt::MouseButton button = Qt::LeftButton)
{
    input::mouse(viewport, QEvent::MouseButtonPress, button, button, modifiers, at);
    input::mouse(viewport, QEvent::MouseButtonRelease, button, {}, modifiers, at);
}

void apply(Box& box, const QString& step)
{
    QAbstractScrollArea* widget = box.widget();
    QWidget* viewport = widget->viewport();
    widget->setFocus();
    const qsizetype colon = step.indexOf(u':');
    const QString kind = colon < 0 ? QString() : step.left(colon);
    const QString argument = colon < 0 ? QString() : step.mid(colon + 1);
    if (step == u"reload") {
        box.reload();
    } else if (kind == u"resize") {
        widget->resize(input::point(argument).x(), input::point(argument).y());
        // A user sees the box drawn at its new size before the next step:
        // Qt's box lays out what it draws only then.
        QCoreApplication::processEvents();
    } else if (kind == u"caret") {
        box.setCaret(argument.toInt());
    } else if (kind == u"type") {
        for (const QChar c : argument)
            input::key(widget, Qt::Key_unknown, {}, QString(c));
    } else if (kind == u"paste") {
        QGuiApplication::clipboard()->setText(argument);
        input::key(widget, Qt::Key_V, Qt::ControlModifier, {});
    } else if (kind == u"click" || kind == u"shift-click" || kind == u"ctrl-click") {
        const Qt::KeyboardModifiers modifiers = kind == u"click"         ? Qt::NoModifier
                                                : kind == u"shift-click" ? Qt::ShiftModifier
                                                                         : Qt::ControlModifier;
        click(viewport, input::point(argument), modifiers);
    } else if (kind == u"middle") {
        click(viewport, input::point(argument), {}, Qt::MiddleButton);
    } else if (kind == u"double" || kind == u"triple") {
        const QPoint at = input::point(argument);
        click(viewport, at);
        input::mouse(viewport, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {}, at);
        input::mouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, {}, {}, at);
        if (kind == u"triple")
            click(viewport, at);
    } else if (kind == u"drag" || kind == u"double-drag" || kind == u"plain-drag") {
        const QPoint from = input::point(argument);
        const QPoint to = input::point(argument, 2);
        if (kind == u"plain-drag")
            input::key(widget, Qt::Key_Right, {}, {});
        if (kind == u"double-drag") {
            click(viewport, from);
            input::mouse(viewport, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {},
                         from);
        } else {
            input::mouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {},
                         from);
        }
        input::mouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {},
                     (from + to) / 2);
        input::mouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, to);
        input::mouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, {}, {}, to);
    } else if (kind == u"wheel" || kind == u"shift-wheel" || kind == u"ctrl-wheel") {
        const Qt::KeyboardModifiers modifiers = kind == u"wheel"         ? Qt::NoModifier
                                                : kind == u"shift-wheel" ? Qt::ShiftModifier
                                                                         : Qt::ControlModifier;
        input::wheel(viewport, argument.toInt(), modifiers);
    } else {
        const QKeySequence sequence = QKeySequence::fromString(step);
        QVERIFY2(!sequence.isEmpty(), qPrintable(u"unknown step "_s + step));
        for (uint i = 0; i < uint(sequence.count()); ++i) {
            const QKeyCombination combination = sequence[i];
            input::key(widget, combination.key(), combination.keyboardModifiers(),
                       keyText(combination.key(), combination.keyboardModifiers()));
        }
    }
}

// Both boxes side by side in one window, holding the same text.
class SideBySide
{
public:
    SideBySide(const std::string& bytes, QSize size)
    {
        m_ours = std::make_unique<OurBox>(bytes, m_window.window());
        m_qts = std::make_unique<QtsBox>(m_ours->text(), m_window.window());
        m_window.show(m_ours->widget(), m_qts->widget(), size);
    }

    bool ready() { return m_window.ready(); }

    // The first offset at which a screen reader asking either box for the
    // line there gets another answer; empty when none does.
    QString linesApart() const
    {
        QAccessibleTextInterface* ours =
            QAccessible::queryAccessibleInterface(m_ours->widget())->textInterface();
        QAccessibleTextInterface* qts =
            QAccessible::queryAccessibleInterface(m_qts->widget())->textInterface();
        for (int offset = 0; offset <= qts->characterCount(); ++offset) {
            int ourStart = 0, ourEnd = 0, qtStart = 0, qtEnd = 0;
            const QString our =
                ours->textAtOffset(offset, QAccessible::LineBoundary, &ourStart, &ourEnd);
            const QString qt =
                qts->textAtOffset(offset, QAccessible::LineBoundary, &qtStart, &qtEnd);
            if (our != qt || ourStart != qtStart || ourEnd != qtEnd)
                return u"the line at %1: Qt's %2-%3 \"%4\", ours %5-%6 \"%7\""_s.arg(
                    QString::number(offset), QString::number(qtStart), QString::number(qtEnd), qt,
                    QString::number(ourStart), QString::number(ourEnd), our);
        }
        return {};
    }

    // Takes each step on both boxes and stops at the first where they part;
    // false then, with both states in `failure`.
    bool run(const QStringList& steps, QString& failure)
    {
        // What setting the boxes up sent is no step's.
        m_ours->state();
        m_qts->state();
        bool topWentPastItsLines = false;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const int width = m_qts->widget()->width();
            const std::pair<int, int> qtsTop = m_qts->topLine();
            const QString qtsText = m_qts->text();
            for (Box* box : {static_cast<Box*>(m_qts.get()), static_cast<Box*>(m_ours.get())}) {
                box->takeClipboard();
                apply(*box, steps[i]);
                box->keepClipboard();
            }
            if (m_qts->text() != qtsText && m_qts->pastItsLines(qtsTop))
                topWentPastItsLines = true;
            State qts = m_qts->state();
            if (m_qts->widget()->width() != width && qts.top != m_ours->top()) {
                // Qt's fault, not ours: see the top of this file.
                m_ours->showTop(qts.top);
            }
            const State ours = m_ours->state();
            if (!ours.selectionHeardRight || !ours.changeHeardRight) {
                failure = u"after step %1 (%2) of %3 our box told a screen reader what is not "
                          "so:\n  %4"_s.arg(i + 1)
                              .arg(steps[i], steps.mid(0, i + 1).join(u' '), ours.describe(false));
                return false;
            }
            // Qt's faults, not ours: see the top of this file.
            if (!qts.selectionHeardRight) {
                qts.selectionHeard = ours.selectionHeard;
                qts.selectionHeardRight = true;
            }
            if (!qts.changeHeardRight && qts.changePastTheEnd)
                qts.changeHeardRight = true;
            if (trace)
                qDebug().noquote()
                    << steps[i] << "\n  Qt's:" << qts.describe(false) << m_qts->caretRect()
                    << "\n  ours:" << ours.describe(false) << m_ours->caretRect();
            if (qts != ours && steps[i] == u"Ctrl+Z"_s && qts.text == ours.text &&
                ours.caret == 0 && ours.anchor == 0 && m_qts->caretAfterFirstLine()) {
                // Qt's way, not ours: see the top of this file.
                qInfo("step %lld: Qt's undo of a paste at the start left its caret after the "
                      "first line; the run stops there",
                      qint64(i + 1));
                return true;
            }
            if (qts != ours && steps[i] == u"Ctrl+Z"_s && qts.text == qtsText &&
                ours.text != qtsText) {
                // Qt's way, not ours: see the top of this file.
                qInfo("step %lld: Qt's undo changed no text; the run stops there", qint64(i + 1));
                return true;
            }
            if (qts != ours && m_qts->caretStuck()) {
                // Qt's fault, not ours: see the top of this file.
                qInfo("step %lld: Qt's caret at %d cannot move up or down; the run stops there",
                      qint64(i + 1), qts.caret);
                return true;
            }
            if (qts != ours && topWentPastItsLines) {
                // Qt's fault, not ours: see the top of this file.
                qInfo("step %lld: Qt's box kept a top line an edit had taken; the run stops "
                      "there",
                      qint64(i + 1));
                return true;
            }
            if (qts != ours) {
                const bool sameText = qts.text == ours.text;
                failure = u"after step %1 (%2) of %3:\n  Qt's: %4\n  ours: %5"_s.arg(i + 1).arg(
                    steps[i], steps.mid(0, i + 1).join(u' '), qts.describe(!sameText),
                    ours.describe(!sameText));
                // Qt Test cuts a long message short: the states go out whole too.
                qInfo().noquote() << u"step %1 (%2):\n  Qt's: %3\n  ours: %4"_s.arg(i + 1).arg(
                    steps[i], qts.describe(!sameText), ours.describe(!sameText));
                return false;
            }
        }
        return true;
    }

private:
    input::SideBySideWindow m_window;
    std::unique_ptr<OurBox> m_ours;
    std::unique_ptr<QtsBox> m_qts;
};

const QSize windowSize(265, 529);
const QSize narrowSize(120, 160);

// Steps a random run draws from. A resize keeps the box within the size it
// was shown at, which is the room the window gives it; `size` follows.
QString randomStep(QRandomGenerator& random, QSize& size, QSize shown)
{
    static const QStringList keys{
        u"Left"_s,
        u"Right"_s,
        u"Up"_s,
        u"Down"_s,
        u"Home"_s,
        u"End"_s,
        u"PgUp"_s,
        u"PgDown"_s,
        u"Ctrl+Left"_s,
        u"Ctrl+Right"_s,
        u"Ctrl+Home"_s,
        u"Ctrl+End"_s,
        u"Shift+Left"_s,
        u"Shift+Right"_s,
        u"Shift+Up"_s,
        u"Shift+Down"_s,
        u"Shift+Home"_s,
        u"Shift+End"_s,
        u"Shift+PgDown"_s,
        u"Shift+PgUp"_s,
        u"Ctrl+Shift+Left"_s,
        u"Ctrl+Shift+Right"_s,
        u"Ctrl+Shift+End"_s,
        u"Backspace"_s,
        u"Del"_s,
        u"Ctrl+Backspace"_s,
        u"Ctrl+Del"_s,
        u"Return"_s,
        u"Ctrl+A"_s,
        u"Ctrl+C"_s,
        u"Ctrl+X"_s,
        u"Ctrl+V"_s,
        u"Ctrl+Z"_s,
        u"Ctrl+Shift+Z"_s,
        u"type:a"_s,
        u"type:\u0161"_s,
        u"type: "_s,
        u"type:."_s,
    };
    const int x = random.bounded(size.width() - 20);
    // Off the lines' edges, where the boxes may differ by a fraction of a
    // pixel (see the top of this file).
    const int y = 16 * random.bounded((size.height() - 10) / 16) + 6 + random.bounded(9);
    switch (random.bounded(40)) {
    case 0:
    case 1:
    case 2:
    case 3:
        return u"click:%1,%2"_s.arg(x).arg(y);
    case 4:
    case 5:
    case 6:
    case 7:
        return u"double:%1,%2"_s.arg(x).arg(y);
    case 8:
        return u"reload"_s;
    case 10:
    case 11: {
        // To anywhere, past the bottom edge too (not past the top: see the
        // top of this file), off the lines' edges.
        const int toX = random.bounded(size.width() - 20);
        const int toY = 16 * random.bounded(size.height() / 16 + 3) + 6 + random.bounded(9);
        return u"plain-drag:%1,%2,%3,%4"_s.arg(x).arg(y).arg(toX).arg(toY);
    }
    case 9:
        size = QSize(shown.width() / 2 + random.bounded(shown.width() / 2 + 1),
                     shown.height() / 2 + random.bounded(shown.height() / 2 + 1));
        return u"resize:%1,%2"_s.arg(size.width()).arg(size.height());
    default:
        return keys[random.bounded(int(keys.size()))];
    }
}

} // namespace

class TextAsQtsTest : public QObject
{
    Q_OBJECT

private slots:
    void sameInputSameOutcome_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("steps"); // separated by spaces

        const auto row = [](const char* name, const std::string& text, const QString& steps,
                            QSize size = windowSize) {
            QTest::newRow(name) << text << size << steps;
        };
        row("typing, moving and deleting", prose,
            u"caret:4 type:Ab\u0161 Left Left Del Backspace Ctrl+Right Shift+End Del"_s);
        // Where a double click on a word's last letter lands right of its middle.
        row("double click on the right half of a word's last letter", prose, u"double:25,12"_s);
        row("double click on a space", prose, u"double:31,12"_s);
        row("triple click selects the paragraph", prose, u"triple:60,12"_s);
        row("double click and drag extends by words", prose, u"double-drag:60,12,150,30"_s);
        row("double click and drag back keeps the word", prose, u"double-drag:60,12,20,12"_s);
        row("triple click and drag extends by paragraphs", prose,
            u"double:60,12 drag:60,12,150,60"_s);
        row("Shift+click after a double click extends by words", prose,
            u"double:60,12 shift-click:150,30"_s);
        row("deleting all the text below the top leaves none of it hidden", manyLines(),
            u"caret:20 Ctrl+Shift+End Del"_s);
        row("Enter over all below the top", manyLines(), u"caret:20 Ctrl+Shift+End Return"_s);
        row("typing at the end after Shift+Up", manyLines(), u"Ctrl+End Shift+Up type:z"_s);
        row("End inside a long word's wrapped line", prose, u"caret:135 End type:Q"_s, narrowSize);
        row("Shift+End and Shift+Up in a long word", prose, u"caret:135 Shift+End Shift+Up"_s,
            narrowSize);
        row("Up on the first line stays", prose, u"Shift+Right Up"_s);
        row("Down on the last line stays", prose, u"Ctrl+End Shift+Left Down"_s);
        row("Page Down from the start", manyLines(), u"PgDown"_s);
        row("Page Down to the end and Page Up back", manyLines(),
            u"PgDown PgDown PgDown PgUp PgUp PgUp"_s);
        row("deleting nothing records no undo", prose,
            u"type:a Ctrl+Z Ctrl+Home Backspace Ctrl+Backspace Ctrl+End Del Ctrl+Del"_s);
        row("deletions one after another undo at once", prose,
            u"caret:10 Del Del Del Backspace Backspace Ctrl+Z"_s);
        row("undo leaves a plain caret", prose, u"caret:4 Shift+Ctrl+Right Del Ctrl+Z"_s);
        row("typing after a paste is undone with it", prose, u"caret:3 paste:P type:X Ctrl+Z"_s);
        row("typing after a paste of lines is undone with it", prose,
            u"caret:3 paste:P\nQ type:X Ctrl+Z"_s);
        row("a paste after typing is a step of its own", prose, u"caret:3 type:T paste:P Ctrl+Z"_s);
        row("a paste after a paste is a step of its own", prose,
            u"caret:3 paste:P Ctrl+V Ctrl+Z"_s);
        row("punctuation and quotes are words", prose,
            u"caret:36 Ctrl+Right Ctrl+Right Ctrl+Right Ctrl+Right Ctrl+Right Ctrl+Right"
            " Ctrl+Right Ctrl+Right Ctrl+Left Ctrl+Left"_s);
        row("Ctrl+A keeps the view", manyLines(), u"Ctrl+A"_s);
        row("a click in the top margin", prose, u"caret:30 click:40,1"_s);
        row("double click on the bottom line cut off", manyLines(), u"double:30,520"_s);
        row("wheel notches", manyLines(), u"wheel:-120 wheel:-120 wheel:120"_s);
        row("wheel deltas under a notch", manyLines(),
            u"wheel:-40 wheel:-40 wheel:-40 wheel:-60"_s);
        row("Shift+wheel and Ctrl+wheel page", manyLines(), u"shift-wheel:-120 ctrl-wheel:-120"_s);
        row("a pasted line separator breaks the line", prose, u"caret:5 paste:a\u2028b"_s);
        // A screen reader hears what went in: the CR LF is one line break.
        row("a pasted CR LF is one line break", prose,
            u"caret:5 paste:a\r\nb Ctrl+Z Ctrl+Shift+Z"_s);
        row("Meta and a letter types it", prose, u"caret:5 Meta+X"_s);
        row("a long paragraph wraps as one", longParagraph(),
            u"caret:2000 End Down End Down End Down End Down End Down End Down End Down End"_s,
            narrowSize);
        row("a long paragraph wraps as one in the window", longParagraph(),
            u"caret:1980 End Down End Down End Down End Down End Down End"_s);
        row("a paragraph many items long wraps as one", veryLongParagraph(),
            u"caret:30000 End Down End Down End Down End type:Q Ctrl+End PgUp PgUp End"_s,
            narrowSize);
        row("a paragraph many items long wraps as one in the window", veryLongParagraph(),
            u"Ctrl+End PgUp Up End Ctrl+Home caret:12280 Down Down End"_s);
        row("cut, paste and undo", prose, u"caret:3 Shift+Down Ctrl+X Ctrl+End Ctrl+V Ctrl+Z"_s);
        row("typing after an undone line break is a step of its own", "abc def",
            u"caret:7 type:. Return Ctrl+Z type:Z Ctrl+Z"_s);
        row("typing after a paste that ends in a line break is a step of its own", prose,
            u"caret:3 paste:ab\n type:x Ctrl+Z Ctrl+Z"_s);
        row("typing after a pasted line break is a step of its own", prose,
            u"caret:3 paste:\n type:x Ctrl+Z"_s);
        row("the text set anew forgets the page", prose, u"click:60,76 PgDown reload PgDown"_s,
            QSize(265, 160));
        row("the text set anew forgets a double click's word", prose,
            u"double:60,12 reload shift-click:150,30"_s);
        row("typing forgets a double click's word", prose,
            u"double:60,12 type:q shift-click:150,30"_s);
        row("Delete forgets a double click's word", prose,
            u"double:60,12 Del shift-click:150,30"_s);
        row("typing forgets a triple click's paragraph", prose,
            u"triple:60,12 type:q shift-click:150,30"_s);
        row("a double click's word outlives a move and typing", prose,
            u"double:60,12 End type:q shift-click:150,30"_s);
        row("a triple click's paragraph outlives a move and typing", prose,
            u"triple:60,12 End type:q shift-click:120,26"_s);
        row("a word the typing reaches grows with it", prose,
            u"double:60,12 Right Right type:q shift-click:150,30"_s);
        // Where Qt's box finds no word to go to from the position, the
        // selection stays.
        row("Shift+click at a paragraph's start after a double click", prose,
            u"double:90,6 shift-click:10,3"_s);
        row("Shift+click after a double click past a paragraph's end", prose,
            u"double:255,41 shift-click:60,12"_s);
        row("a drag after a double click past a paragraph's end", prose,
            u"double-drag:255,41,60,12"_s);
        row("Qt's undo step that changes no text after Return over all", prose,
            u"Ctrl+A Del Return Ctrl+Z Ctrl+Z"_s);
        row("undo in a paragraph of 3000 characters at the top", longParagraph().substr(0, 3000),
            u"click:35,220 Shift+PgUp type:. Ctrl+End Ctrl+Z"_s);
        row("undo in the paragraph at the top", longParagraph(),
            u"click:35,220 Shift+PgUp type:. Ctrl+End Ctrl+Z"_s);
        row("undo in the paragraph at the top, many items long", veryLongParagraph(),
            u"click:35,220 Shift+PgUp type:. Ctrl+End Ctrl+Z"_s);
        row("Page Up from a caret out of sight below", manyLines(), u"Ctrl+A PgUp"_s);
        row("Page Up from a caret out of sight below, after a page", manyLines(),
            u"PgUp Ctrl+A PgUp"_s);
        row("Page Down where the lines shown end at the bottom edge", manyLines(), u"PgDown"_s,
            QSize(222, 326));
        row("Up after the width changed goes from where the caret stood", prose,
            u"double:150,439 Shift+Up Ctrl+Del resize:160,328 Shift+Up"_s);
        row("a caret brought into sight from below in the first paragraph", prose,
            u"click:86,139 resize:85,82 Ctrl+Shift+Z"_s, narrowSize);
        row("the text's end with a pixel to spare below", prose,
            u"resize:63,90 Ctrl+End Ctrl+Backspace"_s, narrowSize);
        row("the text set anew from a top in a later paragraph leaves no fraction", prose,
            u"Ctrl+Shift+End reload PgDown PgDown"_s, QSize(96, 147));
        row("typing after an undone deletion goes on in the step before it", prose,
            u"Ctrl+Shift+End type:\u0161 Ctrl+Left Ctrl+Del Ctrl+Z type:a Ctrl+Z"_s);
        row("a press near a double click far into a paragraph, after the view moved",
            longParagraph(), u"Ctrl+End double:40,61 Del click:44,56"_s, narrowSize);
        row("a triple click after typing moved the top line's start", longParagraph(),
            u"Ctrl+End double:76,93 click:5,14 type:. click:71,91"_s, narrowSize);
        row("the text set anew from a top in its first paragraph keeps the fraction",
            longParagraph(), u"Shift+Down Ctrl+X Ctrl+End reload resize:64,85 Ctrl+V Shift+Down"_s,
            narrowSize);
        row("Page Down goes by where the glyphs of the lines end", longParagraph(),
            u"resize:96,147 Ctrl+Shift+End reload PgDown PgDown"_s, narrowSize);
        row("a line whose glyphs end above the bottom edge is in sight", longParagraph(),
            u"Ctrl+Shift+End resize:101,99 Shift+Up type:. Ctrl+Z Ctrl+A Ctrl+Shift+Left"_s,
            narrowSize);
        row("a press after the double click's top line is gone is measured from the start", prose,
            u"Ctrl+End double:18,46 type:a Ctrl+Shift+Left Ctrl+C Ctrl+Home Ctrl+Shift+End Ctrl+V "
            "click:16,43"_s,
            narrowSize);
        row("Page Up from a caret on a line drawn partly above the top", prose,
            u"Ctrl+A PgUp reload click:6,75 resize:79,84 PgDown Shift+PgDown Ctrl+X PgUp"_s,
            narrowSize);
        row("a drag past the bottom edge selects to the line there", manyLines(),
            u"drag:30,100,30,600"_s);
        row("a drag past the top edge selects to the line there", manyLines(),
            u"PgDown PgDown drag:30,300,60,-50"_s);
        row("an edit that ends the top paragraph just before the top line", prose,
            u"resize:118,81 Ctrl+End double:8,26 type:\u0161 Shift+PgUp Backspace Ctrl+Z "
            "double:12,38 Ctrl+X Ctrl+V Shift+PgUp Shift+Down"_s,
            narrowSize);
        row("a resize and on", manyLines(),
            u"caret:30 resize:200,300 Down PgDown resize:265,529 Up"_s);
    }

    // What only X11 has: the primary selection, the middle button's paste,
    // and its key bindings. Run under an X server (scripts/dev.sh x11).
    void x11SameOutcome_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QString>("steps");
        QTest::newRow("Ctrl+K deletes to the paragraph's end") << prose << u"caret:4 Ctrl+K"_s;
        QTest::newRow("Ctrl+K at a paragraph's end") << prose << u"caret:85 Ctrl+K Ctrl+Z"_s;
        QTest::newRow("a middle click pastes the word a double click selected")
            << prose << u"double:60,12 middle:30,60"_s;
        QTest::newRow("a middle click pastes what a drag selected")
            << prose << u"drag:10,12,100,30 middle:200,60"_s;
        QTest::newRow("a middle click pastes what Ctrl+A selected")
            << prose << u"Ctrl+A middle:30,60"_s;
        QTest::newRow("Shift+Ctrl+Insert pastes the selection")
            << prose << u"double:60,12 Ctrl+End Ctrl+Shift+Ins"_s;
    }

    void x11SameOutcome()
    {
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("needs X11's primary selection");
        QFETCH(std::string, text);
        QFETCH(QString, steps);
        SideBySide boxes(text, windowSize);
        QVERIFY(boxes.ready());
        QString failure;
        QVERIFY2(boxes.run(steps.split(u' '), failure), qPrintable(failure));
    }

    void sameInputSameOutcome()
    {
        QFETCH(std::string, text);
        QFETCH(QSize, size);
        QFETCH(QString, steps);
        SideBySide boxes(text, size);
        QVERIFY(boxes.ready());
        QString failure;
        QVERIFY2(boxes.run(steps.split(u' '), failure), qPrintable(failure));
    }

    // A screen reader reads by lines as Qt's box gives them: each up to its
    // line break or the space it wraps at, so that the place of a line's
    // range, which Qt's bridge measures with the character at its end, stays
    // on that line for a review of the window.
    void linesAreQtsToAScreenReader_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QSize>("size");
        QTest::newRow("prose") << prose << windowSize;
        QTest::newRow("prose, narrow") << prose << narrowSize;
        QTest::newRow("a long paragraph, narrow") << longParagraph().substr(0, 3000) << narrowSize;
        QTest::newRow("lines") << manyLines().substr(0, 2000) << windowSize;
    }

    void linesAreQtsToAScreenReader()
    {
        QFETCH(std::string, text);
        QFETCH(QSize, size);
        SideBySide boxes(text, size);
        QVERIFY(boxes.ready());
        const QString apart = boxes.linesApart();
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
    }

    void randomInputSameOutcome_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= quint32(randomSeeds); ++seed) {
            QTest::addRow("prose, window's size, seed %u", seed) << prose << windowSize << seed;
            QTest::addRow("prose, narrow, seed %u", seed) << prose << narrowSize << seed;
            QTest::addRow("lines, window's size, seed %u", seed)
                << manyLines() << windowSize << seed;
            QTest::addRow("a long paragraph, narrow, seed %u", seed)
                << longParagraph() << narrowSize << seed;
        }
    }

    void randomInputSameOutcome()
    {
        QFETCH(std::string, text);
        QFETCH(QSize, size);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        QStringList steps;
        QSize now = size;
        for (int i = 0; i < 200; ++i)
            steps << randomStep(random, now, size);
        SideBySide boxes(text, size);
        QVERIFY(boxes.ready());
        QString failure;
        QVERIFY2(boxes.run(steps, failure), qPrintable(failure));
    }
};

int main(int argc, char** argv)
{
    input::Options options = input::parseOptions(argc, argv);
    randomSeeds = options.seeds;
    trace = options.trace;
    int count = options.qtTestCount();
    QApplication application(count, options.qtTest.data());
    QAccessible::installUpdateHandler(hear);
    TextAsQtsTest test;
    return QTest::qExec(&test, count, options.qtTest.data());
}

#include "TextAsQtsTest.moc"
