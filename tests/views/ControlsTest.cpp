/*
 * Checks the text box, list box and label through their runtime interfaces: bytes in Windows-1250
 * go in, and what the widget shows is read back through the accessibility helpers. The cases
 * centre on bytes that are easily lost or changed, such as NUL, lone CR or LF, unassigned codes
 * and markup. The list tests also cover shortened items and adding in a batch.
 */
#include "runtime/Windows1250.h"
#include "runtime/qt/CaptionLabel.h"
#include "runtime/qt/list/ItemListView.h"
#include "runtime/qt/text/TextView.h"
#include "testsupport/Accessible.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <string>

using namespace Qt::StringLiterals;

using namespace std::string_literals;

// Lets std::string be a column type in the data tables, so that a row can carry raw bytes.
Q_DECLARE_METATYPE(std::string)

class ControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void textBoxShowsEveryByte_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""s << u""_s;
        QTest::newRow("Windows-1250 letters")
            << "\x8A\x9A\x8E\x9E\xC8\xE8\xC6\xE6\xD0\xF0\x9C"s << u"ŠšŽžČčĆćĐđś"_s;
        // A CR LF pair becomes one line break, while a CR or LF on its own is shown as its control
        // picture, so no byte vanishes from sight.
        QTest::newRow("CR LF breaks the line") << "a\r\nb"s << u"a\nb"_s;
        QTest::newRow("trailing CR LF") << "a\r\n"s << u"a\n"_s;
        QTest::newRow("lone CR") << "a\rb"s << u"a\u240Db"_s;
        QTest::newRow("lone LF") << "a\nb"s << u"a\u240Ab"_s;
        // The s suffix keeps all three bytes; a plain literal turned into a std::string would end
        // at the NUL.
        QTest::newRow("NUL does not cut the text") << "a\0b"s << u"a\u2400b"_s;
        QTest::newRow("tab") << "a\tb"s << u"a\tb"_s;
        QTest::newRow("markup stays characters") << "<b>x</b>"s << u"<b>x</b>"_s;
    }

    void textBoxShowsEveryByte()
    {
        QFETCH(std::string, bytes);
        QFETCH(QString, shown);
        runtime::qt::TextView edit;
        // Goes through the interface, as the calling program does, while the widget itself is what
        // gets read.
        runtime::TextBox& textBox = edit;
        textBox.setText(runtime::Text(bytes));
        QCOMPARE(accessible::text(&edit), shown);
    }

    void textBoxReplacesTheWholeText()
    {
        runtime::qt::TextView edit;
        runtime::TextBox& textBox = edit;
        textBox.setText(runtime::Text("first\r\nlines"s));
        textBox.setText(runtime::Text("second"s));
        QCOMPARE(accessible::text(&edit), u"second"_s);
    }

    void textBoxWrapsLongLinesAtItsWidth_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("atSpaces");
        // 300 words of four characters make 1200, far more than fits in one line at the width used
        // below. The single word of 5000 has no space to break at, so it has to break inside the
        // word.
        QTest::newRow("words") << QString(u"reč "_s).repeated(300) << true;
        QTest::newRow("one word longer than any line") << QString(5000, u'x') << false;
    }

    void textBoxWrapsLongLinesAtItsWidth()
    {
        QFETCH(QString, line);
        QFETCH(bool, atSpaces);
        runtime::qt::TextView edit;
        // With no horizontal scroll bar, text that did not wrap would be out of reach.
        edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit.resize(265, 529);
        runtime::TextBox& textBox = edit;
        textBox.setText(runtime::Text(runtime::unicodeToWindows1250(line.toStdU16String())));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));

        const QString firstLine = accessible::lineAt(&edit, 0);
        // The bound of 100 is loose on purpose: it tells a wrapped line from an unwrapped one
        // without depending on the font's exact widths.
        QVERIFY2(!firstLine.isEmpty() && firstLine.size() < 100,
                 qPrintable(u"first shown line has %1 characters"_s.arg(firstLine.size())));
        // The line ends at a space, whether or not the space is counted in it.
        if (atSpaces)
            QVERIFY2(firstLine.endsWith(u' ') || line.at(firstLine.size()) == u' ',
                     qPrintable(firstLine));
        // Wrapping is display only: the text read back has no line breaks added.
        QCOMPARE(accessible::text(&edit), line);
    }

    void listBoxAppendsItemsInOrder()
    {
        runtime::qt::ItemListView view;
        runtime::ListBox& listBox = view;
        // Items are slices of one buffer, given as offset and length. Offset 5, length 2 is the
        // byte 8A and a lone CR, shown as "Š" and a control picture; offset 3, length 0 is an
        // empty item. The first slice comes again at the end, since duplicates are kept.
        const runtime::Text text("b\r\n\r\n\x8A\r\r\n<i>x</i>\r\na\0b"s);
        for (const auto& [offset, length] :
             {std::pair<std::size_t, std::size_t>{0, 1}, {3, 0}, {5, 2}, {9, 8}, {19, 3}, {0, 1}})
            listBox.addItem(runtime::Text(text.buffer(), offset, length));
        listBox.addItem(runtime::Text("from another text"s));

        QCOMPARE(accessible::items(&view),
                 QStringList({u"b"_s, u""_s, u"Š\u240D"_s, u"<i>x</i>"_s, u"a\u2400b"_s, u"b"_s,
                              u"from another text"_s}));
    }

    void listBoxShortensLongItemsButCopiesThemWhole()
    {
        runtime::qt::ItemListView view;
        runtime::ListBox& listBox = view;
        // 100001 bytes, with a non-ASCII letter last: losing the tail or skipping the conversion
        // would show in the copied text.
        const std::string item = std::string(100000, 'x') + "\x9A";
        listBox.addItem(runtime::Text(item));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QString shown = accessible::items(&view).value(0);
        // The row shows the first 4000 characters and the tool tip the first 1000, each with an
        // ellipsis added.
        QCOMPARE(shown, QString(4000, u'x') + u'…');
        const QModelIndex first = view.items().index(0, 0);
        QCOMPARE(first.data(Qt::ToolTipRole).toString(), QString(1000, u'x') + u'…');

        view.setCurrentRow(0);
        QTest::keySequence(&view, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString(100000, u'x') + u'š');
    }

    void listBoxInABatchShowsItsItemsAtTheEndAllAtOnce()
    {
        runtime::qt::ItemListView view;
        runtime::ListBox& listBox = view;
        // Counts insertions as the model's listeners see them: three items added in a batch have
        // to arrive as one signal.
        QSignalSpy inserted(&view.items(), &QAbstractItemModel::rowsInserted);
        {
            const auto batch = view.batch();
            for (const char* item : {"prvi", "drugi", "tre\xE6i"})
                listBox.addItem(runtime::Text(std::string(item)));
            // While the batch is alive the view still reads as empty; the items appear when it
            // goes out of scope.
            QCOMPARE(accessible::items(&view), QStringList());
        }
        QCOMPARE(accessible::items(&view), QStringList({u"prvi"_s, u"drugi"_s, u"treći"_s}));
        QCOMPARE(inserted.count(), 1);
        // With the batch over, an added item shows at once again.
        listBox.addItem(runtime::Text(std::string("posle")));
        QCOMPARE(accessible::items(&view).size(), 4);
    }

    void labelCaptionIsKeptAsBytes_data()
    {
        QTest::addColumn<std::string>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("count") << "Ukupno reci:-1"s << u"Ukupno reci:-1"_s;
        QTest::newRow("Windows-1250") << "Re\xE8i: \x8A"s << u"Reči: Š"_s;
        // Windows-1250 assigns no character to 81; it is shown as the control character of the
        // same number, and the caption still returns the original byte.
        QTest::newRow("unassigned byte") << "\x81"s << u"\u0081"_s;
        QTest::newRow("markup") << "<b>1</b>"s << u"<b>1</b>"_s;
    }

    void labelCaptionIsKeptAsBytes()
    {
        QFETCH(std::string, caption);
        QFETCH(QString, shown);
        runtime::qt::CaptionLabel widget;
        // Text set through Qt has to come back as Windows-1250 bytes, so the conversion is checked
        // in both directions.
        widget.setText(u"Reči:"_s);
        runtime::Label& label = widget;
        QCOMPARE(label.caption(), "Re\xE8i:"s);
        label.setCaption(caption);
        QCOMPARE(label.caption(), caption);
        QCOMPARE(accessible::text(&widget), shown);
    }
};

// Runs the private slots as tests; a slot whose name ends in _data fills the rows for the slot of
// the same name. The moc file is included because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
