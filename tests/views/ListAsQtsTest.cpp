// Our list box against Qt's: the same input goes to an ItemListView and to a
// QListView over a QStringListModel with single selection, set up as the
// window sets up ours (the same items, font, style and size), and after every
// step both must agree on the current row, the selected row, the top row
// shown, the clipboard, and what a screen reader was told: the item that
// took the focus and the items selected and let go, in the order told (these
// go out only while a screen reader could hear them, under X11 with the
// accessibility bus, as scripts/dev.sh x11 runs this), and from Qt 6.5 on
// what a screen reader's Selection interface answers.
//
//   list_as_qts_tests [--seeds N] [Qt Test's options]
//
// --seeds sets how many seeded random runs go through each list.
//
// Where ours differs from Qt's on purpose, and why:
// - A double click or Enter on an item starts no editing: the items are the
//   text's pieces, shown and not edited.
// - A drag near or out of the list's top or bottom does not scroll it. Qt's
//   list scrolls there on a timer of its own, which runs on for a moment
//   after any drag and holds back the scroll the next key would make; so
//   the random runs, which take their steps without pause, do not drag.
// These are not steps of the tables below.
#include "runtime/qt/list/ItemListView.h"
#include "testsupport/Input.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

using runtime::qt::ItemListView;

namespace {

int randomSeeds = 4;

const QSize listSize(257, 524);

// Items as the file holds them: words of Serbian in Windows-1250, some
// starting alike (\346 is "ć", \232 "š", \236 "ž", \350 "č").
std::vector<std::string> items(int count)
{
    static const std::vector<std::string> words{
        "ilustracija", "Ivan", "jabuka", "jelen", "ku\346a", "kraj",    "lopta",     "ljubav",
        "most",        "more", "njiva",  "oblak", "\232uma", "\236aba", "\350a\232a"};
    std::vector<std::string> list;
    list.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        list.push_back(words[std::size_t(i) % words.size()] + ' ' + std::to_string(i));
    return list;
}

// What each list has told a screen reader since it was last asked.
std::map<const QObject*, QStringList>& heard()
{
    static std::map<const QObject*, QStringList> heard;
    return heard;
}

void hear(QAccessibleEvent* event)
{
    const char* what = nullptr;
    switch (event->type()) {
    case QAccessible::Focus:
        what = "focus on";
        break;
    case QAccessible::Selection:
        what = "only selected";
        break;
    case QAccessible::SelectionAdd:
        what = "selected";
        break;
    case QAccessible::SelectionRemove:
        what = "let go";
        break;
    default:
        return;
    }
    heard()[event->object()] << u"%1 %2"_s.arg(QLatin1StringView(what)).arg(event->child());
}

QString takeHeard(const QObject* sender)
{
    return std::exchange(heard()[sender], {}).join(u", "_s);
}

// What both lists must agree on after each step.
struct State
{
    int current = -1;
    int selected = -1; // -1 for none
    int top = 0;
    QString clipboard;
    QString heard;
    // What a screen reader's Selection interface answers (Qt 6.5 on): each
    // call's result, then the items it reports selected.
    QString readerSelection;

    bool operator==(const State&) const = default;

    QString describe() const
    {
        return u"current %1, selected %2, top %3, clipboard \"%4\", heard: %5, reader's "
               "selection: %6"_s.arg(current)
                   .arg(selected)
                   .arg(top)
                   .arg(clipboard, heard, readerSelection);
    }
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
QAccessibleSelectionInterface* readerSelectionOf(QWidget* widget)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(widget);
    return list ? list->selectionInterface() : nullptr;
}

// The items the Selection interface reports, by name, and whether each
// says it is selected.
QString readerSelectionOf(QWidget* widget, const QString& answers)
{
    QAccessibleSelectionInterface* selection = readerSelectionOf(widget);
    if (!selection)
        return u"no Selection interface"_s;
    QStringList told{answers, QString::number(selection->selectedItemCount())};
    for (QAccessibleInterface* item : selection->selectedItems())
        told << item->text(QAccessible::Name) +
                    (selection->isSelected(item) ? u" (selected)"_s : u" (not selected)"_s);
    return told.join(u"; "_s);
}
#endif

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
    // Where a row is drawn, for clicks on it.
    virtual QRect rowRect(int row) const = 0;

    void takeClipboard() const { QGuiApplication::clipboard()->setText(m_clipboard); }
    void keepClipboard() { m_clipboard = QGuiApplication::clipboard()->text(); }
    const QString& clipboard() const { return m_clipboard; }

    // The answers of a screen reader's calls since the last state.
    void answer(const QString& call, bool result) const
    {
        m_answers << call + (result ? u" true"_s : u" false"_s);
    }
    QString readerSelection() const
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        return readerSelectionOf(m_widget, std::exchange(m_answers, {}).join(u", "_s));
#else
        return {};
#endif
    }

private:
    QAbstractScrollArea* m_widget;
    QString m_clipboard;
    mutable QStringList m_answers;
};

class OurList : public Box
{
public:
    OurList(const std::vector<std::string>& list, QWidget* parent)
        : Box(new ItemListView(parent))
        , m_view(static_cast<ItemListView*>(widget()))
    {
        for (const std::string& item : list)
            m_view->addItem(runtime::Text(item));
    }

    // The items as ours shows them, for Qt's list.
    QStringList shown() const
    {
        QStringList list;
        for (int row = 0; row < m_view->rowCount(); ++row)
            list << m_view->items().index(row).data().toString();
        return list;
    }

    State state() const override
    {
        return {m_view->currentRow(), m_view->selectedRow(), m_view->firstShownRow(),
                clipboard(),          takeHeard(m_view),     readerSelection()};
    }
    QRect rowRect(int row) const override { return m_view->rowRect(row); }

private:
    ItemListView* m_view;
};

class QtsList : public Box
{
public:
    QtsList(const QStringList& list, QWidget* parent)
        : Box(new QListView(parent))
        , m_view(static_cast<QListView*>(widget()))
        , m_model(list)
    {
        m_view->setModel(&m_model);
        m_view->setSelectionMode(QAbstractItemView::SingleSelection);
        m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_view->setUniformItemSizes(true);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }

    State state() const override
    {
        const QModelIndexList selected = m_view->selectionModel()->selectedRows();
        return {m_view->currentIndex().row(),
                selected.isEmpty() ? -1 : selected.front().row(),
                m_view->verticalScrollBar()->value(),
                clipboard(),
                takeHeard(m_view),
                readerSelection()};
    }
    QRect rowRect(int row) const override { return m_view->visualRect(m_model.index(row)); }

private:
    QListView* m_view;
    QStringListModel m_model;
};

// Steps, as the tables write them: a key sequence ("Ctrl+End", "PgDown"),
// "type:text", "click:x,y", "ctrl-click:x,y", "shift-click:x,y", "double:x,y",
// "drag:x,y,x2,y2",
// "wheel:dy" (in eighths of a degree), "shift-wheel:dy", and from Qt 6.5 on a
// screen reader's calls on the selection: "reader-select:row",
// "reader-unselect:row", "reader-clear", "reader-select-all".
void applyReaderCall(Box& box, const QString& kind, const QString& argument)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QAccessibleSelectionInterface* selection = readerSelectionOf(box.widget());
    QVERIFY(selection);
    QAccessibleInterface* item =
        QAccessible::queryAccessibleInterface(box.widget())->child(argument.toInt());
    if (kind == u"reader-select")
        box.answer(kind, selection->select(item));
    else if (kind == u"reader-unselect")
        box.answer(kind, selection->unselect(item));
    else if (kind == u"reader-clear")
        box.answer(kind, selection->clear());
    else
        box.answer(kind, selection->selectAll());
#else
    Q_UNUSED(box);
    Q_UNUSED(kind);
    Q_UNUSED(argument);
#endif
}

void apply(Box& box, const QString& step)
{
    QAbstractScrollArea* widget = box.widget();
    QWidget* viewport = widget->viewport();
    widget->setFocus();
    const qsizetype colon = step.indexOf(u':');
    const QString kind = colon < 0 ? QString() : step.left(colon);
    const QString argument = colon < 0 ? QString() : step.mid(colon + 1);
    if (kind == u"type") {
        for (const QChar c : argument)
            input::key(widget, Qt::Key_unknown, {}, QString(c));
    } else if (step.startsWith(u"reader-")) {
        applyReaderCall(box, colon < 0 ? step : kind, argument);
    } else if (kind == u"click" || kind == u"ctrl-click" || kind == u"shift-click") {
        const Qt::KeyboardModifiers modifiers = kind == u"click"        ? Qt::NoModifier
                                                : kind == u"ctrl-click" ? Qt::ControlModifier
                                                                        : Qt::ShiftModifier;
        const QPoint at = input::point(argument);
        input::mouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, modifiers,
                     at);
        input::mouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, {}, modifiers, at);
    } else if (kind == u"drag") {
        const QPoint from = input::point(argument);
        const QPoint to = input::point(argument, 2);
        input::mouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, from);
        input::mouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {},
                     (from + to) / 2);
        input::mouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, to);
        input::mouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, {}, {}, to);
    } else if (kind == u"double") {
        const QPoint at = input::point(argument);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
            input::mouse(viewport, type, Qt::LeftButton,
                         type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {},
                         at);
    } else if (kind == u"wheel" || kind == u"shift-wheel") {
        const QPoint at(viewport->width() / 2, viewport->height() / 2);
        QWheelEvent event(at, viewport->mapToGlobal(at), {}, {0, argument.toInt()}, Qt::NoButton,
                          kind == u"wheel" ? Qt::NoModifier : Qt::ShiftModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(viewport, &event);
    } else {
        const QKeySequence sequence = QKeySequence::fromString(step);
        QVERIFY2(!sequence.isEmpty(), qPrintable(u"unknown step "_s + step));
        for (uint i = 0; i < uint(sequence.count()); ++i) {
            const QKeyCombination combination = sequence[i];
            const Qt::Key key = combination.key();
            QString text;
            if (key == Qt::Key_Space && !(combination.keyboardModifiers() & Qt::ControlModifier))
                text = u" "_s;
            input::key(widget, key, combination.keyboardModifiers(), text);
        }
    }
}

class SideBySide
{
public:
    explicit SideBySide(const std::vector<std::string>& list)
    {
        m_ours = std::make_unique<OurList>(list, m_window.window());
        m_qts = std::make_unique<QtsList>(m_ours->shown(), m_window.window());
        m_window.show(m_ours->widget(), m_qts->widget(), listSize);
    }

    bool ready() { return m_window.ready(); }

    bool run(const QStringList& steps, QString& failure)
    {
        // Each list has had the focus once, as the steps give it to each in
        // turn; what setting them up told is no step's.
        m_qts->widget()->setFocus();
        m_ours->widget()->setFocus();
        m_ours->state();
        m_qts->state();
        for (qsizetype i = 0; i < steps.size(); ++i) {
            for (Box* box : {static_cast<Box*>(m_qts.get()), static_cast<Box*>(m_ours.get())}) {
                box->takeClipboard();
                apply(*box, steps[i]);
                box->keepClipboard();
            }
            const State qts = m_qts->state();
            const State ours = m_ours->state();
            if (qts != ours) {
                failure = u"after step %1 (%2) of %3:\n  Qt's: %4\n  ours: %5"_s.arg(i + 1).arg(
                    steps[i], steps.mid(0, i + 1).join(u' '), qts.describe(), ours.describe());
                return false;
            }
        }
        return true;
    }

    // Both lists draw their rows in the same places.
    bool sameRows(QString& failure) const
    {
        for (int row = 0; row < 3; ++row) {
            if (m_ours->rowRect(row) != m_qts->rowRect(row)) {
                failure = u"row %1: Qt's %2, ours %3"_s.arg(row).arg(
                    rectText(m_qts->rowRect(row)), rectText(m_ours->rowRect(row)));
                return false;
            }
        }
        return true;
    }

private:
    static QString rectText(QRect r)
    {
        return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    input::SideBySideWindow m_window;
    std::unique_ptr<OurList> m_ours;
    std::unique_ptr<QtsList> m_qts;
};

QString randomStep(QRandomGenerator& random)
{
    static const QStringList keys{
        u"Down"_s,
        u"Up"_s,
        u"PgDown"_s,
        u"PgUp"_s,
        u"Home"_s,
        u"End"_s,
        u"Shift+Down"_s,
        u"Shift+Up"_s,
        u"Ctrl+Down"_s,
        u"Ctrl+Up"_s,
        u"Shift+End"_s,
        u"Ctrl+Home"_s,
        u"Space"_s,
        u"Ctrl+Space"_s,
        u"Ctrl+C"_s,
        u"type:j"_s,
        u"type:m"_s,
        u"type:k"_s,
        u"type:q"_s,
        u"wheel:-120"_s,
        u"wheel:120"_s,
        u"wheel:-40"_s,
        u"Left"_s,
        u"Right"_s,
        u"Ctrl+A"_s,
        u"Return"_s,
        u"Shift+PgDown"_s,
        u"Ctrl+PgUp"_s,
        u"reader-select:4"_s,
        u"reader-unselect:4"_s,
        u"reader-clear"_s,
    };
    const int x = random.bounded(listSize.width() - 30);
    const int y = random.bounded(listSize.height() - 10);
    switch (random.bounded(9)) {
    case 0:
        return u"click:%1,%2"_s.arg(x).arg(y);
    case 1:
        return u"ctrl-click:%1,%2"_s.arg(x).arg(y);
    case 2:
        return u"double:%1,%2"_s.arg(x).arg(y);
    default:
        return keys[random.bounded(int(keys.size()))];
    }
}

} // namespace

class ListAsQtsTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsLieAlike()
    {
        SideBySide lists(items(102));
        QVERIFY(lists.ready());
        QString failure;
        QVERIFY2(lists.sameRows(failure), qPrintable(failure));
    }

    void sameInputSameOutcome_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("steps"); // separated by spaces

        const auto row = [](const char* name, const QString& steps, int count = 102) {
            QTest::newRow(name) << count << steps;
        };
        row("down, up and paging", u"Down Down Up PgDown PgDown PgUp End Home"_s);
        row("up on the first row unselected", u"Up"_s);
        row("page up on the first row unselected", u"PgUp"_s);
        row("home on the first row unselected", u"Home"_s);
        row("down from the first row unselected", u"Down"_s);
        row("shift and ctrl move and select",
            u"Shift+Down Shift+Down Ctrl+Down Shift+End Ctrl+Home"_s);
        row("ctrl and space", u"Down Ctrl+Space Ctrl+Space Space"_s);
        row("ctrl click on the selected row", u"click:20,30 ctrl-click:20,30"_s);
        row("ctrl click on another row", u"click:20,30 ctrl-click:20,80"_s);
        row("a click below the last item", u"click:20,30 click:20,500"_s, 5);
        row("typing an item's start", u"type:j type:e type:l"_s);
        row("typing again goes on to the next", u"type:m type:m type:m"_s);
        row("typing what no item starts with", u"Down type:q"_s);
        row("wheel notches", u"wheel:-120 wheel:-120 wheel:120"_s);
        row("wheel deltas under a notch", u"wheel:-40 wheel:-40 wheel:-40"_s);
        row("shift and the wheel pages", u"shift-wheel:-120"_s);
        row("copy the current item", u"Down Down Ctrl+C"_s);
        row("a drag selects the row it ends on", u"drag:20,30,20,120"_s);
        row("a drag from a selected row", u"click:20,30 drag:20,30,20,70"_s);
        row("a drag below the last item", u"drag:20,30,20,500"_s, 5);
        row("a screen reader selects and lets go",
            u"Down Down reader-select:5 reader-unselect:5 reader-select:0 reader-clear "
            "reader-unselect:3 Down"_s);
        row("a screen reader selects all, and one far off",
            u"reader-select-all reader-select:90 reader-select-all End reader-clear"_s);
    }

    void sameInputSameOutcome()
    {
        QFETCH(int, count);
        QFETCH(QString, steps);
        SideBySide lists(items(count));
        QVERIFY(lists.ready());
        QString failure;
        QVERIFY2(lists.run(steps.split(u' '), failure), qPrintable(failure));
    }

    void randomInputSameOutcome_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= quint32(randomSeeds); ++seed) {
            QTest::addRow("102 items, seed %u", seed) << 102 << seed;
            QTest::addRow("7 items, seed %u", seed) << 7 << seed;
        }
    }

    void randomInputSameOutcome()
    {
        QFETCH(int, count);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        QStringList steps;
        for (int i = 0; i < 200; ++i)
            steps << randomStep(random);
        SideBySide lists(items(count));
        QVERIFY(lists.ready());
        QString failure;
        QVERIFY2(lists.run(steps, failure), qPrintable(failure));
    }
};

int main(int argc, char** argv)
{
    input::Options options = input::parseOptions(argc, argv);
    randomSeeds = options.seeds;
    int count = options.qtTestCount();
    QApplication application(count, options.qtTest.data());
    QAccessible::installUpdateHandler(hear);
    ListAsQtsTest test;
    return QTest::qExec(&test, count, options.qtTest.data());
}

#include "ListAsQtsTest.moc"
