#include "runtime/qt/text/TextView.h"

#include <QAccessible>
#include <QFontInfo>
#include <QMap>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#endif

// clang tells of its AddressSanitizer by a feature, GCC by a macro. (Not
// a condition on the test slots themselves: moc does not know the feature.)
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitized = true;
#else
constexpr bool addressSanitized = false;
#endif
#else
constexpr bool addressSanitized = false;
#endif

using namespace Qt::StringLiterals;

using runtime::qt::TextView;

namespace {

// The call a screen reader makes, with its offsets and, for edits, a text.
enum class Call {
    deleteText,
    insertText,
    replaceText,
    setSelection,
    setCursorPosition,
    text,
    textAtOffset,
    characterRect,
    scrollToSubstring,
};

// Edits and scrolling leave `result` empty, so for them the document's text is the only thing
// checked.
struct Outcome
{
    QString text;   // the document afterwards
    QString result; // what the call returned, if anything
};

// The view must offer both a text and an editable text interface, as neither pointer is checked.
// Calls that take one offset ignore `b`.
Outcome callOn(TextView& view, Call call, int a, int b)
{
    // Qt's accessibility cache owns the interface, so nothing here deletes it.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&view);
    QAccessibleTextInterface* text = face->textInterface();
    QAccessibleEditableTextInterface* editable = face->editableTextInterface();
    QString result;
    // Zero at first, so a result of "-1..-1" proves that the call wrote both.
    int start = 0;
    int end = 0;
    switch (call) {
    case Call::deleteText:
        editable->deleteText(a, b);
        break;
    case Call::insertText:
        editable->insertText(a, u"X"_s);
        break;
    case Call::replaceText:
        editable->replaceText(a, b, u"X"_s);
        break;
    case Call::setSelection:
        text->setSelection(0, a, b);
        // Read from the view, not from the interface, so it shows that the selection really
        // reached the widget.
        result = view.selectedText();
        break;
    case Call::setCursorPosition:
        text->setCursorPosition(a);
        // Read back after the move: if the call was refused, this is the old caret.
        result = QString::number(text->cursorPosition());
        break;
    case Call::text:
        result = text->text(a, b);
        break;
    case Call::textAtOffset:
        result = text->textAtOffset(a, QAccessible::WordBoundary, &start, &end);
        // An empty word leaves just the blank and the bounds, hence the expected " -1..-1".
        result += u" %1..%2"_s.arg(start).arg(end);
        break;
    case Call::characterRect:
        // Where the rectangle lies depends on the font and the window's place on the screen, so
        // only its being null or not is recorded.
        result = text->characterRect(a).isNull() ? u"none"_s : u"a rectangle"_s;
        break;
    case Call::scrollToSubstring:
        text->scrollToSubstring(a, b);
        break;
    }
    return {view.document().text({}, view.document().end()), result};
}

} // namespace

// Needed for the type to be a column of test data; it has to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

class TextAccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    // The text is "abc", a line break, "def": 7 characters; the caret is at 2.
    // A call with an offset outside the text changes nothing and reads nothing.
    void badOffsetsChangeNothing_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        const QString same = u"abc\ndef"_s;
        // `result` defaults to a null QString, which compares equal to the empty one callOn()
        // leaves.
        const auto row = [](const char* name, Call call, int a, int b, const QString& text,
                            const QString& result = {}) {
            QTest::newRow(name) << call << a << b << text << result;
        };
        // The end is exclusive: 1 to 3 takes out "bc". The next row gives the same offsets
        // reversed and expects the same.
        row("delete a range", Call::deleteText, 1, 3, u"a\ndef"_s);
        row("delete a reversed range", Call::deleteText, 3, 1, u"a\ndef"_s);
        // Offsets 2 to 5 cover "c", the break and "d", so the two paragraphs join to "abef".
        row("delete across the line break", Call::deleteText, 2, 5, u"abef"_s);
        // For an edit -1 is a bad offset, while text() further down takes it as the end of the
        // text.
        row("delete to -1", Call::deleteText, 1, -1, same);
        row("delete from -1", Call::deleteText, -1, 3, same);
        // The text has 7 characters, so 8 is the first offset outside it; 7, behind the last
        // character, is still valid for inserting and for the caret.
        row("delete past the end", Call::deleteText, 1, 8, same);
        row("delete to INT_MAX", Call::deleteText, 6, INT_MAX, same);
        row("delete from INT_MIN", Call::deleteText, INT_MIN, 2, same);
        row("delete both past the end", Call::deleteText, 50, 60, same);
        row("insert at the end", Call::insertText, 7, 0, u"abc\ndefX"_s);
        row("insert past the end", Call::insertText, 8, 0, same);
        row("insert at -1", Call::insertText, -1, 0, same);
        row("replace a range", Call::replaceText, 1, 3, u"aX\ndef"_s);
        row("replace from -1", Call::replaceText, -1, 3, same);
        row("replace to INT_MAX", Call::replaceText, 0, INT_MAX, same);
        row("select a reversed range", Call::setSelection, 5, 1, same, u"bc\nd"_s);
        // A refused selection leaves none, as the view starts with just a caret.
        row("select to -1", Call::setSelection, 1, -1, same, u""_s);
        row("select past the end", Call::setSelection, 1, 100, same, u""_s);
        row("caret to the end", Call::setCursorPosition, 7, 0, same, u"7"_s);
        // The "2" is the caret set before the call, which must not move.
        row("caret past the end", Call::setCursorPosition, 8, 0, same, u"2"_s);
        row("caret to -5", Call::setCursorPosition, -5, 0, same, u"2"_s);
        row("text to -1 is to the end", Call::text, 1, -1, same, u"bc\ndef"_s);
        row("text of a reversed range", Call::text, 3, 1, same, u"bc"_s);
        row("text past the end", Call::text, 1, 100, same, u""_s);
        row("text from -3", Call::text, -3, 2, same, u""_s);
        row("word at -1", Call::textAtOffset, -1, 0, same, u" -1..-1"_s);
        row("word past the end", Call::textAtOffset, 8, 0, same, u" -1..-1"_s);
        row("word at INT_MAX", Call::textAtOffset, INT_MAX, 0, same, u" -1..-1"_s);
        row("rectangle in the text", Call::characterRect, 1, 0, same, u"a rectangle"_s);
        row("rectangle at -1", Call::characterRect, -1, 0, same, u"none"_s);
        row("rectangle past the end", Call::characterRect, 8, 0, same, u"none"_s);
        row("rectangle at INT_MAX", Call::characterRect, INT_MAX, 0, same, u"none"_s);
        // Nothing is returned, so the row shows only that the call comes back and the text is
        // unchanged.
        row("scroll to a bad range", Call::scrollToSubstring, -4, INT_MAX, same);
    }

    void badOffsetsChangeNothing()
    {
        QFETCH(Call, call);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QString, text);
        QFETCH(QString, result);
        TextView view;
        view.resize(265, 200);
        view.setText(runtime::Text(std::string("abc\r\ndef")));
        view.setCaret({0, 2});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const Outcome outcome = callOn(view, call, a, b);
        QCOMPARE(outcome.text, text);
        QCOMPARE(outcome.result, result);
    }

    // Reading on unit by unit from the start goes through the whole text,
    // each unit starting where the one before ended, and so does reading
    // back from the end; every offset lies in the unit read at it. (Lines
    // end before their break, as Qt's do: see the test after this one.)
    void unitsFollowOneAnotherBothWays_data()
    {
        QTest::addColumn<QAccessible::TextBoundaryType>("unit");
        QTest::addColumn<std::string>("bytes");
        const std::string prose = "Prva re\350enica je ovde. Druga ide dalje, i dalje, sve do "
                                  "kraja reda koji se lomi.\r\n\r\n  Tre\346i pasus... "
                                  "Kraj.\r\n";
        const std::string noBreakAtEnd = "jedan dva\r\ntri";
        const std::pair<const char*, QAccessible::TextBoundaryType> units[] = {
            {"characters", QAccessible::CharBoundary},
            {"words", QAccessible::WordBoundary},
            {"sentences", QAccessible::SentenceBoundary},
            {"paragraphs", QAccessible::ParagraphBoundary},
        };
        for (const auto& [name, unit] : units) {
            QTest::addRow("%s of wrapping prose", name) << unit << prose;
            QTest::addRow("%s of a text not ending in a break", name) << unit << noBreakAtEnd;
        }
    }

    void unitsFollowOneAnotherBothWays()
    {
        QFETCH(QAccessible::TextBoundaryType, unit);
        QFETCH(std::string, bytes);
        TextView view;
        view.resize(120, 300); // narrow: the long sentence wraps
        view.setText(runtime::Text(bytes));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(&view)->textInterface();
        const int count = text->characterCount();
        const QString whole = text->text(0, count);

        int start = 0;
        int end = 0;
        QString read = text->textAtOffset(0, unit, &start, &end);
        QCOMPARE(start, 0);
        while (end < count) {
            // The call overwrites both bounds, so the old end has to be kept for the comparison.
            // The offset goes in by value, which is why `start` can be argument and output at
            // once.
            const int before = end;
            read += text->textAfterOffset(start, unit, &start, &end);
            QCOMPARE(start, before);
            // An empty unit would keep the loop from getting on; this check ends the test instead.
            QVERIFY(end > start);
        }
        QCOMPARE(read, whole);

        // Starts from the last character, not from `count`, which lies behind it and belongs to no
        // character.
        read = text->textAtOffset(count - 1, unit, &start, &end);
        QCOMPARE(end, count);
        while (start > 0) {
            const int after = start;
            // Units arrive last to first, so each goes in front of those already read.
            read.prepend(text->textBeforeOffset(start, unit, &start, &end));
            QCOMPARE(end, after);
            QVERIFY(end > start);
        }
        QCOMPARE(read, whole);

        // Jumps straight to each offset, also in the middle of a unit, where the two walks above
        // did not ask. The unit is half open: `end` belongs to the next one.
        for (int offset = 0; offset < count; ++offset) {
            text->textAtOffset(offset, unit, &start, &end);
            QVERIFY2(start <= offset && offset < end, qPrintable(QString::number(offset)));
        }
    }

    // A line ends before its line break or the space it wraps at, as Qt's
    // box's lines do (TextAsQtsTest holds them to Qt's): reading on line by
    // line from the start, and back from the end, visits every line once in
    // order, with only that break or space between one and the next.
    void linesFollowOneAnotherBothWays()
    {
        TextView view;
        view.resize(120, 300); // narrow: the long sentence wraps
        view.setText(runtime::Text("Prva re\350enica je ovde. Druga ide dalje, i dalje, sve do "
                                   "kraja reda koji se lomi.\r\n\r\n  Tre\346i pasus.\r\nKraj"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(&view)->textInterface();
        const int count = text->characterCount();
        int start = 0;
        int end = 0;
        std::vector<std::pair<int, int>> forth;
        text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
        forth.emplace_back(start, end);
        for (;;) {
            const int lastEnd = end;
            text->textAfterOffset(forth.back().first, QAccessible::LineBoundary, &start, &end);
            if (start >= count && end >= count && lastEnd == count)
                break;
            QVERIFY2(start == lastEnd || start == lastEnd + 1, qPrintable(QString::number(start)));
            if (start == lastEnd + 1)
                QVERIFY(text->text(lastEnd, start) == u"\n"_s ||
                        text->text(lastEnd, start) == u" "_s);
            forth.emplace_back(start, end);
            if (start >= count)
                break;
        }
        QVERIFY(forth.size() > 4);
        std::vector<std::pair<int, int>> back;
        text->textAtOffset(count, QAccessible::LineBoundary, &start, &end);
        back.emplace_back(start, end);
        while (back.back().first > 0) {
            text->textBeforeOffset(back.back().first, QAccessible::LineBoundary, &start, &end);
            back.emplace_back(start, end);
        }
        std::reverse(back.begin(), back.end());
        QCOMPARE(back, forth);
    }

#ifdef __linux__
    // A screen reader may ask for all of a huge text at once. Where there is
    // no memory for it, it gets no text, and the program goes on.
    void allTheTextWithoutMemoryForItIsNone()
    {
        if (addressSanitized)
            QSKIP("AddressSanitizer keeps more address space than a limit on it lets through");
        TextView view;
        view.setText(runtime::Text(std::string(std::size_t{64} << 20, 'a')));
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(&view)->textInterface();
        std::fflush(nullptr);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // No more than a little over what the process has now: the 128 MiB
            // of the whole text cannot be had.
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            std::ifstream status("/proc/self/statm");
            std::size_t pages = 0;
            status >> pages;
            limit.rlim_cur = pages * std::size_t(sysconf(_SC_PAGESIZE)) + (std::size_t{32} << 20);
            setrlimit(RLIMIT_AS, &limit);
            // Nothing may leave the child but its exit, whatever the call does.
            try {
                const QString all = text->text(0, -1);
                _exit(all.isEmpty() ? 0 : 2);
            } catch (...) {
                _exit(3);
            }
        }
        int result = 0;
        QCOMPARE(waitpid(child, &result, 0), child);
        QVERIFY2(WIFEXITED(result), "the child ended otherwise than by exiting");
        QCOMPARE(WEXITSTATUS(result), 0);
    }
#endif

    // A screen reader asking how the text looks hears what Qt's text box
    // says, for the same runs, with the size in points (Qt's says -1 for a
    // font set in pixels) and the colours the text is drawn in.
    void attributesAreQtsWithSizeAndColours()
    {
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(13);
        TextView ours;
        QPlainTextEdit qts;
        // Both get the same font and size, so differences in the answers come from the interfaces
        // alone.
        for (QWidget* view : {static_cast<QWidget*>(&ours), static_cast<QWidget*>(&qts)}) {
            view->setFont(font);
            view->resize(265, 200);
            view->show();
        }
        ours.setText(runtime::Text(std::string("abc def\r\n\r\nghi")));
        qts.setPlainText(u"abc def\n\nghi"_s);
        QVERIFY(QTest::qWaitForWindowExposed(&ours));
        QAccessibleTextInterface* mine =
            QAccessible::queryAccessibleInterface(&ours)->textInterface();
        QAccessibleTextInterface* theirs =
            QAccessible::queryAccessibleInterface(&qts)->textInterface();
        // Takes "name:value;name:value" apart. The value is all that follows the first colon, so a
        // colon inside it is kept.
        const auto split = [](const QString& attributes) {
            QMap<QString, QString> named;
            for (const QString& pair : attributes.split(u';', Qt::SkipEmptyParts))
                named.insert(pair.section(u':', 0, 0), pair.section(u':', 1));
            return named;
        };
        // "abc def", a break, an empty paragraph's break, "ghi": 12 characters.
        for (const int offset : {0, 3, 7, 8, 9, 11, 12, -1}) {
            int start = 0;
            int end = 0;
            int qtsStart = 0;
            int qtsEnd = 0;
            const auto attributes = split(mine->attributes(offset, &start, &end));
            const auto expected = split(theirs->attributes(offset, &qtsStart, &qtsEnd));
            // The bounds of the run must match Qt's too, also at the breaks (7 and 8), at the end
            // (12) and for -1.
            QCOMPARE(std::pair(start, end), std::pair(qtsStart, qtsEnd));
            // Goes through Qt's attributes only: ours may name more, but must not lack one or
            // differ in it.
            for (auto [name, value] : expected.asKeyValueRange()) {
                // The one value not taken from Qt's answer. At 96 dots per inch, 13 pixels are 13
                // * 72 / 96 = 9.75 points.
                const QString wanted = name == u"font-size"
                                           ? QString::number(QFontInfo(font).pointSizeF()) + u"pt"_s
                                           : value;
                QCOMPARE(attributes.value(name), wanted);
            }
            // Fixed values, so the test expects to run with a palette of black on white.
            QCOMPARE(attributes.value(u"color"_s), u"rgb(0,0,0)"_s);
            QCOMPARE(attributes.value(u"background-color"_s), u"rgb(255,255,255)"_s);
        }
        int start = 0;
        int end = 0;
        // The text ends at 12, which is still answered above; 13 is the first offset that is not.
        QCOMPARE(mine->attributes(13, &start, &end), QString());
        QCOMPARE(std::pair(start, end), std::pair(-1, -1));
    }

    // Qt's bridge asks for the rectangle of every offset of a range, and a
    // screen reader finds the lines in sight by the rectangles: those in
    // sight are the glyphs', those above and below lie above and below the
    // viewport in the text's order, and a point there finds an offset there.
    void rectanglesKeepTheTextsOrder()
    {
        TextView view;
        view.resize(265, 200);
        std::string lines;
        // Each line is 18 characters and a break, so there are 2000 * 19 = 38000 characters.
        // Offset 20000 is then in paragraph 1052, with plenty of text above and below the
        // viewport.
        for (int i = 0; i < 2000; ++i)
            lines += "line of some words\r\n";
        view.setText(runtime::Text(lines));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCaret(view.document().positionAt(20000));
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(&view)->textInterface();
        // Accessibility rectangles are in screen coordinates, so the viewport is mapped to them as
        // well.
        const QRect viewport(view.viewport()->mapToGlobal(QPoint(0, 0)), view.viewport()->size());
        int shown = 0;
        QRect before = text->characterRect(0);
        for (int offset = 1; offset < text->characterCount(); ++offset) {
            const QRect rect = text->characterRect(offset);
            // Each character must lie lower than the one before, or level with it and no further
            // left. The first character after a break is let off.
            QVERIFY2(rect.top() > before.top() ||
                         (rect.top() == before.top() && rect.left() >= before.left()) ||
                         text->text(offset - 1, offset) == u"\n"_s,
                     qPrintable(QString::number(offset)));
            QVERIFY(rect.width() > 0 && rect.height() > 0);
            // Judged by the centre, so a glyph cut by the viewport's edge counts as shown if its
            // middle is inside.
            if (viewport.contains(rect.center())) {
                ++shown;
                QCOMPARE(text->offsetAtPoint(rect.center()), offset);
            } else {
                const int found = text->offsetAtPoint(rect.center());
                // Out of sight the point need only lead close by: 40 characters are about two
                // lines of 19.
                QVERIFY2(std::abs(found - offset) < 40, qPrintable(QString::number(offset)));
            }
            before = rect;
        }
        // From about 5 to 21 lines of 19 characters. It guards the loop above, which would also
        // pass if no rectangle were in sight.
        QVERIFY(shown > 100 && shown < 400);
        // A glyph is as wide as it is drawn: "m" far wider than "i".
        const auto lineStart = int(view.document().offsetOf({view.caret().paragraph, 0}));
        // In "line of some words" the "i" is at 1 and the "m" at 10. Checking this first makes a
        // changed sample line fail here and not in the comparison of widths.
        QCOMPARE(text->text(lineStart + 1, lineStart + 2), u"i"_s);
        QCOMPARE(text->text(lineStart + 10, lineStart + 11), u"m"_s);
        QVERIFY(text->characterRect(lineStart + 10).width() >
                2 * text->characterRect(lineStart + 1).width());
        // Arithmetic on offsets this large could overflow and land back in the text. The loop
        // stops short of INT_MAX, so its own counter does not overflow.
        for (int offset = INT_MAX - 1000; offset < INT_MAX; ++offset)
            QVERIFY(text->characterRect(offset).isNull());
    }

    // In a window with room round the box, as Form1 has, a character out of
    // sight has its place outside the window, above or below it: a review
    // of the window by what lies inside it reads only the lines shown.
    void charactersOutOfSightLieOutsideTheWindow()
    {
        QWidget window;
        window.resize(300, 400);
        auto* view = new TextView(&window);
        view->setGeometry(20, 60, 265, 200);
        std::string lines;
        for (int i = 0; i < 300; ++i)
            lines += "line of some words\r\n";
        view->setText(runtime::Text(lines));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->setCaret(view->document().positionAt(3000));
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(view)->textInterface();
        const QRect inWindow(window.mapToGlobal(QPoint(0, 0)), window.size());
        const QRect viewport(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
        int shown = 0;
        for (int offset = 0; offset < text->characterCount(); ++offset) {
            const QRect rect = text->characterRect(offset);
            if (viewport.intersects(rect)) {
                ++shown;
                continue;
            }
            QVERIFY2(!inWindow.intersects(rect),
                     qPrintable(u"offset %1 at %2,%3"_s.arg(offset).arg(rect.x()).arg(rect.y())));
        }
        QVERIFY(shown > 100);
    }

    // By character, a screen reader reads a character outside the Basic
    // Multilingual Plane as Qt's box reads it: whole from its first half.
    void charactersAreWholeAsQtsBoxReadsThem()
    {
        // Each emoji takes two UTF-16 units, so the text has 8: the first pair is at 1 and 2, the
        // second at 6 and 7.
        const QString typed = u"a\U0001F600b\nc\U0001F44D"_s;
        TextView ours;
        QPlainTextEdit qts;
        // An empty range at the start of an empty document, so this inserts the QString as it is.
        ours.replace({}, {}, typed);
        qts.setPlainText(typed);
        QAccessibleTextInterface* mine =
            QAccessible::queryAccessibleInterface(&ours)->textInterface();
        QAccessibleTextInterface* theirs =
            QAccessible::queryAccessibleInterface(&qts)->textInterface();
        // Includes the second halves, 2 and 7, and the offset behind the last character, 8.
        // Whatever Qt's box answers there is what is expected.
        for (int offset = 0; offset <= int(typed.size()); ++offset) {
            int start = 0;
            int end = 0;
            int qtsStart = 0;
            int qtsEnd = 0;
            const QString read =
                mine->textAtOffset(offset, QAccessible::CharBoundary, &start, &end);
            const QString expected =
                theirs->textAtOffset(offset, QAccessible::CharBoundary, &qtsStart, &qtsEnd);
            QCOMPARE(read, expected);
            QCOMPARE(std::pair(start, end), std::pair(qtsStart, qtsEnd));
        }
    }

    // Any program on the accessibility bus can send any point: at int's ends,
    // with the text scrolled or not, the offset found lies in the text (or is
    // -1), and nothing on the way overflows.
    void pointsAtIntsEndsFindOffsetsInTheText_data()
    {
        QTest::addColumn<int>("caret"); // where the view is scrolled to
        QTest::newRow("at the start") << 0;
        QTest::newRow("scrolled to the middle") << 30000;
        QTest::newRow("scrolled to the end") << 59999;
    }

    void pointsAtIntsEndsFindOffsetsInTheText()
    {
        QFETCH(int, caret);
        TextView view;
        view.resize(265, 200);
        std::string lines;
        for (int i = 0; i < 3000; ++i)
            lines += "line of some words\r\n";
        view.setText(runtime::Text(lines));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCaret(view.document().positionAt(caret));
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(&view)->textInterface();
        // A point sure to be in the viewport, so that extreme coordinates are also paired with
        // ordinary ones, such as INT_MAX across and a visible line down.
        const QPoint inside = view.viewport()->mapToGlobal(QPoint(20, 20));
        // Nine values for each coordinate give 81 points; the same nine serve as offsets below.
        const int ends[] = {INT_MIN,    INT_MIN + 1,   -1'000'000'000, -1,     inside.x(),
                            inside.y(), 1'000'000'000, INT_MAX - 1,    INT_MAX};
        for (const int x : ends) {
            for (const int y : ends) {
                const int offset = text->offsetAtPoint(QPoint(x, y));
                QVERIFY2(offset >= -1 && offset <= text->characterCount(),
                         qPrintable(u"(%1, %2): %3"_s.arg(x).arg(y).arg(offset)));
            }
        }
        for (const int offset : ends) {
            const QRect rect = text->characterRect(offset);
            // The coordinates of `inside` may happen to be valid offsets, so the range decides,
            // not the place in the list. For offsets in the text the call just has to return.
            if (offset < 0 || offset > text->characterCount())
                QVERIFY(rect.isNull());
        }
    }
};

QTEST_MAIN(TextAccessibilityTest)
#include "TextAccessibilityTest.moc"
