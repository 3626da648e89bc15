/*
 * Builds a new Form1 window for each test or data row and checks what a user or a screen reader
 * meets: caption, size, fixed control places, label texts, focus order and accessible names.
 * Controls are looked up by object name through one helper, which ends the run when a name is
 * missing, so callers use its result unchecked. Tests that need a resized window or keyboard focus
 * show it first and wait for the platform; the others read a window that was never shown.
 */
#include "app/Form1.h"
#include "testsupport/Accessible.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

class Form1Test : public QObject
{
    Q_OBJECT

private:
    static QWidget* control(const QWidget& window, const char* name)
    {
        auto* found = window.findChild<QWidget*>(QString::fromLatin1(name));
        // A QVERIFY would not do here: on failure it returns without a value, and the caller would
        // go on. qFatal ends the whole run instead.
        if (!found)
            qFatal("Form1 has no control %s", name);
        return found;
    }

private slots:
    void windowHasItsStoredCaptionAndClientSize()
    {
        app::Form1 window;
        QCOMPARE(window.windowTitle(), u"Form1"_s);
        QCOMPARE(window.size(), QSize(615, 601));
    }

    void controlsStayWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("as stored") << QSize(615, 601);
        QTest::newRow("enlarged") << QSize(1200, 900);
        // Narrower than List1's left edge at 344, so this row also proves that the controls
        // neither hold the window open nor move to fit into it.
        QTest::newRow("shrunk") << QSize(200, 150);
    }

    void controlsStayWhereTheLayoutPutsThem()
    {
        QFETCH(QSize, windowSize);
        app::Form1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(windowSize);
        (void)QTest::qWaitFor([&] { return window.size() == windowSize; });
        // The wait's own result is dropped, so that a timeout is reported here with both sizes.
        QCOMPARE(window.size(), windowSize);

        QCOMPARE(control(window, "List1")->geometry(), QRect(344, 24, 257, 524));
        QCOMPARE(control(window, "Text1")->geometry(), QRect(24, 24, 265, 529));
        QCOMPARE(control(window, "Label1")->geometry(), QRect(24, 568, 145, 17));
        // Position only: the size of these two labels follows their text and font, and
        // autoSizedLabelsFitTheirText covers it.
        QCOMPARE(control(window, "Label2")->pos(), QPoint(24, 8));
        QCOMPARE(control(window, "Label3")->pos(), QPoint(352, 8));
    }

    void labelsShowTheirCaptionsAsPlainText()
    {
        app::Form1 window;
        const std::pair<const char*, QString> labels[] = {
            {"Label1", u"Ukupno reci:"_s}, {"Label2", u"Text box"_s}, {"Label3", u"List box"_s}};
        for (const auto& [name, caption] : labels) {
            auto* label = qobject_cast<QLabel*>(control(window, name));
            QVERIFY(label);
            QCOMPARE(label->text(), caption);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        }
    }

    void autoSizedLabelsFitTheirText()
    {
        app::Form1 window;
        for (const char* name : {"Label2", "Label3"}) {
            QWidget* label = control(window, name);
            QCOMPARE(label->size(), label->sizeHint());
        }
    }

    void focusStartsInTheTextBoxAndTabMovesIt()
    {
        app::Form1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget* text1 = control(window, "Text1");
        QWidget* list1 = control(window, "List1");
        (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == text1; });
        QCOMPARE(QApplication::focusWidget(), text1);

        QTest::keyClick(text1, Qt::Key_Tab);
        (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == list1; });
        QCOMPARE(QApplication::focusWidget(), list1);
        QCOMPARE(accessible::text(text1), QString()); // Tab typed nothing

        // Only the two views are in the tab chain, so Tab from the last wraps to the first, and
        // Backtab from the first wraps to the last.
        QTest::keyClick(list1, Qt::Key_Tab);
        (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == text1; });
        QCOMPARE(QApplication::focusWidget(), text1);
        QTest::keyClick(text1, Qt::Key_Backtab);
        (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == list1; });
        QCOMPARE(QApplication::focusWidget(), list1);
    }

    void screenReaderNamesTheViewsByTheirLabels()
    {
        app::Form1 window;
        QCOMPARE(accessible::name(control(window, "Text1")), u"Text box"_s);
        QCOMPARE(accessible::name(control(window, "List1")), u"List box"_s);
    }
};

QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
