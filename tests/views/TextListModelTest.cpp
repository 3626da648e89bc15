#include "runtime/qt/list/TextListModel.h"

#include <QRandomGenerator>
#include <QTest>

#include <string>
#include <vector>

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

} // namespace

class TextListModelTest : public QObject
{
    Q_OBJECT

private slots:
    void searchFindsTheItemsStart_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("found");
        QTest::newRow("a letter") << u"k"_qs << 0 << 1;
        QTest::newRow("from a later row") << u"k"_qs << 2 << 3;
        QTest::newRow("comes round") << u"kr"_qs << 5 << 1;
        QTest::newRow("on the row it starts from") << u"kr"_qs << 4 << 4;
        QTest::newRow("a Windows-1250 letter in either case") << u"šlj"_qs << 0 << 2;
        QTest::newRow("case folded") << u"KRUŠ"_qs << 0 << 1;
        QTest::newRow("longer than every item") << u"kruškaaaaaaa"_qs << 0 << -1;
        QTest::newRow("no such item") << u"z"_qs << 0 << -1;
        QTest::newRow("a character no byte shows") << u"\U0001F600"_qs << 0 << -1;
        QTest::newRow("a symbol a byte shows") << u"a\u2400"_qs << 0 << 5;
        QTest::newRow("a CR LF inside an item shows as a line break") << u"x\ny"_qs << 0 << 6;
        QTest::newRow("a lone CR is its symbol") << u"c\u240D"_qs << 0 << 7;
        QTest::newRow("an empty prefix takes the row it starts from") << u""_qs << 3 << 3;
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

    // Random items and prefixes over a few bytes, the two ways.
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
        for (int i = 0; i < 2000; ++i) {
            const int row = random.bounded(items.rowCount());
            const QString prefix = items.wholeItem(row).left(random.bounded(4));
            const int from = random.bounded(items.rowCount());
            QCOMPARE(items.findStartingWith(prefix.toUpper(), from),
                     plainSearch(items, prefix.toUpper(), from));
        }
    }
};

QTEST_APPLESS_MAIN(TextListModelTest)
#include "TextListModelTest.moc"
