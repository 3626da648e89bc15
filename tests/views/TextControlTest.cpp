// The text box's editing control on its own, over a surface that records what
// the control asks of it rather than a widget that scrolls and paints.
#include "text/TextControl.h"
#include "text/LinesInSight.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

using runtime::qt::LayoutCache;
using runtime::qt::LinesInSight;
using runtime::qt::TextControl;
using runtime::qt::TextDocument;
using runtime::qt::TextPosition;
using runtime::qt::TextSelection;
using runtime::qt::TextSurface;
using runtime::qt::VisualLine;

namespace {

// A control over `text` laid out 400 px wide in a viewport `height` high. Its
// surface scrolls the lines in sight as the widget's does, and counts the
// times the caret was to be brought into sight.
struct Control final : TextSurface
{
    explicit Control(const QString& text, qreal height = 400)
        : lines(document)
        , shown(lines)
        , control(document, lines, shown, *this, box)
    {
        document.replace({}, {}, text);
        lines.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        lines.setWidth(400);
        shown.setHeight(height);
        shown.invalidate();
    }

    void reveal(TextPosition position) override
    {
        ++reveals;
        shown.reveal(lines.lineOf(position));
    }
    void showFrom(const VisualLine& top) override { shown.setTop(top); }
    void scrolled() override {}
    void repaint() override {}
    void repaintCaret() override {}

    // Where `position` is drawn, a little inside its line.
    QPoint pointAt(TextPosition position)
    {
        const runtime::qt::LineInSight* line = shown.find(lines.lineOf(position));
        Q_ASSERT(line);
        return {int(LinesInSight::margin + lines.xOf(position)) + 1, int(line->y) + 2};
    }

    bool key(const QString& sequence, const QString& text = {})
    {
        const QKeyCombination combination = QKeySequence(sequence)[0];
        const QKeyEvent event(QEvent::KeyPress, combination.key(), combination.keyboardModifiers(),
                              text);
        return control.keyPress(&event);
    }

    QWidget box;
    TextDocument document;
    LayoutCache lines;
    LinesInSight shown;
    TextControl control;
    int reveals = 0;
};

} // namespace

class TextControlTest : public QObject
{
    Q_OBJECT

private slots:
    // As in Qt's boxes, every key of the box's own brings the caret into
    // sight, even when it changes nothing, except Select All and Copy; the
    // mouse brings it there on a press, and not on a double click or a drag
    // (the widget's autoscroll scrolls then).
    void theCaretIsBroughtIntoSightByKeysAndPresses_data()
    {
        QTest::addColumn<QString>("action"); // a key sequence, "text:x", "press", ...
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("reveals");

        QTest::newRow("Right") << u"Right"_s << 0 << true << true;
        QTest::newRow("Up on the first line goes nowhere") << u"Up"_s << 2 << true << true;
        QTest::newRow("Delete at the end removes nothing") << u"Del"_s << 13 << true << true;
        QTest::newRow("undo with nothing to undo") << u"Ctrl+Z"_s << 5 << true << true;
        QTest::newRow("typing") << u"text:x"_s << 5 << true << true;
        QTest::newRow("Select All") << u"Ctrl+A"_s << 5 << true << false;
        QTest::newRow("Copy") << u"Ctrl+C"_s << 5 << true << false;
        QTest::newRow("a key not the box's") << u"Ctrl+Q"_s << 5 << false << false;
        QTest::newRow("Tab") << u"Tab"_s << 5 << false << false;
        QTest::newRow("press") << u"press"_s << 0 << true << true;
        QTest::newRow("Shift+press") << u"shift-press"_s << 0 << true << true;
        QTest::newRow("double click") << u"double"_s << 0 << true << false;
        QTest::newRow("drag") << u"drag"_s << 0 << true << false;
    }

    void theCaretIsBroughtIntoSightByKeysAndPresses()
    {
        QFETCH(QString, action);
        QFETCH(int, caret);
        QFETCH(bool, handled);
        QFETCH(bool, reveals);
        Control shown(u"one two\nthree"_s);
        shown.control.showSelection(
            {shown.document.positionAt(caret), shown.document.positionAt(caret)});
        shown.reveals = 0;
        const QPoint atTwo = shown.pointAt({0, 5});

        bool result = true;
        if (action == u"press")
            shown.control.press(atTwo, Qt::NoModifier);
        else if (action == u"shift-press")
            shown.control.press(atTwo, Qt::ShiftModifier);
        else if (action == u"double")
            shown.control.doubleClick(atTwo);
        else if (action == u"drag")
            shown.control.dragTo(atTwo);
        else if (action.startsWith(u"text:"))
            result = shown.key({}, action.mid(5));
        else
            result = shown.key(action);

        QCOMPARE(result, handled);
        QCOMPARE(shown.reveals > 0, reveals);
    }

    // A double click selects a word, a drag from it goes on by words, and a
    // third press near it selects the paragraph with its line break.
    void clicksSelectWordsAndParagraphs()
    {
        Control shown(u"one two\nthree four\nfive"_s);
        const QPoint inTwo = shown.pointAt({0, 5});
        shown.control.press(inTwo, Qt::NoModifier);
        shown.control.doubleClick(inTwo);
        QCOMPARE(shown.control.selection(), (TextSelection{{0, 4}, {0, 7}}));

        // Over "four", nearer its end: the selection takes the whole word.
        shown.control.dragTo(shown.pointAt({1, 9}));
        QCOMPARE(shown.control.selection(), (TextSelection{{0, 4}, {1, 10}}));
        // Back over the clicked word: only that word again.
        shown.control.dragTo(inTwo);
        QCOMPARE(shown.control.selection(), (TextSelection{{0, 4}, {0, 7}}));
        shown.control.release();

        shown.control.press(inTwo, Qt::NoModifier);
        QCOMPARE(shown.control.selection(), (TextSelection{{0, 0}, {1, 0}}));
        // A drag from the third click goes on by paragraphs.
        shown.control.dragTo(shown.pointAt({1, 2}));
        QCOMPARE(shown.control.selection(), (TextSelection{{0, 0}, {2, 0}}));
        shown.control.release();

        // An edit elsewhere keeps the clicked paragraph, as Qt's cursors
        // follow edits, and a move too: Shift+click goes on by paragraphs.
        shown.control.replace({2, 0}, {2, 0}, u"x"_s);
        shown.control.showSelection({{0, 1}, {0, 1}});
        shown.control.press(shown.pointAt({1, 2}), Qt::ShiftModifier);
        QCOMPARE(shown.control.selection(), (TextSelection{{0, 0}, {2, 0}}));
        shown.control.release();
        // An edit that takes all of it away forgets it: Shift+click extends
        // plainly.
        shown.control.replace({0, 0}, {1, 0}, {});
        shown.control.showSelection({{0, 1}, {0, 1}});
        shown.control.press(shown.pointAt({0, 3}), Qt::ShiftModifier);
        QCOMPARE(shown.control.selection(), (TextSelection{{0, 1}, {0, 3}}));
    }

    // An undo whose caret lands above the top kept brings the caret's line
    // to the top, as in Qt's box.
    void anUndoAboveTheTopShowsItsLineAtTheTop()
    {
        QStringList paragraphs;
        for (int i = 0; i < 200; ++i)
            paragraphs << u"line %1"_s.arg(i);
        Control shown(paragraphs.join(u'\n'), 120);
        shown.control.showSelection({{3, 0}, {3, 0}});
        QVERIFY(shown.key({}, u"x"_s));
        shown.shown.setTop({150, 0, 0});
        QCOMPARE(shown.shown.top(), (VisualLine{150, 0, 0}));

        QVERIFY(shown.key(u"Ctrl+Z"_s));
        QCOMPARE(shown.document.paragraphText(3, 0, 6), u"line 3"_s);
        QCOMPARE(shown.control.caret(), (TextPosition{3, 0}));
        QCOMPARE(shown.shown.top(), (VisualLine{3, 0, 0}));
    }
};

QTEST_MAIN(TextControlTest)
#include "TextControlTest.moc"
