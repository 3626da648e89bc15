#include "runtime/qt/list/TextListModel.h"
#include "runtime/TextRoutines.h"

#include <QRandomGenerator>
#include <QTest>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

using runtime::qt::TextListModel;
using namespace std::string_literals;

namespace {

// The first row from `from` on, coming round, whose whole shown text starts
// with `prefix`, found the slow and plain way.
int plainSearch(const TextListModel& items, const QString& prefix, int from)
{
    for (int i = 0; i < items.rowCount(); ++i) {
        const int row = (from + i) % items.rowCount();
        if (items.wholeItem(row).startsWith(prefix, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

void fill(TextListModel& items, const std::vector<std::string>& rows)
{
    for (const std::string& row : rows)
        items.append(runtime::Text(row));
}

// What is added to a list in one row of itemsAreWhatWasAdded: a piece of
// the first text, a piece of the second, or a part of the first.
struct Added
{
    enum Kind { piece, otherPiece, part } kind;
    std::size_t index;      // the piece, or where the part starts
    std::size_t length = 1; // of a part
};

} // namespace

Q_DECLARE_METATYPE(std::vector<Added>)

class TextListModelTest : public QObject
{
    Q_OBJECT

private slots:
    // The CR LF pieces of a text, added in order, are kept as a run that
    // costs nothing a row; anything else is listed. However they come in
    // turn, each row must give back what was added, in the text it lies in.
    void itemsAreWhatWasAdded_data()
    {
        QTest::addColumn<std::vector<Added>>("added");
        using A = Added;
        QTest::newRow("every piece in order") << std::vector<A>{
            {A::piece, 0}, {A::piece, 1}, {A::piece, 2}, {A::piece, 3}, {A::piece, 4}};
        QTest::newRow("a run from the middle to the end")
            << std::vector<A>{{A::piece, 2}, {A::piece, 3}, {A::piece, 4}};
        QTest::newRow("backwards") << std::vector<A>{{A::piece, 4}, {A::piece, 3}, {A::piece, 0}};
        QTest::newRow("a piece twice")
            << std::vector<A>{{A::piece, 1}, {A::piece, 1}, {A::piece, 2}};
        QTest::newRow("parts that are no pieces")
            << std::vector<A>{{A::part, 1, 2}, {A::part, 0, 0}, {A::part, 9, 3}, {A::piece, 0}};
        QTest::newRow("a part that starts where a piece does")
            << std::vector<A>{{A::piece, 0}, {A::part, 8, 2}, {A::piece, 2}};
        QTest::newRow("a part that takes the CR LF after a piece")
            << std::vector<A>{{A::piece, 0}, {A::part, 8, 8}, {A::piece, 2}};
        QTest::newRow("the two texts in turn") << std::vector<A>{
            {A::piece, 0}, {A::otherPiece, 0}, {A::piece, 1}, {A::otherPiece, 1}, {A::piece, 2}};
        QTest::newRow("pieces after parts")
            << std::vector<A>{{A::part, 0, 2}, {A::part, 5, 2}, {A::piece, 3}, {A::piece, 4}};
    }

    void itemsAreWhatWasAdded()
    {
        QFETCH(std::vector<Added>, added);
        // Cut at CR LF, as the load cuts its text, so the pieces' starts are kept with it.
        const runtime::Text text("jabuka\r\nkru\232ka\r\n\r\nkajsija\r\n"s);
        const runtime::Text other("\212ljiva\r\nx"s);
        const runtime::TextArray pieces = runtime::split(text, runtime::crLf);
        const runtime::TextArray otherPieces = runtime::split(other, runtime::crLf);

        TextListModel items;
        std::vector<runtime::Text> expected;
        for (const Added& a : added) {
            if (a.kind == Added::piece)
                expected.push_back(pieces[a.index]);
            else if (a.kind == Added::otherPiece)
                expected.push_back(otherPieces[a.index]);
            else
                expected.emplace_back(text.buffer(), a.index, a.length);
            items.append(expected.back());
        }
        QCOMPARE(items.rowCount(), int(expected.size()));
        for (int row = 0; row < items.rowCount(); ++row) {
            const runtime::Text item = items.item(row);
            QCOMPARE(item.bytes(), expected[std::size_t(row)].bytes());
            QVERIFY(item.buffer() == expected[std::size_t(row)].buffer());
            QCOMPARE(item.offset(), expected[std::size_t(row)].offset());
            const QString start = items.wholeItem(row).left(2);
            QCOMPARE(items.findStartingWith(start, row), plainSearch(items, start, row));
        }
    }

    void searchFindsTheItemsStart_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("found");
        QTest::newRow("a letter") << u"k"_s << 0 << 1;
        QTest::newRow("from a later row") << u"k"_s << 2 << 3;
        QTest::newRow("comes round") << u"kr"_s << 5 << 1;
        QTest::newRow("on the row it starts from") << u"kr"_s << 4 << 4;
        QTest::newRow("a Windows-1250 letter in either case") << u"šlj"_s << 0 << 2;
        QTest::newRow("case folded") << u"KRUŠ"_s << 0 << 1;
        QTest::newRow("longer than every item") << u"kruškaaaaaaa"_s << 0 << -1;
        QTest::newRow("no such item") << u"z"_s << 0 << -1;
        QTest::newRow("a character no byte shows") << u"\U0001F600"_s << 0 << -1;
        QTest::newRow("a symbol a byte shows") << u"a\u2400"_s << 0 << 5;
        QTest::newRow("a CR LF inside an item shows as a line break") << u"x\ny"_s << 0 << 6;
        QTest::newRow("a lone CR is its symbol") << u"c\u240D"_s << 0 << 7;
        QTest::newRow("an empty prefix takes the row it starts from") << u""_s << 3 << 3;
    }

    void searchFindsTheItemsStart()
    {
        QFETCH(QString, prefix);
        QFETCH(int, from);
        QFETCH(int, found);
        TextListModel items;
        // Windows-1250 in octal: \232 is "š", \212 "Š".
        fill(items, {"jabuka", "kru\232ka", "\212ljiva", "kajsija", "kru\232ka", "a\0b"s, "x\r\ny",
                     "c\rd"});
        QCOMPARE(items.findStartingWith(prefix, from), found);
        QCOMPARE(found, plainSearch(items, prefix, from));
    }

    // Random items and prefixes over a few bytes, the two ways, with the items
    // each a text of its own and as the pieces of one text.
    void searchAgreesWithAPlainOne()
    {
        QRandomGenerator random(7);
        const std::string alphabet = "aAbB\x8A\x9A\r\n\0 "s;
        TextListModel items;
        std::vector<std::string> rows;
        for (int i = 0; i < 300; ++i) {
            std::string row;
            for (auto length = random.bounded(6); length > 0; --length)
                row += alphabet[std::size_t(random.bounded(int(alphabet.size())))];
            rows.push_back(row);
        }
        fill(items, rows);
        // The same bytes as one text cut at CR LF, whose pieces make runs.
        std::string joined;
        for (const std::string& row : rows)
            joined += row + "\r\n";
        const runtime::TextArray pieces = runtime::split(runtime::Text(joined), runtime::crLf);
        TextListModel pieceItems;
        for (std::size_t i = 0; i < pieces.size(); ++i)
            pieceItems.append(pieces[i]);
        for (const TextListModel* list : {&items, &pieceItems}) {
            for (int i = 0; i < 2000; ++i) {
                const int row = random.bounded(list->rowCount());
                const QString prefix = list->wholeItem(row).left(random.bounded(4));
                const int from = random.bounded(list->rowCount());
                QCOMPARE(list->findStartingWith(prefix.toUpper(), from),
                         plainSearch(*list, prefix.toUpper(), from));
            }
        }
    }
};

QTEST_APPLESS_MAIN(TextListModelTest)
#include "TextListModelTest.moc"
