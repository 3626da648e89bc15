#include "list/RowDelegate.h"

#include <QImage>
#include <QPainter>
#include <QStringListModel>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

using runtime::qt::RowDelegate;

namespace {

// A row `width` pixels wide drawn by `delegate` as the list draws its rows.
QImage drawn(const QStyledItemDelegate& delegate, const QString& text, int width,
             Qt::TextElideMode elide, bool wraps, bool selected)
{
    QWidget list;
    list.resize(width, 30);
    QStringListModel model({text});
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = elide;
    if (wraps)
        option.features |= QStyleOptionViewItem::WrapText;
    option.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    option.widget = &list;
    option.rect = QRect(0, 0, width, delegate.sizeHint(option, model.index(0)).height());
    if (selected)
        option.state |= QStyle::State_Selected;
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0));
    return image;
}

} // namespace

class RowDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    // Handing the style only the start of a long row must change no pixel of
    // it, and a long row must be cut to what its width can show.
    void drawsALongRowAsQtsDelegateDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<qsizetype>("mostHanded");
        QTest::addColumn<Qt::TextElideMode>("elide");
        QTest::addColumn<bool>("wraps");
        const QString prose = u"jabuka kruška šljiva "_s.repeated(300);
        QTest::newRow("a short row")
            << u"kruška"_s << 257 << qsizetype(6) << Qt::ElideRight << false;
        QTest::newRow("prose") << prose << 257 << qsizetype(256) << Qt::ElideRight << false;
        QTest::newRow("prose, wide") << prose << 2000 << qsizetype(1024) << Qt::ElideRight << false;
        QTest::newRow("one long word")
            << QString(5000, u'x') << 257 << qsizetype(256) << Qt::ElideRight << false;
        QTest::newRow("a little longer than first measured, wide enough for all")
            << prose.left(200) << 2000 << qsizetype(200) << Qt::ElideRight << false;
        // Soft hyphens take no room: the cut must not fall before the row is full.
        QTest::newRow("no room taken at first") << QString(600, QChar(0x00AD)) + prose << 257
                                                << qsizetype(1024) << Qt::ElideRight << false;
        // Elided elsewhere, or wrapped, more than a row's start shows: it is handed over whole.
        QTest::newRow("elided in the middle")
            << prose << 257 << prose.size() << Qt::ElideMiddle << false;
        QTest::newRow("wrapped") << prose << 257 << prose.size() << Qt::ElideRight << true;
        QTest::newRow("symbols") << u"␀␍␊a"_s.repeated(1000) << 257 << qsizetype(256)
                                 << Qt::ElideRight << false;
    }

    void drawsALongRowAsQtsDelegateDoes()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(qsizetype, mostHanded);
        QFETCH(Qt::TextElideMode, elide);
        QFETCH(bool, wraps);
        const QStyledItemDelegate qts;
        const RowDelegate ours;
        for (const bool selected : {false, true})
            QCOMPARE(drawn(ours, text, width, elide, wraps, selected),
                     drawn(qts, text, width, elide, wraps, selected));
        QWidget list;
        const QString handed = RowDelegate::shownPart(text, list.fontMetrics(), width);
        QVERIFY(text.startsWith(handed));
        QVERIFY2(handed.size() <= mostHanded, qPrintable(QString::number(handed.size())));
    }
};

QTEST_MAIN(RowDelegateTest)
#include "RowDelegateTest.moc"
