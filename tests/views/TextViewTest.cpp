/*
 * Drives a real text box window with key, mouse, wheel, clipboard, input-method and accessibility
 * calls, and checks the text, caret, selection, scroll position and pixels that result. Each test
 * builds its own ShownView and must see `ready()` succeed before it sends events. Positions are
 * given as character offsets in which a paragraph break counts as one, though the loaded bytes
 * hold CR LF; `at()` turns such an offset into the paragraph and column the view takes. The
 * clipboard and the style hints belong to the application and outlast a test, so tests that depend
 * on them set them first.
 */
#include "runtime/qt/text/TextView.h"
#include "testsupport/Accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <string>

using namespace Qt::StringLiterals;

using runtime::qt::TextPosition;
using runtime::qt::TextView;
using namespace std::string_literals;

namespace {

// A text box of the window's size, shown and focused, holding `bytes`.
class ShownView
{
public:
    // The default size is part of what some tests measure: it is narrow enough that 500 characters
    // wrap, and low enough that fewer than 100 lines fit. Changing it shifts the bounds those
    // tests check.
    explicit ShownView(const std::string& bytes, QSize size = {265, 529})
    {
        view.resize(size);
        view.setText(runtime::Text(bytes));
        view.show();
        view.activateWindow();
        view.setFocus();
    }

    // Runs the event loop until the window is active or Qt's timeout passes. It gives false on a
    // timeout, so callers wrap it in QVERIFY and stop there instead of sending keys to a window
    // without focus.
    bool ready() { return QTest::qWaitForWindowActive(&view); }
    // Counts a break as one character: in "one two\r\nthree" the "t" of "three" is at offset 8,
    // not 9.
    qint64 caret() const { return view.document().offsetOf(view.caret()); }
    // Equal to `caret()` when nothing is selected; the key table relies on this to tell a plain
    // caret from a selection.
    qint64 anchor() const { return view.document().offsetOf(view.selection().anchor); }
    // The default position is the text's start, so this is the whole text, with "\n" between
    // paragraphs whatever the loaded bytes used.
    QString text() const { return view.document().text({}, view.document().end()); }
    TextPosition at(qint64 offset) const { return view.document().positionAt(offset); }
    // Just right of where the caret stands at `offset`, in the viewport.
    QPoint pointAt(qint64 offset) const
    {
        // One pixel right of the caret's left edge lies in the near half of the following
        // character, so a click there resolves to `offset` itself and not to a neighbour. The
        // offset must be in sight, since a position that is not shown has a null rectangle.
        const QRect caret = view.characterRect(at(offset));
        return {caret.left() + 1, caret.center().y()};
    }

    TextView view;
};

// Lines of one length: "line 0000" and on.
std::string numberedLines(int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += QString::asprintf("line %04d", i).toStdString() + (i + 1 < count ? "\r\n" : "");
    return bytes;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in `_data` supplies the rows for the
// slot of the same name. A failed QVERIFY or QCOMPARE returns from the function it stands in,
// which is why the helper lambdas return values and leave the checking to the test body.
class TextViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the steps, the caret's offset before them, and the text, caret and anchor
    // after them. Steps are separated by commas, so a comma itself cannot be typed from this
    // table. A row with differing caret and anchor expects a selection to remain.
    void keysEditAndMoveTheCaret_data()
    {
        QTest::addColumn<QString>("keys"); // "Shift+Right,Shift+Right" or "text:abc"
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");
        QTest::addColumn<int>("expectedAnchor");

        // The text is "one two\nthree"; offset 3 is after "one".
        QTest::newRow("typing") << u"text:X"_s << 3 << u"oneX two\nthree"_s << 4 << 4;
        QTest::newRow("Backspace") << u"Backspace"_s << 3 << u"on two\nthree"_s << 2 << 2;
        // The break is the one character at offset 7, so removing it from offset 8 leaves the
        // caret at 7.
        QTest::newRow("Backspace at a paragraph's start joins")
            << u"Backspace"_s << 8 << u"one twothree"_s << 7 << 7;
        QTest::newRow("Backspace at the start does nothing")
            << u"Backspace"_s << 0 << u"one two\nthree"_s << 0 << 0;
        QTest::newRow("Delete") << u"Del"_s << 3 << u"onetwo\nthree"_s << 3 << 3;
        QTest::newRow("Delete at a paragraph's end joins")
            << u"Del"_s << 7 << u"one twothree"_s << 7 << 7;
        QTest::newRow("Enter splits") << u"Return"_s << 3 << u"one\n two\nthree"_s << 4 << 4;
        QTest::newRow("arrows") << u"Right,Right,Left"_s << 3 << u"one two\nthree"_s << 4 << 4;
        QTest::newRow("Right at a paragraph's end goes to the next")
            << u"Right"_s << 7 << u"one two\nthree"_s << 8 << 8;
        QTest::newRow("Left at the start stays") << u"Left"_s << 0 << u"one two\nthree"_s << 0 << 0;
        // Offset 2 is column 2 of the first paragraph; the second starts at offset 8, so the same
        // column there is 8 + 2 = 10.
        QTest::newRow("Down keeps the column") << u"Down"_s << 2 << u"one two\nthree"_s << 10 << 10;
        // The reverse: offset 11 is column 3 of "three", which is offset 3 in the first paragraph.
        QTest::newRow("Up keeps the column") << u"Up"_s << 11 << u"one two\nthree"_s << 3 << 3;
        QTest::newRow("End goes to the line's end")
            << u"End"_s << 1 << u"one two\nthree"_s << 7 << 7;
        QTest::newRow("Home goes to the line's start")
            << u"Home"_s << 5 << u"one two\nthree"_s << 0 << 0;
        // Seven characters, one break and five more make 13, the offset after the last character.
        QTest::newRow("Ctrl+End goes to the text's end")
            << u"Ctrl+End"_s << 1 << u"one two\nthree"_s << 13 << 13;
        QTest::newRow("Ctrl+Home goes to the text's start")
            << u"Ctrl+Home"_s << 10 << u"one two\nthree"_s << 0 << 0;
        // The stop is the start of the next word, past the space: 4, not the 3 where "one" ends.
        QTest::newRow("Ctrl+Right goes to the next word")
            << u"Ctrl+Right"_s << 0 << u"one two\nthree"_s << 4 << 4;
        QTest::newRow("Ctrl+Left goes to the word's start")
            << u"Ctrl+Left"_s << 6 << u"one two\nthree"_s << 4 << 4;
        QTest::newRow("Shift selects")
            << u"Shift+Right,Shift+Right"_s << 3 << u"one two\nthree"_s << 5 << 3;
        // The caret goes to column 1 of the second paragraph, 8 + 1 = 9, while the anchor stays at
        // 1.
        QTest::newRow("Shift+Down selects across paragraphs")
            << u"Shift+Down"_s << 1 << u"one two\nthree"_s << 9 << 1;
        // Shift+End from 4 selects "two" up to offset 7; the "!" takes its place and the caret
        // ends after it, at 5.
        QTest::newRow("typing replaces the selection")
            << u"Shift+End,text:!"_s << 4 << u"one !\nthree"_s << 5 << 5;
        QTest::newRow("Backspace removes the selection")
            << u"Shift+Left,Shift+Left,Backspace"_s << 3 << u"o two\nthree"_s << 1 << 1;
        // The selection runs from 3 to 5. Left puts the caret at its start, 3, and not one
        // character left of the old caret, which would be 4.
        QTest::newRow("Left drops the selection at its start")
            << u"Shift+Right,Shift+Right,Left"_s << 3 << u"one two\nthree"_s << 3 << 3;
        // The starting caret does not matter: the anchor goes to 0 and the caret to the end.
        QTest::newRow("Ctrl+A selects everything")
            << u"Ctrl+A"_s << 5 << u"one two\nthree"_s << 13 << 0;
        QTest::newRow("Ctrl+A then typing replaces it")
            << u"Ctrl+A,text:z"_s << 5 << u"z"_s << 1 << 1;
        // Three key presses in a row make one undo step, so a single Ctrl+Z removes all of "abc".
        QTest::newRow("undo takes back the typing at once")
            << u"text:abc,Ctrl+Z"_s << 3 << u"one two\nthree"_s << 3 << 3;
        // Redo brings back the text and the caret after it, 3 + 3 = 6.
        QTest::newRow("redo") << u"text:abc,Ctrl+Z,Ctrl+Shift+Z"_s << 3 << u"oneabc two\nthree"_s
                              << 6 << 6;
        QTest::newRow("undo of Enter") << u"Return,Ctrl+Z"_s << 3 << u"one two\nthree"_s << 3 << 3;
        // The step sends a tab character through the keyboard; neither the text nor the caret may
        // change.
        QTest::newRow("Tab is not typed") << u"text:\t"_s << 3 << u"one two\nthree"_s << 3 << 3;
    }

    // Plays one row's steps in order on a fresh view, then compares the final state; nothing is
    // checked between steps.
    void keysEditAndMoveTheCaret()
    {
        QFETCH(QString, keys);
        QFETCH(int, caret);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        QFETCH(int, expectedAnchor);
        ShownView shown("one two\r\nthree"s);
        // Columns line up in a fixed-pitch font, so Up and Down keep them exactly.
        shown.view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        QVERIFY(shown.ready());
        // Placing the caret also drops any selection, so each row starts with anchor and caret
        // together.
        shown.view.setCaret(shown.at(caret));

        // A step that starts with "text:" is typed character by character from its sixth character
        // on; any other step is parsed as a key combination such as "Ctrl+Shift+Z".
        for (const QString& key : keys.split(u',')) {
            if (key.startsWith(u"text:"))
                QTest::keyClicks(&shown.view, key.mid(5));
            else
                QTest::keySequence(&shown.view, QKeySequence(key));
        }

        QCOMPARE(shown.text(), expected);
        QCOMPARE(shown.caret(), expectedCaret);
        QCOMPARE(shown.anchor(), expectedAnchor);
    }

    void homeAndEndKeepToTheShownLine()
    {
        // One paragraph of 500 characters with a space after every word, so it wraps at spaces
        // into many shown lines.
        const QString words = QString(u"word "_s).repeated(100);
        ShownView shown(words.toStdString());
        QVERIFY(shown.ready());
        // Offset 7 is inside the second word, well within the first shown line, so Home and End
        // both have somewhere to go.
        shown.view.setCaret(shown.at(7));
        const auto [lineStart, lineEnd] = shown.view.shownLineToRead(shown.at(7));
        QVERIFY2(lineEnd.column < 100, "the paragraph wraps");

        QTest::keyClick(&shown.view, Qt::Key_End);
        QCOMPARE(shown.caret(), lineEnd.column); // before the space the line wraps at
        QTest::keyClick(&shown.view, Qt::Key_Home);
        QCOMPARE(shown.caret(), lineStart.column);
        QTest::keyClick(&shown.view, Qt::Key_Down);
        // Down from the first line's start lands on the second line's start. The space it wraps at
        // lies between the two: if the first line ends at column 24, that space is column 24 and
        // the next line starts at 25.
        QCOMPARE(shown.view.shownLineToRead(shown.view.caret()).first.column, lineEnd.column + 1);
    }

    void pagesTurnWithTheCaret()
    {
        ShownView shown(numberedLines(500));
        QVERIFY(shown.ready());

        // Starting a few lines below the top makes the caret's height on the screen something a
        // page turn could lose.
        shown.view.setCaret({3, 0});
        const QRect before = shown.view.characterRect(shown.view.caret());
        QTest::keyClick(&shown.view, Qt::Key_PageDown);
        const TextPosition afterOnePage = shown.view.caret();
        QVERIFY2(afterOnePage.paragraph > 10, qPrintable(QString::number(afterOnePage.paragraph)));
        // The caret keeps its place on the screen.
        const QRect after = shown.view.characterRect(afterOnePage);
        // The height may differ by less than one line, as a page need not be a whole number of
        // lines high.
        QVERIFY2(std::abs(after.y() - before.y()) < before.height(),
                 qPrintable(u"%1 then %2"_s.arg(before.y()).arg(after.y())));

        QTest::keyClick(&shown.view, Qt::Key_PageDown);
        QVERIFY(shown.view.caret().paragraph > afterOnePage.paragraph);
        QTest::keyClick(&shown.view, Qt::Key_PageUp);
        QVERIFY(shown.view.caret().paragraph < 2 * afterOnePage.paragraph);
        QVERIFY(std::abs(shown.view.characterRect(shown.view.caret()).y() - before.y()) <
                before.height());
        // With Shift the page turn must extend the selection: the anchor stays at the caret's old
        // place while the caret moves on.
        const TextPosition beforeShift = shown.view.caret();
        QTest::keySequence(&shown.view, QKeySequence(u"Shift+PgDown"_s));
        QCOMPARE(shown.view.selection().anchor, beforeShift);
        QVERIFY(shown.view.caret() > beforeShift);
    }

    void theEndIsShownAndNoFurther()
    {
        // The paragraphs are numbered 0 to 1999, which the bounds on `top` below count on.
        ShownView shown(numberedLines(2000));
        QVERIFY(shown.ready());
        QScrollBar* bar = shown.view.verticalScrollBar();
        QCOMPARE(bar->value(), 0);

        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        const TextPosition last = shown.view.document().end();
        QVERIFY(!shown.view.characterRect(last).isNull());
        // The last line being in sight is not enough. A top paragraph below 1999 shows that the
        // view stops with earlier lines still above the last one, and one above 1900 that it went
        // all the way down.
        const int top = int(shown.view.firstShownPosition().paragraph);
        QVERIFY2(top > 1900 && top < 1999, qPrintable(QString::number(top)));

        // Dragging the bar to the middle shows the middle.
        bar->setValue(bar->maximum() / 2);
        QVERIFY(qAbs(shown.view.firstShownPosition().paragraph - top / 2) < 20);
        // A step down and a step up must cancel out, so the middle is still shown within the same
        // tolerance.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QVERIFY(qAbs(shown.view.firstShownPosition().paragraph - top / 2) < 20);

        // Reaching the end by key must give the same top paragraph as dragging the bar there, so
        // both ways share one lowest position.
        QTest::keySequence(&shown.view, QKeySequence(QKeySequence::MoveToEndOfDocument));
        QCOMPARE(shown.view.firstShownPosition().paragraph, top);
    }

    void wheelScrollsLines()
    {
        ShownView shown(numberedLines(300));
        QVERIFY(shown.ready());
        const QPoint middle = shown.view.viewport()->rect().center();
        // An angle of -120 is one notch of a common wheel, turned towards the user. The pixel
        // delta is left empty, so the view has to work from the angle.
        QWheelEvent down(middle, shown.view.viewport()->mapToGlobal(middle), {}, {0, -120},
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(shown.view.viewport(), &down);
        // The number of lines for a notch is a platform setting, so it is read from Qt instead of
        // being written as a number. These short lines do not wrap, so a line scrolled is a
        // paragraph scrolled.
        QCOMPARE(shown.view.firstShownPosition().paragraph, QApplication::wheelScrollLines());
        QCOMPARE(shown.caret(), 0); // the caret stays where it was
    }

    void mouseSetsTheCaretAndSelects()
    {
        ShownView shown("one two three\r\nfour five"s);
        QVERIFY(shown.ready());
        QWidget* viewport = shown.view.viewport();

        QTest::mouseClick(viewport, Qt::LeftButton, {}, shown.pointAt(4));
        QCOMPARE(shown.caret(), 4);
        // The first paragraph has 13 characters and the break is at offset 13, so the second
        // starts at 14 and 16 is just after "fo". Shift keeps the anchor from the plain click
        // before it.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, shown.pointAt(16));
        QCOMPARE(shown.anchor(), 4);
        QCOMPARE(shown.caret(), 16);
        QCOMPARE(shown.view.selectedText(), u"two three\nfo"_s);

        // A press without Shift starts a new selection, dropping the one above; dragging from 0 to
        // 2 covers "on".
        QTest::mousePress(viewport, Qt::LeftButton, {}, shown.pointAt(0));
        QTest::mouseMove(viewport, shown.pointAt(2));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, shown.pointAt(2));
        QCOMPARE(shown.view.selectedText(), u"on"_s);

        // Offset 9 is inside "three", which spans 8 to 13; the double click selects the word
        // without the space before it.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, shown.pointAt(9));
        QCOMPARE(shown.view.selectedText(), u"three"_s);
    }

    void clipboardCopiesCutsAndPastes()
    {
        ShownView shown("one\r\ntwo"s);
        QVERIFY(shown.ready());
        // Offsets 1 to 6 take in the break at 3, so the copy covers the end of one paragraph and
        // the start of the next.
        shown.view.setSelection({shown.at(1), shown.at(6)});

        QTest::keySequence(&shown.view, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"ne\ntw"_s);
        QTest::keySequence(&shown.view, QKeySequence::Cut);
        QCOMPARE(shown.text(), u"oo"_s);
        // CR LF from outside becomes a single break when pasted. "A", the break and "B" are three
        // characters, so the caret goes from 1 to 4.
        QGuiApplication::clipboard()->setText(u"A\r\nB"_s);
        QTest::keySequence(&shown.view, QKeySequence::Paste);
        QCOMPARE(shown.text(), u"oA\nBo"_s);
        QCOMPARE(shown.caret(), 4);
        // The whole paste is one undo step, its paragraph break included.
        QTest::keySequence(&shown.view, QKeySequence::Undo);
        QCOMPARE(shown.text(), u"oo"_s);
    }

    // A copy hands the clipboard the text as it was copied, made only when it
    // is asked for: edits between the copy and the paste do not reach it.
    void aCopyKeepsTheTextItWasGiven()
    {
        ShownView shown("one\r\ntwo"s);
        QVERIFY(shown.ready());
        // Typing first makes the copied range cover both typed and loaded text. The text is now
        // "typed one\ntwo", and offsets 2 to 10 are "ped one" and its break.
        QTest::keyClicks(&shown.view, u"typed "_s);
        shown.view.setSelection({shown.at(2), shown.at(10)});
        QTest::keySequence(&shown.view, QKeySequence::Copy);
        // Replacing everything with "x" removes the copied text from the document before the
        // clipboard is asked for it.
        QTest::keySequence(&shown.view, QKeySequence::SelectAll);
        QTest::keyClicks(&shown.view, u"x"_s);
        // The formats are looked at before any data is read: the copy has to offer plain text, and
        // nothing besides it.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{u"text/plain"_s});
        QTest::keySequence(&shown.view, QKeySequence::Paste);
        QCOMPARE(shown.text(), u"xped one\n"_s);
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(u"text/plain"_s),
                 QByteArray("ped one\n"));
        // Loading a new text drops the document's old content, and the clipboard must still give
        // what was copied.
        shown.view.setText(runtime::Text("new"s));
        QCOMPARE(QGuiApplication::clipboard()->text(), u"ped one\n"_s);
    }

    // What the box copied it pastes back as the paragraphs it was made of,
    // without making the clipboard's text: between paragraphs, inside one,
    // over a selection, and past the limit not at all.
    void pastingItsOwnCopyTakesItsParagraphs()
    {
        std::string lines;
        for (int i = 0; i < 10000; ++i)
            lines += "line " + std::to_string(i) + "\r\n";
        // Ten thousand lines and "end" make paragraphs 0 to 10000, "end" being the last.
        ShownView shown(lines + "end"s);
        QVERIFY(shown.ready());
        const QString whole = shown.text();

        QTest::keySequence(&shown.view, QKeySequence::SelectAll);
        QTest::keySequence(&shown.view, QKeySequence::Copy);
        // Moving to the end drops the selection, so the paste adds to the text instead of
        // replacing it.
        QTest::keySequence(&shown.view, QKeySequence::MoveToEndOfDocument);
        QTest::keySequence(&shown.view, QKeySequence::Paste);
        QCOMPARE(shown.text(), whole + whole);
        QCOMPARE(shown.caret(), 2 * whole.size());
        // The copy's paragraphs are the very ones copied, not text made anew.
        const runtime::qt::TextDocument& document = shown.view.document();
        QCOMPARE(document.paragraphKey(10000 + 5), document.paragraphKey(5));
        // Typing straight after the paste joins its undo step: one undo takes back both the "!"
        // and the paste, and one redo restores both.
        QTest::keyClicks(&shown.view, u"!"_s);
        QTest::keySequence(&shown.view, QKeySequence::Undo);
        QCOMPARE(shown.text(), whole);
        QTest::keySequence(&shown.view, QKeySequence::Redo);
        QCOMPARE(shown.text(), whole + whole + u"!"_s);

        // A part inside one paragraph, pasted over a selection.
        shown.view.setSelection({shown.at(1), shown.at(3)});
        QTest::keySequence(&shown.view, QKeySequence::Copy);
        // The copied "in" replaces "line" at the start, giving "in 0" with the caret after the two
        // pasted characters.
        shown.view.setSelection({shown.at(0), shown.at(4)});
        QTest::keySequence(&shown.view, QKeySequence::Paste);
        QCOMPARE(shown.text().left(9), u"in 0\nline"_s);
        QCOMPARE(shown.caret(), 2);

        // The limit leaves room for one more character while the copy is as long as the whole
        // text, so the paste must be refused without moving the caret.
        shown.view.setCharacterLimit(shown.text().size() + 1);
        shown.view.setSelection({shown.at(0), shown.at(int(shown.text().size()))});
        QTest::keySequence(&shown.view, QKeySequence::Copy);
        shown.view.setCaret(shown.at(3));
        const QString before = shown.text();
        QTest::keySequence(&shown.view, QKeySequence::Paste);
        QCOMPARE(shown.text(), before);
        QCOMPARE(shown.caret(), 3);
    }

    // The box's own copy stays the paragraphs it was made of after its text
    // was made for a reader of the clipboard (another program, or the context
    // menu looking whether there is anything to paste), and also where it
    // holds what was typed and pasted.
    void itsOwnCopyStaysSharedOnceItsTextIsRead()
    {
        ShownView shown("first\r\nsecond\r\nthird"s);
        QVERIFY(shown.ready());
        shown.view.setCaret(shown.at(2));
        // Typing and then pasting foreign text inside "first" makes four paragraphs:
        // "fitypedfrom", "elsewhererst", "second" and "third".
        QTest::keyClicks(&shown.view, u"typed"_s);
        QGuiApplication::clipboard()->setText(u"from\nelsewhere"_s);
        QTest::keySequence(&shown.view, QKeySequence::Paste);
        const QString whole = shown.text();
        QTest::keySequence(&shown.view, QKeySequence::SelectAll);
        QTest::keySequence(&shown.view, QKeySequence::Copy);

        // Building the menu makes the view look at the clipboard, and the read after it makes the
        // copy's text. Both must come before the pastes, as the test is about sharing after such
        // reads.
        std::unique_ptr<QMenu> menu(shown.view.createStandardContextMenu());
        QVERIFY(menu->findChild<QAction*>(u"edit-paste"_s)->isEnabled());
        QCOMPARE(QGuiApplication::clipboard()->text(), whole);
        const runtime::qt::TextDocument& document = shown.view.document();
        // Taken before the pastes: 4. Each paste joins its first paragraph to the last one present
        // and so adds 3, which puts paragraph p of the last copy at 3 * 3 + p. The first and last
        // paragraphs of a copy are left out of the comparison, so p is 1 and 2, found at 10 and
        // 11.
        const qsizetype paragraphs = document.paragraphCount();
        for (int paste = 0; paste < 3; ++paste) {
            QTest::keySequence(&shown.view, QKeySequence::MoveToEndOfDocument);
            QTest::keySequence(&shown.view, QKeySequence::Paste);
        }
        QCOMPARE(shown.text(), whole + whole + whole + whole);
        // Each paragraph wholly inside a copy is the very one copied.
        for (qsizetype p = 1; p + 1 < paragraphs; ++p)
            QCOMPARE(document.paragraphKey(3 * (paragraphs - 1) + p), document.paragraphKey(p));
    }

    // Past the text's limit an edit is refused whole: the text and the
    // clipboard stay as they were.
    void editsPastTheLimitAreRefused()
    {
        ShownView shown("abcdefgh"s);
        QVERIFY(shown.ready());
        // Eight characters are there already, so the three on the clipboard would make 11. They
        // are refused together, not cut down to the two that fit.
        shown.view.setCharacterLimit(10);
        shown.view.setCaret(shown.at(8));
        QGuiApplication::clipboard()->setText(u"xyz"_s);
        QTest::keySequence(&shown.view, QKeySequence::Paste);
        QCOMPARE(shown.text(), u"abcdefgh"_s);
        QCOMPARE(shown.caret(), 8);
        // "12" brings the text to exactly 10, which is allowed; the "3" after it is one too many.
        QTest::keyClicks(&shown.view, u"12"_s);
        QTest::keyClicks(&shown.view, u"3"_s);
        QCOMPARE(shown.text(), u"abcdefgh12"_s);
        // At the limit an edit may still replace as much as it adds: three characters go and three
        // come, and the length stays 10.
        shown.view.setSelection({shown.at(0), shown.at(3)});
        QTest::keySequence(&shown.view, QKeySequence::Paste);
        QCOMPARE(shown.text(), u"xyzdefgh12"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"xyz"_s);
    }

    void contextMenuOffersTheStandardActions()
    {
        ShownView shown("abc"s);
        QVERIFY(shown.ready());
        // Starts from an empty clipboard, as text left there by an earlier test would enable
        // Paste.
        QGuiApplication::clipboard()->clear();
        // Makes a new menu at each call, so the names reflect the selection, clipboard and undo
        // state of that moment. They come in menu order, and the comparisons below depend on that
        // order. The caller owns the menu, hence the unique_ptr.
        const auto enabledActions = [&] {
            std::unique_ptr<QMenu> menu(shown.view.createStandardContextMenu());
            QStringList names;
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->isEnabled())
                    names << action->objectName();
            return names;
        };
        QCOMPARE(enabledActions(), QStringList{u"select-all"_s});

        std::unique_ptr<QMenu> menu(shown.view.createStandardContextMenu());
        menu->findChild<QAction*>(u"select-all"_s)->trigger();
        QCOMPARE(shown.view.selectedText(), u"abc"_s);
        QCOMPARE(enabledActions(),
                 QStringList({u"edit-cut"_s, u"edit-copy"_s, u"edit-delete"_s, u"select-all"_s}));

        menu.reset(shown.view.createStandardContextMenu());
        menu->findChild<QAction*>(u"edit-cut"_s)->trigger();
        QCOMPARE(shown.text(), QString());
        // Cutting everything leaves no text to select, so select-all is gone too; the cut itself
        // provides something to undo and something to paste.
        QCOMPARE(enabledActions(), QStringList({u"edit-undo"_s, u"edit-paste"_s}));
        menu.reset(shown.view.createStandardContextMenu());
        menu->findChild<QAction*>(u"edit-undo"_s)->trigger();
        QCOMPARE(shown.text(), u"abc"_s);
    }

    void inputMethodsComposeAndCommit()
    {
        ShownView shown("ab"s);
        QVERIFY(shown.ready());
        shown.view.setCaret(shown.at(1));

        // The first argument is the text still being composed; with no commit string, the document
        // must not change.
        QInputMethodEvent composing(u"ˇ"_s, {});
        QApplication::sendEvent(&shown.view, &composing);
        QCOMPARE(shown.text(), u"ab"_s); // composing types nothing yet
        QInputMethodEvent committed;
        committed.setCommitString(u"č"_s);
        QApplication::sendEvent(&shown.view, &committed);
        QCOMPARE(shown.text(), u"ačb"_s);

        // The input method is told the text around the caret and the caret's place in it: the
        // committed letter moved the caret from 1 to 2.
        QCOMPARE(shown.view.inputMethodQuery(Qt::ImSurroundingText).toString(), u"ačb"_s);
        QCOMPARE(shown.view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
        QVERIFY(shown.view.inputMethodQuery(Qt::ImCursorRectangle).toRect().isValid());
    }

    void screenReaderReadsAndEdits()
    {
        ShownView shown("one two\r\nthree"s);
        QVERIFY(shown.ready());
        // Gives null when no accessible interface can be made for the widget, so it is checked
        // before use. Qt keeps the interface, and the test does not delete it.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&shown.view);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::EditableText);
        QAccessibleTextInterface* text = face->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 13);
        // The end offset is exclusive and the break counts as one: 4 to 7 is "two", 7 the break,
        // and 8 to 11 "thr".
        QCOMPARE(text->text(4, 11), u"two\nthr"_s);

        shown.view.setCaret(shown.at(10));
        QCOMPARE(text->cursorPosition(), 10);
        QCOMPARE(accessible::lineAt(&shown.view, 10), u"three"_s);
        int start = 0;
        int end = 0;
        // A word reaches up to the start of the next one, so the break after "two" belongs to it.
        // A line, read below, leaves its break out.
        QCOMPARE(text->textAtOffset(5, QAccessible::WordBoundary, &start, &end), u"two\n"_s);
        QCOMPARE(text->textBeforeOffset(10, QAccessible::LineBoundary, &start, &end), u"one two"_s);

        // The arguments are the selection's index, its start and its end; the view has a single
        // selection, numbered 0.
        text->setSelection(0, 1, 3);
        QCOMPARE(shown.view.selectedText(), u"ne"_s);
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(1, 3));

        QAccessibleEditableTextInterface* editable = face->editableTextInterface();
        QVERIFY(editable);
        // An insertion by a screen reader must go through the same undo history as typing, so one
        // undo takes it back.
        editable->insertText(0, u">"_s);
        QCOMPARE(shown.text(), u">one two\nthree"_s);
        QTest::keySequence(&shown.view, QKeySequence::Undo);
        QCOMPARE(shown.text(), u"one two\nthree"_s);
    }

    // A paragraph far longer than any chunk it is laid out in, without a space.
    void longWordWrapsAnywhereAndScrollsToItsEnd()
    {
        // One paragraph of 1,048,576 characters with no place to wrap at a space.
        ShownView shown(std::string(1 << 20, 'x'));
        QVERIFY(shown.ready());
        QTest::keySequence(&shown.view, QKeySequence(QKeySequence::MoveToEndOfDocument));
        QCOMPARE(shown.caret(), 1 << 20);
        QVERIFY(!shown.view.characterRect(shown.view.caret()).isNull());
        // Offset 5000 is far above what is shown after the move to the end, so this also checks
        // that a line out of sight can be asked for. Its length must be that of a line filled to
        // the box's width, broken inside the word.
        const auto [start, end] = shown.view.shownLineToRead(shown.at(5000));
        QVERIFY2(end.column - start.column > 10 && end.column - start.column < 100,
                 qPrintable(QString::number(end.column - start.column)));
        QTest::keyClicks(&shown.view, u"!"_s);
        // Reads from the old end on, so the comparison does not need the million characters before
        // it.
        QCOMPARE(shown.view.document().paragraphText(0, 1 << 20), u"!"_s);
    }

    // Whatever the user does, the caret stays in the text and in sight, and
    // the text stays what its offsets say.
    void randomKeysKeepTheViewWhole()
    {
        // Mixes many short paragraphs with one long wrapped word, in a low window, so most moves
        // have to scroll to keep the caret in sight.
        ShownView shown(numberedLines(300) + "\r\n" + std::string(6000, 'w') + " end", {265, 200});
        QVERIFY(shown.ready());
        // Gives Ctrl+V several paragraphs to insert from the first step on.
        QGuiApplication::clipboard()->setText(u"pasted\nlines\n"_s);
        const QStringList keys{u"Return"_s,
                               u"Backspace"_s,
                               u"Del"_s,
                               u"Left"_s,
                               u"Right"_s,
                               u"Up"_s,
                               u"Down"_s,
                               u"PgUp"_s,
                               u"PgDown"_s,
                               u"Home"_s,
                               u"End"_s,
                               u"Ctrl+Home"_s,
                               u"Ctrl+End"_s,
                               u"Shift+Down"_s,
                               u"Shift+PgDown"_s,
                               u"Ctrl+Z"_s,
                               u"Ctrl+Shift+Z"_s,
                               u"Ctrl+V"_s,
                               u"Ctrl+X"_s,
                               u"Ctrl+Backspace"_s,
                               u"X"_s,
                               u" "_s,
                               u"Ctrl+A"_s};
        // A fixed seed gives the same keys in every run, so a failing step can be reached again.
        QRandomGenerator random(42);
        for (int step = 0; step < 1500; ++step) {
            const QString& key = keys[random.bounded(int(keys.size()))];
            QTest::keySequence(&shown.view, QKeySequence(key));
            const auto& document = shown.view.document();
            // `clamped` returns a position inside the text unchanged, so equality means that the
            // caret still points at a real paragraph and column after the edit.
            QCOMPARE(document.clamped(shown.view.caret()), shown.view.caret());
            // Select all keeps the view where it is, as Qt's does.
            if (key != u"Ctrl+A"_s)
                QVERIFY2(!shown.view.characterRect(shown.view.caret()).isNull(), qPrintable(key));
            // Building the whole text is costly, so its length is compared with the document's own
            // count at every hundredth step, 15 times in all.
            if (step % 100 == 0)
                QCOMPARE(shown.text().size(), document.characterCount());
        }
    }

    void selectedLineBreakIsShown()
    {
        ShownView shown("ab\r\ncd"s, {200, 60});
        QVERIFY(shown.ready());
        const QRect endOfFirstLine = shown.view.characterRect(shown.at(2));
        // Two pixels past the end of "ab", where no letter is drawn, so the colour there is either
        // the background or the mark for the selected break.
        const QPoint justAfter(endOfFirstLine.left() + 2, endOfFirstLine.center().y());
        // Selects from the start to `to`, draws the viewport and reads that one pixel.
        const auto colourAfterTheLine = [&](int to) {
            shown.view.setSelection({shown.at(0), shown.at(to)});
            return shown.view.viewport()->grab().toImage().pixelColor(justAfter);
        };
        const QColor highlight = shown.view.palette().highlight().color();
        QCOMPARE(colourAfterTheLine(4), highlight);  // "ab", the break and "c"
        QVERIFY(colourAfterTheLine(2) != highlight); // "ab" alone
    }

    void caretBlinksAtThePlatformsFlashTime()
    {
        QStyleHints* hints = QGuiApplication::styleHints();
        // The flash time holds for the whole application, so it is kept here and put back at the
        // end.
        const int flashTime = hints->cursorFlashTime();
        ShownView shown("   "s); // nothing drawn near the caret but the caret
        QVERIFY(shown.ready());
        // Two pixels wider on each side, so the caret is inside however it is placed against its
        // rectangle.
        const QRect around = shown.view.characterRect(shown.view.caret()).adjusted(-2, 0, 2, 0);
        // Draws just that area and looks for a pixel darker than mid grey. This takes a dark caret
        // on a light background, and text of spaces so that no letter counts as the caret.
        const auto caretDrawn = [&] {
            const QImage image = shown.view.viewport()->grab(around).toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        return true;
            return false;
        };

        // A flash time of 0 asks for a steady caret.
        hints->setCursorFlashTime(0);
        // Setting the caret again starts its blinking afresh under the new flash time.
        shown.view.setCaret({});
        QVERIFY(caretDrawn());
        QTest::qWait(300);
        QVERIFY(caretDrawn());

        // The time is for a whole cycle, so the caret should be shown for about 100 ms and hidden
        // for about as long.
        hints->setCursorFlashTime(200);
        shown.view.setCaret({});
        QVERIFY(caretDrawn()); // a move shows it at once
        // Waiting first for the caret to go and then for it to return proves a full blink, without
        // relying on exact times.
        QVERIFY(QTest::qWaitFor([&] { return !caretDrawn(); }));
        QVERIFY(QTest::qWaitFor([&] { return caretDrawn(); }));
        hints->setCursorFlashTime(flashTime);
    }

    void drawsSharplyAtTwiceThePixels()
    {
        ShownView shown("Ilustracije"s, {200, 60});
        QVERIFY(shown.ready());
        // Renders the viewport into an image with `ratio` times the pixels and returns the box, in
        // image pixels, around everything clearly darker than the background. The background is
        // read from the bottom right corner, which this short text does not reach.
        const auto inkBounds = [&](qreal ratio) {
            QImage image(shown.view.viewport()->size() * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            shown.view.viewport()->render(&image);
            QRect ink;
            const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < qGray(background) - 100)
                        ink |= QRect(x, y, 1, 1);
            return ink;
        };
        const QRect single = inkBounds(1);
        const QRect doubled = inkBounds(2);
        // Without any ink both boxes would be empty and the comparison below would pass, so this
        // has to be checked first.
        QVERIFY(!single.isEmpty());
        // Twice the pixels for the same text in the same place.
        QVERIFY2(qAbs(doubled.width() - 2 * single.width()) <= 4 &&
                     qAbs(doubled.left() - 2 * single.left()) <= 4,
                 qPrintable(u"%1 %2"_s.arg(single.width()).arg(doubled.width())));
    }
};

// Creates the QApplication that widgets, the clipboard and the style hints need, then runs the
// slots. The include after it brings in the code moc generates for a Q_OBJECT class declared in a
// source file.
QTEST_MAIN(TextViewTest)
#include "TextViewTest.moc"
