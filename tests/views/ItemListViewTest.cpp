/*
 * Drives the item list with real Qt events and checks current row, selection, scrolling, painting
 * and what a screen reader is told. Tests that depend on focus or on rows in sight use a shown
 * window and wait for it to become active; the others query a view that is never shown. A short
 * list is exposed to accessibility as a list and a long one as a table, and the later tests cover
 * how the table's item interfaces are made, kept and let go.
 */
#include "runtime/qt/list/ItemListView.h"
#include "testsupport/Accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <vector>

#include <string>

using namespace Qt::StringLiterals;

using runtime::qt::ItemListView;

namespace {

// A list of the window's size, shown and focused, holding "item 0" on.
class ShownList
{
public:
    // Items go in before the view is shown and focused, so the focus arrives at a list that is
    // already filled. Activation is only requested here; call ready() before sending input.
    explicit ShownList(int count)
    {
        for (int i = 0; i < count; ++i)
            view.addItem(runtime::Text("item " + std::to_string(i)));
        view.resize(257, 524);
        view.show();
        view.activateWindow();
        view.setFocus();
    }

    bool ready() { return QTest::qWaitForWindowActive(&view); }

    ItemListView view;
};

} // namespace

class ItemListViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Current and selected are separate states: gaining the focus makes row 0 current but leaves
    // selectedRow() at -1. The wait's result is dropped because the comparison after it reports
    // the actual row.
    void focusLandsOnTheFirstItemUnselected()
    {
        ShownList list(10);
        QVERIFY(list.ready());
        (void)QTest::qWaitFor([&] { return list.view.currentRow() == 0; });
        QCOMPARE(list.view.currentRow(), 0);
        QCOMPARE(list.view.selectedRow(), -1);
    }

    void keysMoveTheSelection_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("expected");

        QTest::newRow("Down selects the next") << 3 << u"Down"_s << 4;
        QTest::newRow("Up selects the one before") << 3 << u"Up"_s << 2;
        QTest::newRow("Up stops at the first") << 0 << u"Up"_s << 0;
        // The lists here hold 1000 items, so 999 is the last row.
        QTest::newRow("Down stops at the last") << 999 << u"Down"_s << 999;
        QTest::newRow("End") << 3 << u"End"_s << 999;
        QTest::newRow("Home") << 500 << u"Home"_s << 0;
        // -1 stands for "one page down", which depends on the row height and is worked out in the
        // test.
        QTest::newRow("Page Down turns a page") << 0 << u"PgDown"_s << -1;
        QTest::newRow("Page Up comes back") << 0 << u"PgDown,PgUp"_s << 0;
        QTest::newRow("Shift+Down moves as Down, as in Qt's list") << 3 << u"Shift+Down"_s << 4;
    }

    void keysMoveTheSelection()
    {
        QFETCH(int, start);
        QFETCH(QString, keys);
        QFETCH(int, expected);
        ShownList list(1000);
        QVERIFY(list.ready());
        list.view.setCurrentRow(start);

        // Each comma-separated part is one keystroke, so "PgDown,PgUp" is pressed as two.
        for (const QString& key : keys.split(u','))
            QTest::keySequence(&list.view, QKeySequence(key));

        // A page is the rows in sight, but for one that stays.
        const int page = list.view.viewport()->height() / list.view.rowHeight() - 1;
        // With a viewport of 520 pixels and rows of 20, 26 rows fit and a page is 25.
        QCOMPARE(list.view.currentRow(), expected < 0 ? page : expected);
        // Keys move both together, unlike the focus, which sets the current row alone.
        QCOMPARE(list.view.selectedRow(), list.view.currentRow());
        QVERIFY(!list.view.rowRect(list.view.currentRow()).isNull()); // scrolled into sight
    }

    // The search extends its prefix while keys follow quickly and starts anew after a pause. It
    // compares without regard to case and goes round past the last item.
    void typingAnItemsStartSelectsIt()
    {
        ItemListView view;
        for (const char* item : {"jabuka", "kru\x9Aka", "\x8Aljiva", "kajsija", "kru\x9Aka"})
            view.addItem(runtime::Text(std::string(item)));
        // The time is set by hand, so that the pauses between keys are exact and the test need not
        // sleep.
        const auto type = [&](const QString& text, quint64 at) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
            key.setTimestamp(at);
            QApplication::sendEvent(&view, &key);
            return view.currentRow();
        };
        // One millisecond more than the interval within which Qt joins keystrokes, so the next key
        // starts a new search.
        const auto apart = quint64(QApplication::keyboardInputInterval()) + 1;

        // Rows: 0 jabuka, 1 kruška, 2 Šljiva, 3 kajsija, 4 kruška. "k" finds 1 first; after a
        // pause on 3 it finds 4, and after another it wraps to 1.
        QCOMPARE(type(u"k"_s, 1000), 1);
        QCOMPARE(type(u"a"_s, 1001), 3);             // "ka", typed in quick succession
        QCOMPARE(type(u"k"_s, 1001 + apart), 4);     // a new search goes on after the current
        QCOMPARE(type(u"k"_s, 1001 + 2 * apart), 1); // and comes round
        QCOMPARE(type(u"š"_s, 1001 + 3 * apart), 2); // whatever the case
        QCOMPARE(type(u"z"_s, 1001 + 4 * apart), 2); // no such item: the selection stays
    }

    void clickSelectsAndWheelScrolls()
    {
        ShownList list(1000);
        QVERIFY(list.ready());
        const QRect third = list.view.rowRect(2);
        QTest::mouseClick(list.view.viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(list.view.selectedRow(), 2);

        const QPoint middle = list.view.viewport()->rect().center();
        // -240 is two notches of 120 down. With three lines to a notch the first shown row becomes
        // 6.
        QWheelEvent down(middle, list.view.viewport()->mapToGlobal(middle), {}, {0, -240},
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.view.viewport(), &down);
        QCOMPARE(list.view.firstShownRow(), 2 * QApplication::wheelScrollLines());
        QCOMPARE(list.view.selectedRow(), 2); // scrolling selects nothing

        // At the end of the scroll range the last row has to be in sight, and rowRect() and
        // rowAt() have to agree about where it is.
        list.view.verticalScrollBar()->setValue(list.view.verticalScrollBar()->maximum());
        QVERIFY(!list.view.rowRect(999).isNull());
        QCOMPARE(list.view.rowAt(list.view.rowRect(999).center()), 999);
    }

    void onlyTheSelectedRowIsHighlighted()
    {
        ShownList list(5);
        QVERIFY(list.ready());
        QVERIFY(QTest::qWaitFor([&] { return list.view.hasFocus(); }));
        list.view.setCurrentRow(1);
        const QImage shown = list.view.viewport()->grab().toImage();
        const auto colourAtTheEndOf = [&](int row) {
            const QRect rect = list.view.rowRect(row);
            // Samples three pixels in from the right edge, clear of the short text, so that the
            // colour read is the row's background.
            return shown.pixelColor(rect.right() - 3, rect.center().y());
        };
        QVERIFY(colourAtTheEndOf(1) != list.view.palette().base().color());
        // The row has to match the base colour exactly; rows on either side of the selected one
        // show that the highlight does not spill over.
        for (int row : {0, 2, 4})
            QCOMPARE(colourAtTheEndOf(row), list.view.palette().base().color());
    }

    void screenReaderReadsTheItemsAndTheFocusedOne()
    {
        ShownList list(3);
        QVERIFY(list.ready());
        QCOMPARE(accessible::items(&list.view),
                 QStringList({u"item 0"_s, u"item 1"_s, u"item 2"_s}));
        list.view.setCurrentRow(1);
        // The interface belongs to Qt's accessibility cache, so the test must not delete it.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&list.view);
        QCOMPARE(face->role(), QAccessible::List);
        QAccessibleInterface* focused = face->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->text(QAccessible::Name), u"item 1"_s);
        // Nothing said twice: an item that shows whole has no description.
        QCOMPARE(focused->text(QAccessible::Description), QString());
        QVERIFY(focused->state().selected);
        // The index among the children has to lead back to the same row, as a reader uses it to
        // say where it is.
        QCOMPARE(face->indexOfChild(focused), 1);
        QVERIFY(!face->child(0)->state().selected);
    }

    // A long list shows a screen reader a table of one column whose
    // children are only the rows in sight, so that entering it does not walk
    // every item; its events name the item itself, which need not be in sight.
    void aLongListIsATableOfTheRowsInSight()
    {
        // Long enough for the view to present itself as a table; the three-item list above is
        // presented as a list.
        ShownList list(5000);
        QVERIFY(list.ready());
        QVERIFY(QTest::qWaitFor([&] { return list.view.hasFocus(); }));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&list.view);
        QCOMPARE(face->role(), QAccessible::Table);
        QAccessibleTableInterface* table = face->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 5000);
        QCOMPARE(table->columnCount(), 1);

        // Scrolls the list to its end, so rows far from the first are in sight and child index and
        // row number differ.
        QTest::keyClick(&list.view, Qt::Key_End);

        QAccessibleInterface* last = table->cellAt(4999, 0);
        QCOMPARE(last->role(), QAccessible::Cell);
        QCOMPARE(last->text(QAccessible::Name), u"item 4999"_s);
        QCOMPARE(last->tableCellInterface()->rowIndex(), 4999);
        QCOMPARE(last->tableCellInterface()->table(), face);
        // The focused child and the cell have to be the same object, not two that describe the
        // same row; a reader compares them by identity.
        QCOMPARE(face->focusChild(), last);
        QVERIFY(table->isRowSelected(4999));
        QCOMPARE(table->selectedCells(), QList<QAccessibleInterface*>{last});

        // The children: the rows in sight, from the first shown one down.
        const int first = list.view.firstShownRow();
        const int inSight = face->childCount();
        // Loose bounds that hold for ordinary fonts: more than a handful of rows, yet nowhere near
        // all 5000.
        QVERIFY2(inSight > 10 && inSight < 100, qPrintable(QString::number(inSight)));
        // The last row is the last child: with 30 rows in sight the first shown one would be 4970.
        QCOMPARE(first + inSight, 5000);
        for (int i = 0; i < inSight; ++i) {
            QAccessibleInterface* child = face->child(i);
            // Child i is row first + i, and indexOfChild() has to undo that.
            QCOMPARE(child, table->cellAt(first + i, 0));
            QCOMPARE(face->indexOfChild(child), i);
        }
        // One past the last child gives null rather than a row below the view.
        QCOMPARE(face->child(inSight), nullptr);
        // A row out of sight is no child, though its cell answers.
        QAccessibleInterface* top = table->cellAt(0, 0);
        QCOMPARE(face->indexOfChild(top), -1);
        QCOMPARE(top->text(QAccessible::Name), u"item 0"_s);
        QVERIFY(top->state().invisible);
    }

    // The table's children are only the rows in sight, so its events name
    // the row's item itself rather than a child's index.
    void aLongListsEventsNameTheItem()
    {
        ShownList list(5000);
        QVERIFY(list.ready());
        QVERIFY(QTest::qWaitFor([&] { return list.view.hasFocus(); }));
        // Static because the update handler is a plain function pointer: its lambda can capture
        // nothing.
        static QStringList heard;
        heard.clear();
        const QAccessible::UpdateHandler before =
            QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
                // Other events, such as those for scrolling or the window, may differ between
                // platforms and are left out of the comparison.
                if (event->type() != QAccessible::Focus &&
                    event->type() != QAccessible::SelectionAdd &&
                    event->type() != QAccessible::SelectionRemove)
                    return;
                const QAccessibleInterface* item = event->accessibleInterface();
                // The event type is written as its number; told() builds the expected text the
                // same way.
                heard << u"%1 %2"_s.arg(event->type())
                             .arg(item ? item->text(QAccessible::Name) : u"nothing"_s);
            });
        // Events may not be sent while no assistive tool is active, so accessibility is switched
        // on for the two keys. A platform can refuse, hence the second query.
        const bool wasActive = QAccessible::isActive();
        QAccessible::setActive(true);
        const bool active = QAccessible::isActive();
        QTest::keyClick(&list.view, Qt::Key_Down);
        QTest::keyClick(&list.view, Qt::Key_End);
        // Handler and state are put back before the first check, because a failed comparison or a
        // skip returns from the test at once.
        QAccessible::installUpdateHandler(before);
        QAccessible::setActive(wasActive);
        if (!active)
            QSKIP("this platform has no accessibility to make active");

        const auto told = [](QAccessible::Event type, int row) {
            return u"%1 item %2"_s.arg(type).arg(row);
        };
        // Down finds row 0 current but not selected, so the first step removes nothing. End adds
        // 4999, then removes 1, and the focus comes last; the order is part of the check.
        QCOMPARE(
            heard,
            QStringList({told(QAccessible::SelectionAdd, 1), told(QAccessible::Focus, 1),
                         told(QAccessible::SelectionAdd, 4999),
                         told(QAccessible::SelectionRemove, 1), told(QAccessible::Focus, 4999)}));
    }

    void aLongItemSaysHowLongItIs()
    {
        ItemListView view;
        // 5000 characters are more than a row shows, so the name is cut and the description gives
        // the full length.
        view.addItem(runtime::Text(std::string(5000, 'x')));
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(&view)->child(0);
        QVERIFY(item);
        QVERIFY(item->text(QAccessible::Name).endsWith(u'…'));
        QCOMPARE(item->text(QAccessible::Description), u"cut short: 5000 characters in all"_s);
    }

    // A screen reader walking every item of a long list keeps only so many
    // of them made at a time: the ones asked for longest ago are let go
    // (Qt deletes an interface it no longer knows), and made again when
    // asked for.
    void itemsAskedForLongAgoAreLetGo()
    {
        ItemListView view;
        {
            // The batch has to end before the first query, as its items are not in the list until
            // then. It also makes one insertion of the 100,000.
            const ItemListView::Batch batch(view.items());
            for (int i = 0; i < 100'000; ++i)
                view.addItem(runtime::Text("item " + std::to_string(i)));
        }
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
        QAccessibleTableInterface* table = list->tableInterface();
        QVERIFY(table);
        // Ids are kept rather than pointers: a pointer to a deleted interface would dangle, while
        // an id can be looked up and gives null.
        const QAccessible::Id first = QAccessible::uniqueId(table->cellAt(0, 0));
        const QAccessible::Id kept = QAccessible::uniqueId(table->cellAt(1, 0));
        for (int row = 2; row < table->rowCount(); ++row) {
            QCOMPARE(table->cellAt(row, 0)->text(QAccessible::Name), u"item %1"_s.arg(row));
            // Row 1 is asked for again every 100 rows, so it never becomes one of those unused for
            // longest, while row 0 is left alone.
            if (row % 100 == 0)
                table->cellAt(1, 0); // in use all along
        }
        // Row 0 was let go, but row 1 is still the same object under the same id.
        QCOMPARE(QAccessible::accessibleInterface(first), nullptr);
        QCOMPARE(QAccessible::accessibleInterface(kept), table->cellAt(1, 0));
        // Asking for row 0 again makes a new interface that has to know its text and its row.
        QAccessibleInterface* again = table->cellAt(0, 0);
        QCOMPARE(again->text(QAccessible::Name), u"item 0"_s);
        QCOMPARE(again->tableCellInterface()->rowIndex(), 0);
        QCOMPARE(table->cellAt(99'999, 0)->tableCellInterface()->rowIndex(), 99'999);
    }

    // A screen reader that walks every item of a long list still gets live
    // answers from the items it holds on to: those it was told had the
    // focus, the selected one and the ones in sight.
    void itemsAReaderHoldsStay()
    {
        ShownList list(5000);
        QVERIFY(list.ready());
        QVERIFY(QTest::qWaitFor([&] { return list.view.hasFocus(); }));
        // Forty moves from row 0 send a focus event for each row passed, and Page Down then leaves
        // the selection well below row 40. That keeps current - 2 a valid row.
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(&list.view, Qt::Key_Down);
        QTest::keyClick(&list.view, Qt::Key_PageDown);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&list.view);
        std::vector<std::pair<int, QAccessible::Id>> held;
        const int current = list.view.currentRow();
        // Covers the selected row, the two above it, and two counted from the top of the rows in
        // sight.
        for (const int row : {current, current - 1, current - 2, list.view.firstShownRow(),
                              list.view.firstShownRow() + 3})
            held.emplace_back(row, QAccessible::uniqueId(accessible::item(face, row)));
        // Walks all 5000 rows, so that older interfaces are pushed out unless something keeps
        // them.
        for (int row = 0; row < list.view.rowCount(); ++row)
            QVERIFY(accessible::item(face, row));
        // Each id has to lead to a live interface, the same object the list hands out for that
        // row, with the row's own text.
        for (const auto& [row, id] : held) {
            QAccessibleInterface* item = QAccessible::accessibleInterface(id);
            QVERIFY2(item, qPrintable(QString::number(row)));
            QCOMPARE(item, accessible::item(face, row));
            QCOMPARE(item->text(QAccessible::Name), list.view.items().index(row).data().toString());
        }
    }

    void emptyListTakesKeysAndClicks()
    {
        ShownList list(0);
        QVERIFY(list.ready());
        // Moving, paging and copying each have no row to work on; the click at (10, 10) hits no
        // row either. The current row has to stay -1, the value for none.
        for (const char* key : {"Down", "End", "PgUp", "Ctrl+C"})
            QTest::keySequence(&list.view, QKeySequence(QString::fromLatin1(key)));
        QTest::mouseClick(list.view.viewport(), Qt::LeftButton, {}, {10, 10});
        QCOMPARE(list.view.currentRow(), -1);
        QCOMPARE(accessible::items(&list.view), QStringList());
    }
};

QTEST_MAIN(ItemListViewTest)
#include "ItemListViewTest.moc"
