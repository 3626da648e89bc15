#include "text/LinesInSight.h"

#include <QFontDatabase>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

using runtime::qt::LayoutCache;
using runtime::qt::LineInSight;
using runtime::qt::LinesInSight;
using runtime::qt::TextDocument;
using runtime::qt::VisualLine;

namespace {

// `count` one-line paragraphs laid out in a viewport `height` high.
struct Layout
{
    Layout(int count, qreal height)
        : lines(document)
        , shown(lines)
    {
        QStringList paragraphs;
        for (int i = 0; i < count; ++i)
            paragraphs << u"line %1"_s.arg(i);
        document.replace({}, {}, paragraphs.join(u'\n'));
        lines.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        lines.setWidth(400);
        shown.setHeight(height);
        shown.invalidate();
    }

    qreal lineHeight() { return lines.height({}); }

    TextDocument document;
    LayoutCache lines;
    LinesInSight shown;
};

VisualLine paragraph(qsizetype index)
{
    return {index, 0, 0};
}

} // namespace

class LinesInSightTest : public QObject
{
    Q_OBJECT

private slots:
    void aShortTextStaysAtTheTopBelowTheMargin()
    {
        Layout layout(3, 500);
        layout.shown.setTop(paragraph(2));
        QCOMPARE(layout.shown.top(), paragraph(0));
        const auto& lines = layout.shown.lines();
        QCOMPARE(lines.size(), 3u);
        QCOMPARE(lines.front().y, LinesInSight::margin);
        QCOMPARE(lines[1].y, lines[0].bottom());
        QCOMPARE(layout.shown.wholeLineCount(), 3);
    }

    void theLastTopShowsTheEndWithRoomForBothMargins()
    {
        Layout layout(100, 200);
        layout.shown.setTop(paragraph(99));
        const VisualLine top = layout.shown.top();
        QVERIFY(top < paragraph(99));
        const LineInSight& last = layout.shown.lines().back();
        QCOMPARE(last.line, paragraph(99));
        // Room is kept for both margins, as when the whole text fits.
        QVERIFY(last.bottom() + 2 * LinesInSight::margin <= 200);
        // One line further up and the end would no longer fit so.
        QVERIFY(last.bottom() + layout.lineHeight() + 2 * LinesInSight::margin > 200);
        QCOMPARE(layout.shown.lastTop(), top);
    }

    void aLineBroughtIntoSightFromAboveIsTheLastWholeOne()
    {
        Layout layout(100, 200);
        layout.shown.setTop(layout.shown.topShowingLast(paragraph(50)));
        QCOMPARE(layout.shown.lastWholeLine().line, paragraph(50));
        QVERIFY(layout.shown.lastWholeLine().bottom() + LinesInSight::margin <= 200);
        // Off the first line, no margin lies above the top line.
        QCOMPARE(layout.shown.lines().front().y, 0.0);
    }

    // Without the box: Page Down puts the first line not wholly in sight at
    // the top and the caret on the first line at or below the height it had;
    // Page Up turns back to where it was.
    void pagesTurnByTheLinesInSightAndKeepTheCaretsHeight()
    {
        Layout layout(100, 200);
        const std::vector<LineInSight> before = layout.shown.lines();
        const qreal caretY = before[3].y;
        const auto cut = std::find_if(before.begin(), before.end(),
                                      [](const LineInSight& s) { return s.bottom() > 200; });
        const qsizetype page =
            cut != before.end() ? cut->line.paragraph : before.back().line.paragraph + 1;
        // The margin above the first line has scrolled away, so the first
        // line at or below the caret's height is the fifth.
        QCOMPARE(layout.shown.pageDown(paragraph(3), caretY), paragraph(page + 4));
        QCOMPARE(layout.shown.top(), paragraph(page));
        QCOMPARE(layout.shown.pageUp(paragraph(page + 4), caretY), paragraph(3));
        QCOMPARE(layout.shown.top(), paragraph(0));
        // At the text's start Page Up takes the caret to the first line.
        QCOMPARE(layout.shown.pageUp(paragraph(3), caretY), paragraph(0));
    }

    void hitTestingAndFindingAskTheShownLines()
    {
        Layout layout(100, 200);
        layout.shown.setTop(paragraph(10));
        const qreal height = layout.lineHeight();
        QCOMPARE(layout.shown.at(height * 1.5).line, paragraph(11));
        QCOMPARE(layout.shown.at(10000).line, layout.shown.lines().back().line);
        QVERIFY(layout.shown.find(paragraph(12)) != nullptr);
        QCOMPARE(layout.shown.find(paragraph(9)), nullptr);
        QCOMPARE(layout.shown.find(paragraph(90)), nullptr);
    }

    void anEditThatShortensTheTextKeepsTheTopInIt()
    {
        Layout layout(100, 200);
        layout.shown.setTop(paragraph(80));
        layout.document.replace(layout.document.positionAt(20), layout.document.end(), {});
        layout.lines.clear();
        layout.shown.invalidate();
        QVERIFY(layout.shown.top().paragraph < layout.document.paragraphCount());
    }
};

QTEST_MAIN(LinesInSightTest)
#include "LinesInSightTest.moc"
