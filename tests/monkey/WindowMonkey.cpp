// A monkey for the whole window: seeded random keys, typing, mouse, wheel,
// resizes, the context menu, focus changes and screen-reader calls with bad
// offsets, with the window's invariants checked after every step. For small
// texts it keeps a plain string beside the text box and predicts what each
// edit it can predict leaves there.
//
//   window_monkey [--seed N] [--seconds S] [--steps N] [--slowest-ms MS]
//
// It prints its seed first; a failure names the step and the last actions,
// and `--seed N` plays the same run again.
#include "app/Form1.h"
#include "testsupport/Accessible.h"
#include "testsupport/MemoryFileChannels.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMenu>
#include <QRandomGenerator>
#include <QTest>
#include <QWheelEvent>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

using namespace std::string_literals;

namespace {

// Texts a window is loaded with, in Windows-1250: small ones that the plain
// model follows, and larger ones for the views' paging and wrapping.
std::vector<std::string> fixtures()
{
    // The 3,000 lines come to 82,890 bytes, which is below the 100,000 characters that small()
    // allows, so the model can follow this text too until pastes make it grow.
    std::string lines;
    for (int i = 0; i < 3000; ++i)
        lines += "Reka te\350e ispod mosta " + std::to_string(i) + "\r\n";
    // The s suffix keeps the whole third text, since a plain literal would end at its NUL. That
    // text also mixes a lone CR, a lone LF and CR LF. The fourth has 20,000 letters without a
    // place to wrap, then a line that starts with 300 spaces.
    return {
        "",
        // Windows-1250 in octal: an escape that the letters after it cannot lengthen.
        "Ilustracije za \350itanku\r\nPrvi deo: \212uma u jesen\r\n\r\n\216aba ska\350e.",
        "a\0b\rc\nd\r\n\r\nend"s,
        std::string(20000, 'x') + "\r\n" + std::string(300, ' ') + "word",
        lines,
    };
}

// Where a text may break into paragraphs when it goes in, as the text box takes it.
QString normalized(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the LF after it is the break
        out += (c == u'\r' || c == QChar::ParagraphSeparator) ? QChar(u'\n') : c;
    }
    return out;
}

// Tells whether a surrogate pair starts at `at`. The range test lets callers pass an offset before
// the start or at the end, as Backspace does with -1 when the caret is at 1.
bool isPair(const QString& text, qsizetype at)
{
    return at >= 0 && at + 1 < text.size() && text[at].isHighSurrogate() &&
           text[at + 1].isLowSurrogate();
}

// Plays random steps on a window and keeps `m_model` as the text expected in the text box. play()
// loads a window and runs oneStep() then check() in a loop. An action that can predict its edit
// changes the model first, from the selection as it still is, and only then sends the event; one
// that cannot calls resync() afterwards. All choices of the steps come from `m_random`, so adding
// or removing a draw changes what a given seed plays.
class Monkey
{
public:
    Monkey(quint32 seed, qint64 slowestMs)
        : m_random(seed)
        , m_slowestMs(slowestMs)
    {
    }

    // Plays `steps` steps on a window loaded with `bytes`; false on a failure.
    bool play(const std::string& bytes, int steps)
    {
        // The window lives only for this call, and the widget pointers set below are good only as
        // long. The random source, the step counts and the last actions carry on into the next
        // play.
        app::Form1 window;
        testsupport::MemoryFileChannels files(bytes);
        window.load(files, "c:\\proba\\ilustracije.txt");
        window.show();
        // The steps click and scroll at points taken from the real widget sizes, so the window has
        // to be on screen first.
        if (!QTest::qWaitForWindowExposed(&window))
            return fail("the window was not shown");
        m_window = &window;
        m_text = window.findChild<QWidget*>(u"Text1"_s);
        m_list = window.findChild<QWidget*>(u"List1"_s);
        // The caption and the items are taken once, before the first step, because no step is
        // expected to change them; check() compares against these copies.
        m_caption = accessibleText(window.findChild<QWidget*>(u"Label1"_s));
        m_items = listItems();
        // The model starts from what the text box shows after loading, so the loading itself is
        // not judged here.
        resync();
        for (int step = 0; step < steps; ++step) {
            QElapsedTimer timer;
            timer.start();
            oneStep();
            // Events posted by the action are delivered before the check, and their cost counts
            // towards this step's time.
            QCoreApplication::processEvents();
            // repaint() paints at once, where update() would leave the painting to a later pass of
            // the event loop and so to another step's time.
            window.repaint();
            // Counted before the checks, so the first step is reported as step 1.
            ++m_steps;
            const qint64 ms = timer.elapsed();
            m_slowestSeen = std::max(m_slowestSeen, ms);
            if (ms > m_slowestMs)
                return fail("a step took " + std::to_string(ms) + " ms");
            if (!check())
                return false;
        }
        closePopups();
        return true;
    }

    long steps() const { return m_steps; }
    long compared() const { return m_compared; }
    qint64 slowest() const { return m_slowestSeen; }

private:
    // The text, caret and selection are read the way a screen reader gets them, so the checks
    // cover the accessible interface along with the widget.
    QAccessibleTextInterface* text() const
    {
        return QAccessible::queryAccessibleInterface(m_text)->textInterface();
    }
    static QString accessibleText(QWidget* widget)
    {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }
    QStringList listItems() const { return accessible::items(m_list); }
    QString documentText() const
    {
        QAccessibleTextInterface* t = text();
        return t->text(0, t->characterCount());
    }
    int caret() const { return text()->cursorPosition(); }
    // Without a selection both ends are the caret, so callers can treat the caret as an empty
    // selection. Callers do not rely on the order of the two ends.
    std::pair<int, int> selection() const
    {
        int start = caret();
        int end = start;
        if (text()->selectionCount() > 0)
            text()->selection(0, &start, &end);
        return {start, end};
    }
    // check() reads and compares the whole text after each step it follows, so the model is kept
    // only below this length.
    bool small() const { return text()->characterCount() < 100000; }
    // Follows the text box again from what it holds, when it is small enough.
    void resync()
    {
        // While the text is too large the model stays empty, so code that edits it has to test
        // `m_following` first.
        m_following = small();
        m_model = m_following ? documentText() : QString();
    }
    // Gives 0 to n - 1. An empty range gives 0 and draws nothing from the random source.
    int bounded(int n) { return n <= 0 ? 0 : int(m_random.bounded(quint32(n))); }
    // The list must not be empty: bounded(0) gives 0, which would index a missing element.
    template <typename T> const T& pick(const std::vector<T>& from)
    {
        return from[std::size_t(bounded(int(from.size())))];
    }
    // Keeps the last 12 notes. Actions call this before they act, so a failure's list ends with
    // the step that failed. A context menu step may leave two notes, so 12 notes can cover fewer
    // steps.
    void note(std::string what)
    {
        m_last.push_back(std::move(what));
        if (m_last.size() > 12)
            m_last.pop_front();
    }
    // Replaces the selection in the model, as an edit of the text box does.
    void replaceInModel(const QString& inserted)
    {
        if (!m_following)
            return;
        // The selection is read from the text box, so this has to run before the event is sent,
        // which may move the caret or drop the selection.
        const auto [a, b] = selection();
        // With 2 to 5 selected, three characters from 2 give way to the new text; with only a
        // caret at 4, nothing is removed and the text goes in at 4.
        m_model.replace(std::min(a, b), std::abs(b - a), normalized(inserted));
    }
    // Draws an offset that lies in the text half of the time. For a count of 10 the eight equal
    // chances are -1, 10, 11 to 13, the top two int values, the bottom two, and three times 0 to
    // 10.
    int offsetOf(int count)
    {
        switch (bounded(8)) {
        case 0:
            return -1;
        case 1:
            return count;
        case 2:
            return count + 1 + bounded(3);
        case 3:
            return INT_MAX - bounded(2);
        case 4:
            return INT_MIN + bounded(2);
        default:
            return bounded(count + 1);
        }
    }
    QPoint pointIn(QWidget* widget)
    {
        // Braces evaluate from left to right, so x is drawn before y with any compiler. A widget
        // of no width or height gives 0 for that coordinate.
        return {bounded(std::max(1, widget->width())), bounded(std::max(1, widget->height()))};
    }
    // A screen point as any program on the accessibility bus may send one:
    // on the widget, or a coordinate anywhere in int's range.
    int coordinateNear(int onScreen)
    {
        // Half of the draws keep the real coordinate. As x and y are drawn apart, one can be on
        // the widget while the other is at the end of int's range, where adding or subtracting an
        // origin could overflow.
        switch (bounded(6)) {
        case 0:
            return INT_MIN + bounded(2);
        case 1:
            return INT_MAX - bounded(2);
        case 2:
            return int(m_random.generate());
        default:
            return onScreen;
        }
    }
    QPoint readerPoint(QWidget* widget)
    {
        const QPoint onScreen = widget->mapToGlobal(pointIn(widget));
        return {coordinateNear(onScreen.x()), coordinateNear(onScreen.y())};
    }

    void oneStep()
    {
        // The number of labels sets the weight: of 16 chances, moving keys get three, typing and
        // screen-reader calls two each, and the other nine actions one each.
        switch (bounded(16)) {
        case 0:
        case 1:
        case 2:
            return moveKey();
        case 3:
        case 4:
            return typeSomething();
        case 5:
            return deleteKey();
        case 6:
            return clipboardKey();
        case 7:
            return mouse();
        case 8:
            return wheel();
        case 9:
            return resize();
        case 10:
            return contextMenu();
        case 11:
            return focus();
        case 12:
        case 13:
            return accessibleCall();
        case 14:
            return listKey();
        default:
            return inputMethod();
        }
    }

    // The model is left alone for all of these keys, so the next check fails if one of them
    // changes the text. That includes Tab, which must not insert a tab.
    void moveKey()
    {
        static const std::vector<Qt::Key> keys{Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,
                                               Qt::Key_Down,   Qt::Key_Home,     Qt::Key_End,
                                               Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Tab};
        static const std::vector<Qt::KeyboardModifiers> modifiers{
            Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
            Qt::ControlModifier | Qt::ShiftModifier};
        const Qt::Key key = pick(keys);
        const Qt::KeyboardModifiers with = pick(modifiers);
        note("key " + std::to_string(key) + " with " + std::to_string(with.toInt()));
        QTest::keyClick(m_text, key, with);
    }

    void typeSomething()
    {
        // Besides plain letters there are a right-to-left letter and an emoji that takes two
        // UTF-16 units, which the deleting keys must later remove as one.
        static const std::vector<QString> texts{u"a"_s, u"Š"_s,          u"ž"_s, u"ć"_s,
                                                u"ש"_s, u"\U0001F600"_s, u" "_s, u"."_s};
        const QString typed = pick(texts);
        note("type " + typed.toStdString());
        replaceInModel(typed);
        // The characters travel as the event's text with no real key code, so letters that no key
        // constant stands for can be typed as well.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(m_text, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(m_text, &release);
    }

    void deleteKey()
    {
        const auto [a, b] = selection();
        switch (bounded(4)) {
        case 0:
            note("Backspace");
            // Backspace removes the selection, or else the character before the caret. In
            // "a\U0001F600" with the caret at 3, a pair starts at 1, so two units go from 1. With
            // the caret at 1, isPair() is asked about -1, says no, and one unit goes from 0. At 0
            // nothing is removed.
            if (a != b)
                replaceInModel({});
            else if (b > 0 && m_following)
                m_model.remove(isPair(m_model, b - 2) ? b - 2 : b - 1,
                               isPair(m_model, b - 2) ? 2 : 1);
            QTest::keyClick(m_text, Qt::Key_Backspace);
            return;
        case 1:
            note("Delete");
            // Delete looks forward instead: a pair that starts at the caret goes as a whole, and
            // at the end of the text nothing changes.
            if (a != b)
                replaceInModel({});
            else if (b < m_model.size() && m_following)
                m_model.remove(b, isPair(m_model, b) ? 2 : 1);
            QTest::keyClick(m_text, Qt::Key_Delete);
            return;
        case 2:
            note("Enter");
            replaceInModel(u"\n"_s);
            QTest::keyClick(m_text, Qt::Key_Return);
            return;
        default:
            note("Ctrl+Backspace or Ctrl+Delete");
            QTest::keyClick(m_text, bounded(2) ? Qt::Key_Backspace : Qt::Key_Delete,
                            Qt::ControlModifier);
            resync(); // word rules: not the model's business
        }
    }

    void clipboardKey()
    {
        // Ctrl+A and Ctrl+C leave the model as it is, since neither may change the text.
        switch (bounded(6)) {
        case 0:
            note("Ctrl+A");
            QTest::keySequence(m_text, QKeySequence::SelectAll);
            return;
        case 1:
            note("Ctrl+C");
            QTest::keySequence(m_text, QKeySequence::Copy);
            return;
        case 2:
            note("Ctrl+X");
            // With nothing selected this replaces no characters at the caret, so the model expects
            // Ctrl+X to do nothing then.
            replaceInModel({});
            QTest::keySequence(m_text, QKeySequence::Cut);
            return;
        case 3: {
            note("Ctrl+V");
            const QString pasted = QGuiApplication::clipboard()->text();
            // An empty clipboard must leave a selection in place. Replacing it with an empty
            // string in the model would delete it instead.
            if (!pasted.isEmpty())
                replaceInModel(pasted);
            QTest::keySequence(m_text, QKeySequence::Paste);
            return;
        }
        case 4:
            note("a text with every kind of line break on the clipboard");
            // This only fills the clipboard. A later Ctrl+V pastes it, and normalized() says which
            // breaks the text box should then hold.
            QGuiApplication::clipboard()->setText(u"x\r\ny\rz\n\u2029w"_s);
            return;
        default:
            note("undo or redo");
            QTest::keySequence(m_text, bounded(2) ? QKeySequence::Undo : QKeySequence::Redo);
            // After a resync the model equals the text by construction, so for this step the
            // checks on the caret, the selection, the label and the list are the ones that can
            // fail.
            resync();
        }
    }

    void mouse()
    {
        // Two of three draws go to the text box, the rest to the list. Neither is expected to
        // change the text, so the model stays as it is.
        QWidget* target = bounded(3) ? m_text : m_list;
        // A scroll area takes mouse events through its viewport, so both the points and the events
        // are the viewport's.
        QWidget* viewport = target->findChild<QWidget*>(u"qt_scrollarea_viewport"_s);
        const QPoint from = pointIn(viewport);
        // The end of a drag is moved by -100 to 99 pixels each way, so it often falls outside the
        // viewport.
        const QPoint to = pointIn(viewport) + QPoint(bounded(200) - 100, bounded(200) - 100);
        const Qt::KeyboardModifiers with = bounded(4) ? Qt::NoModifier : Qt::ShiftModifier;
        switch (bounded(3)) {
        case 0:
            note("click");
            QTest::mouseClick(viewport, Qt::LeftButton, with, from);
            return;
        case 1:
            note("double click");
            QTest::mouseDClick(viewport, Qt::LeftButton, with, from);
            return;
        default:
            note("drag");
            QTest::mousePress(viewport, Qt::LeftButton, with, from);
            QTest::mouseMove(viewport, to);
            QTest::mouseRelease(viewport, Qt::LeftButton, with, to);
        }
    }

    void wheel()
    {
        QWidget* target = bounded(2) ? m_text : m_list;
        QWidget* viewport = target->findChild<QWidget*>(u"qt_scrollarea_viewport"_s);
        // A usual wheel notch is 120, so 15 is the small part of a notch that a fine-grained wheel
        // sends, and -720 is six notches at once.
        const int delta = pick(std::vector<int>{120, -120, 15, -15, 360, -720});
        const Qt::KeyboardModifiers with = pick(std::vector<Qt::KeyboardModifiers>{
            Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier});
        note("wheel " + std::to_string(delta));
        const QPointF at = pointIn(viewport);
        QWheelEvent event(at, viewport->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, with,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    void resize()
    {
        // Three of four sizes are at most 1200 by 1000; the rest go up to 4000 by 3000. Adding 1
        // keeps both sides above zero, while sizes down to 1 by 1 still occur.
        const QSize size = bounded(4) ? QSize(1 + bounded(1200), 1 + bounded(1000))
                                      : QSize(1 + bounded(4000), 1 + bounded(3000));
        note("resize to " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        m_window->resize(size);
    }

    void closePopups()
    {
        // Popups can be stacked, as a submenu is on its menu, so the topmost is closed until none
        // is left.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    void contextMenu()
    {
        note("context menu");
        QWidget* viewport = m_text->findChild<QWidget*>(u"qt_scrollarea_viewport"_s);
        const QPoint at = pointIn(viewport);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(m_text, &event);
        // The menu is looked up right after the event, so it has to be shown without waiting for a
        // choice. The cast gives null when no popup is open or it is not a menu.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && bounded(2)) {
            std::vector<QAction*> enabled;
            // Separators and disabled actions are left out because triggering them would do
            // nothing. The list can end up empty, which pick() does not allow, hence the test
            // below.
            for (QAction* action : menu->actions())
                if (action->isEnabled() && !action->isSeparator())
                    enabled.push_back(action);
            if (!enabled.empty()) {
                QAction* chosen = pick(enabled);
                note("menu action " + chosen->objectName().toStdString());
                chosen->trigger();
            }
        }
        // trigger() runs the action without closing the menu, and an open popup would take the
        // input meant for later steps.
        closePopups();
        resync(); // the menu's actions are the keys' own, checked there
    }

    void focus()
    {
        note("focus change");
        switch (bounded(3)) {
        case 0:
            m_text->setFocus();
            return;
        case 1:
            m_list->setFocus();
            return;
        default:
            // Here no widget may have the focus afterwards. Later key steps still name their
            // target widget, so they go on without it.
            if (QWidget* focused = QApplication::focusWidget())
                focused->clearFocus();
        }
    }

    void listKey()
    {
        static const std::vector<Qt::Key> keys{
            Qt::Key_Up,       Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp,
            Qt::Key_PageDown, Qt::Key_R,    Qt::Key_I,    Qt::Key_Q,   Qt::Key_C};
        const Qt::Key key = pick(keys);
        const Qt::KeyboardModifiers with = key == Qt::Key_C ? Qt::ControlModifier : Qt::NoModifier;
        note("list key " + std::to_string(key));
        QTest::keyClick(m_list, key, with);
    }

    void inputMethod()
    {
        // Text being composed and committed text are drawn apart, which gives four combinations.
        // Only the commit enters the model, so the text box must keep "pre" out of the text it
        // reports.
        QInputMethodEvent event(bounded(2) ? u"pre"_s : QString(), {});
        const QString commit = bounded(2) ? u"đ"_s : QString();
        event.setCommitString(commit);
        note("input method, committing " + commit.toStdString());
        if (!commit.isEmpty())
            replaceInModel(commit);
        QApplication::sendEvent(m_text, &event);
    }

    void accessibleCall()
    {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(m_text);
        QAccessibleTextInterface* t = face->textInterface();
        QAccessibleEditableTextInterface* editable = face->editableTextInterface();
        const int count = t->characterCount();
        // Both offsets are drawn before the call is chosen, so the note shows two even for calls
        // that use one.
        const int a = offsetOf(count);
        const int b = offsetOf(count);
        // An edit with an offset outside the text is expected to change nothing, so the model is
        // then left alone. Reversed offsets count as valid: 5 and 2 mean the three characters from
        // 2.
        const bool inText = a >= 0 && a <= count && b >= 0 && b <= count;
        const auto edit = [&](const QString& inserted) {
            if (inText && m_following)
                m_model.replace(std::min(a, b), std::abs(b - a), normalized(inserted));
        };
        note("screen reader call with " + std::to_string(a) + ", " + std::to_string(b));
        int start = 0;
        int end = 0;
        switch (bounded(9)) {
        case 0:
            edit({});
            editable->deleteText(a, b);
            return;
        case 1:
            // Only `a` matters for an insertion. The CR LF goes into the model as one LF, so the
            // text grows by two characters.
            if (a >= 0 && a <= count && m_following)
                m_model.insert(a, normalized(u"+\r\n"_s));
            editable->insertText(a, u"+\r\n"_s);
            return;
        case 2:
            edit(u"R"_s);
            editable->replaceText(a, b, u"R"_s);
            return;
        // Bad offsets here cannot be predicted by the model, but check() then requires the caret
        // and the selection to lie within the text.
        case 3:
            t->setSelection(0, a, b);
            return;
        case 4:
            t->setCursorPosition(a);
            return;
        case 5:
            // The answers are not looked at; these calls only have to return for any offset and
            // each of the six boundary types.
            t->textAtOffset(a, QAccessible::TextBoundaryType(bounded(6)), &start, &end);
            t->textBeforeOffset(a, QAccessible::TextBoundaryType(bounded(6)), &start, &end);
            t->textAfterOffset(b, QAccessible::TextBoundaryType(bounded(6)), &start, &end);
            return;
        case 6: {
            t->text(a, b);
            t->characterRect(a);
            const QPoint at = readerPoint(m_text);
            // -1 means no character at the point, so -1 to `count` is the valid range. A step
            // returns nothing, so a wrong answer is kept for check() to report.
            if (const int found = t->offsetAtPoint(at); found < -1 || found > count)
                m_badAnswer = "offsetAtPoint(" + std::to_string(at.x()) + ", " +
                              std::to_string(at.y()) + ") answered " + std::to_string(found);
            return;
        }
        case 7:
            t->scrollToSubstring(a, b);
            return;
        default: {
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_list);
            // Asks for the index before the first, the one past the last and a random one. A null
            // child is a fine answer and is skipped.
            for (int index : {-1, list->childCount(), offsetOf(list->childCount())})
                if (QAccessibleInterface* child = list->child(index))
                    child->text(QAccessible::Name);
        }
        }
    }

    bool check()
    {
        // exchange() empties the field as it hands over the message, so one bad answer is reported
        // once.
        if (!m_badAnswer.empty())
            return fail(std::exchange(m_badAnswer, {}));
        QAccessibleTextInterface* t = text();
        const int count = t->characterCount();
        const auto [a, b] = selection();
        if (a < 0 || b < 0 || a > count || b > count || caret() < 0 || caret() > count)
            return fail("the caret or the selection lies outside the text");
        m_compared += m_following ? 1 : 0;
        if (m_following && documentText() != m_model)
            return fail("the text box holds \"" + documentText().left(200).toStdString() +
                        "\", the model \"" + m_model.left(200).toStdString() + "\"");
        // Edits can carry the text across the limit either way. Once a followed text reaches
        // 100,000 characters the model is dropped, and a text that has shrunk below that is picked
        // up again here.
        if (!m_following || !small())
            resync();
        if (accessibleText(m_window->findChild<QWidget*>(u"Label1"_s)) != m_caption)
            return fail("the label changed");
        // Reads the list's items every 50th step only, which is four times in a full play of 200
        // steps.
        if (m_steps % 50 == 0 && listItems() != m_items)
            return fail("the list's items changed");
        return true;
    }

    // Returns false in every case, so callers can report and leave in one statement.
    bool fail(const std::string& what)
    {
        std::fprintf(stderr, "monkey: step %ld: %s\nthe last actions, oldest first:\n", m_steps,
                     what.c_str());
        for (const std::string& action : m_last)
            std::fprintf(stderr, "  %s\n", action.c_str());
        return false;
    }

    QRandomGenerator m_random;
    std::string m_badAnswer; // what a screen-reader call answered outside its range
    qint64 m_slowestMs;
    qint64 m_slowestSeen = 0;
    long m_steps = 0;
    long m_compared = 0; // steps after which the text was compared with the model
    std::deque<std::string> m_last;
    QWidget* m_window = nullptr;
    QWidget* m_text = nullptr;
    QWidget* m_list = nullptr;
    QString m_caption;
    QStringList m_items;
    QString m_model;
    bool m_following = false; // false while the text is too large to follow
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    quint32 seed = QRandomGenerator::system()->generate();
    double seconds = 10;
    // A negative count means that the time limit decides when to stop; otherwise `--steps` does
    // and the seconds are not used.
    long steps = -1;
    qint64 slowestMs = 3000;
    // Options come in pairs of name and value. An unknown name is skipped with its value, and a
    // last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seed")
            seed = quint32(std::stoul(argv[i + 1]));
        else if (option == "--seconds")
            seconds = std::stod(argv[i + 1]);
        else if (option == "--steps")
            steps = std::stol(argv[i + 1]);
        else if (option == "--slowest-ms")
            slowestMs = std::stoll(argv[i + 1]);
    }
    std::printf("monkey seed %u (replay: --seed %u)\n", seed, seed);
    // Flushed before the first step, so the seed is on record even if the program crashes.
    std::fflush(stdout);

    Monkey monkey(seed, slowestMs);
    const std::vector<std::string> texts = fixtures();
    QElapsedTimer timer;
    timer.start();
    // The order of the texts has its own generator, so it does not depend on how many draws the
    // steps have made.
    QRandomGenerator order(seed);
    // The limit is looked at only between plays of 200 steps, so `--steps 300` runs 400.
    while (steps < 0 ? timer.elapsed() < qint64(seconds * 1000) : monkey.steps() < steps) {
        const std::string& bytes = texts[order.bounded(quint32(texts.size()))];
        if (!monkey.play(bytes, 200))
            return 1;
    }
    std::printf("monkey: %ld steps in %.1f s, the slowest %lld ms; the text box matched the "
                "model after %ld of them\n",
                monkey.steps(), double(timer.elapsed()) / 1000, monkey.slowest(),
                monkey.compared());
    return 0;
}
