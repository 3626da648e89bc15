// Long paragraphs wrap where one layout of the whole paragraph wraps them,
// as Qt's text box lays out a paragraph, however far down they are laid out
// and after edits that keep the lines found before.
#include "QtRunning.h"
#include "WrapFixtures.h"
#include "text/layout/LineFilling.h"

#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

using runtime::qt::LayoutCache;
using runtime::qt::LineFilling;
using runtime::qt::TextDocument;
using runtime::qt::TextPosition;
using runtime::qt::VisualLine;

using namespace wrap_fixtures;

namespace {

// Laid out window by window, from Qt 6.5 on, a line may start a character
// or two from Qt's within a line's width of one of the layout's item cuts
// (every 4096 characters, in text without tabs), where a word broken a
// character at a time crosses the cut (see docs/design.md): the lines are
// held to Qt's apart from there, and everywhere before 6.5.
std::vector<qsizetype> apartFromItemCuts(std::vector<qsizetype> starts, qreal width)
{
    if (!runtime::qt::qtRunsAtLeast(6, 5))
        return starts;
    const qsizetype margin = qsizetype(width) + 64;
    std::erase_if(starts, [margin](qsizetype start) {
        const qsizetype toCut = start % 4096;
        return start >= 4096 - margin && (toCut < margin || 4096 - toCut < margin);
    });
    return starts;
}

} // namespace

class LayoutCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void aLongParagraphWrapsAsOneLayout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("width");
        const QString longProse = prose(70'000);
        const QString word(30'000, u'x');
        const QString wordThenProse = QString(5000, u'\u0161') + u' ' + prose(20'000);
        // A tab starts the count to the next item cut afresh.
        QString withTabs = prose(30'000);
        for (qsizetype at = 3000; at < withTabs.size(); at += 5111)
            withTabs[at] = u'\t';
        for (const qreal width : {40.0, 90.5, 257.0, 700.0}) {
            QTest::addRow("prose at %g", width) << longProse << width;
            QTest::addRow("a word at %g", width) << word << width;
            QTest::addRow("a long word, then prose, at %g", width) << wordThenProse << width;
            QTest::addRow("prose with tabs at %g", width) << withTabs << width;
        }
        // Scripts other than the Latin one, and what Qt shapes apart from it.
        QString scripts;
        for (int i = 0; scripts.size() < 30'000; ++i)
            scripts += QStringList{u"\u041F\u0440\u0438\u0447\u0430"_s, u"\u03B1\u03B2\u03B3"_s,
                                   u"\u6F22\u5B57\u304B\u306A"_s, u"\U0001F600"_s,
                                   u"\u0161\u0111\u0107"_s}[i % 5] +
                       (i % 3 == 0 ? u" "_s : QString());
        QTest::addRow("other scripts at 90.5") << scripts << 90.5;
        QTest::addRow("other scripts at 257") << scripts << 257.0;
    }

    void aLongParagraphWrapsAsOneLayout()
    {
        QFETCH(QString, text);
        QFETCH(qreal, width);
        const std::vector<qsizetype> expected = oneLayoutsStarts(text, width);
        // By the running Qt's rule, and with every line laid out.
        for (const LineFilling::Rule rule :
             {LineFilling::ruleOfThisQt(), LineFilling::Rule::notRead}) {
            {
                Paragraph paragraph(text, width);
                paragraph.lines.setFillingRule(rule);
                QCOMPARE(startsGoingDown(paragraph.lines), expected);
            }
            // Straight to the end, as Ctrl+End goes, then up.
            Paragraph paragraph(text, width);
            paragraph.lines.setFillingRule(rule);
            QCOMPARE(startsGoingUpFromTheEnd(paragraph.lines), expected);
        }
    }

    // Where the text allows, the lines are found by filling them from the
    // words' advances rather than by laying the text out. They are still one
    // layout's: in fonts whose glyphs reach past their advances, with
    // ligatures, at widths that end lines anywhere, with runs of spaces wider
    // than a line and no-break spaces (where Qt's rules changed after 6.4),
    // long words measured in pieces and words across the layout's item cuts.
    void linesFilledFromAdvancesAreOneLayouts_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allFilled");
        QString words;
        QString longWords;
        QString wideSpaces;
        for (quint32 state = 7; words.size() < 16'000;) {
            state = state * 1103515245u + 12345u;
            const quint32 pick = state >> 16;
            const QString word =
                QStringList{u"re\u010d"_s, u"2026"_s,        u"\u0161uma"_s, u"Kra\u0107a"_s,
                            u"i"_s,        u"\u0111akovi"_s, u"WAVE"_s,      u"fijo"_s}[pick % 8];
            words += word + (pick % 5 == 0 ? u"  "_s : u" "_s);
            longWords += pick % 9 == 0 ? word.repeated(int(20 + pick % 60)) + u' ' : word + u' ';
            wideSpaces += word + QString(pick % 11 == 0 ? 90 : 1, u' ');
        }
        const QString letters = u"\u0161\u0111\u017e\u0107\u010dabcxyzfijlmwAVT"_s.repeated(700);
        // A long word is measured in pieces of 32 cut at the paragraph's
        // multiples of 32: kerned pairs and ligatures across each cut.
        QString acrossCuts;
        for (int i = 0; acrossCuts.size() < 16'000; ++i)
            acrossCuts += QStringList{u"fmnopqrstuvwxyzabcdeghijklmnopqA"_s,
                                      u"fmnopqrstuvwxyzabcdeghijklmnopqf"_s,
                                      u"Vmnopqrstuvwxyzabcdeghijklmnopqr"_s,
                                      u"emnopqrstuvwxyzabcdeghijklmnopqT"_s}[i % 4];
        // Minified data: few breaks, and words that seldom come again.
        QString data;
        for (quint32 state = 5; data.size() < 16'000;) {
            state = state * 1103515245u + 12345u;
            data += u"{\"id\":%1,\"name\":\"Fi%2\",\"tags\":[\"a\",\"b\"],\"ok\":true},"_s
                        .arg(state % 100000)
                        .arg(state % 977);
        }
        QString noBreakSpaces = prose(16'000);
        QString tabs = noBreakSpaces;
        for (qsizetype at = 500; at < noBreakSpaces.size(); at += 1300) {
            noBreakSpaces[at] = u'\u00a0';
            tabs[at + 650] = u'\t';
        }
        QFont serifItalic(u"DejaVu Serif"_s);
        serifItalic.setPixelSize(15);
        serifItalic.setItalic(true);
        QFont monoOblique(u"DejaVu Sans Mono"_s);
        monoOblique.setPointSizeF(11);
        monoOblique.setItalic(true);
        QFont sansBold(u"DejaVu Sans"_s);
        sansBold.setPixelSize(17);
        sansBold.setBold(true);
        const std::pair<const char*, QFont> fonts[] = {{"sans", testFont()},
                                                       {"serif italic", serifItalic},
                                                       {"mono oblique", monoOblique},
                                                       {"sans bold", sansBold}};
        for (const auto& [name, font] : fonts) {
            QTest::addRow("%s: words and numbers", name) << font << words << true;
            QTest::addRow("%s: prose", name) << font << prose(16'000) << true;
            QTest::addRow("%s: long words", name) << font << longWords.left(16'000) << true;
            QTest::addRow("%s: spaces wider than a line", name)
                << font << wideSpaces.left(16'000) << true;
            QTest::addRow("%s: one word", name) << font << letters << true;
            QTest::addRow("%s: pairs across a long word's pieces", name)
                << font << acrossCuts << true;
            QTest::addRow("%s: minified data", name) << font << data.left(16'000) << true;
            QTest::addRow("%s: no-break spaces now and then", name)
                << font << noBreakSpaces << true;
            // Lines around a tab are laid out, the others filled.
            QTest::addRow("%s: tabs now and then", name) << font << tabs << false;
        }
    }

    void linesFilledFromAdvancesAreOneLayouts()
    {
        QFETCH(QFont, font);
        QFETCH(QString, text);
        QFETCH(bool, allFilled);
        for (const qreal width : {23.3, 61.0, 97.75, 140.5, 233.0, 377.25}) {
            const std::vector<qsizetype> expected = oneLayoutsStarts(text, width, font);
            {
                // With no line filled, every one laid out window by window.
                Paragraph paragraph(text, width, font);
                paragraph.lines.setFillingRule(LineFilling::Rule::notRead);
                QCOMPARE(apartFromItemCuts(startsGoingDown(paragraph.lines), width),
                         apartFromItemCuts(expected, width));
            }
            Paragraph paragraph(text, width, font);
            QCOMPARE(startsGoingDown(paragraph.lines), expected);
            // Every chunk but the first was found by filling.
            if (allFilled && LineFilling::ruleOfThisQt() != LineFilling::Rule::notRead)
                QCOMPARE(paragraph.lines.exactWrap().filledChunks(),
                         paragraph.lines.chunkCount(0) - 1);
        }
    }

    // Lines filled wrongly (here as if they were 3 px wider) part from the
    // running Qt's layout. The first lines filled in a font and width are
    // laid out by Qt too and held to it: the parting is found there, before
    // any of them is shown, and from then on the font's lines are laid out,
    // so what is shown is Qt's own.
    void aFillingThatPartsFromQtsLayoutIsLeftOff()
    {
        const LineFilling::Rule running = LineFilling::ruleOfThisQt();
        if (running == LineFilling::Rule::notRead)
            QSKIP("this Qt's rule was not read: no line is filled");
        // A font of its own: the test leaves its filling disproved.
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(14);
        const QString text = prose(16'000);
        const qreal width = 61;
        QVERIFY(!runtime::qt::ExactWrap::fillingDisproved(font));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"part from Qt's layout of them at 61 px"_s));
        Paragraph paragraph(text, width, font);
        paragraph.lines.setFillingRule(running, std::int64_t{3} * 64);
        QCOMPARE(startsGoingDown(paragraph.lines), oneLayoutsStarts(text, width, font));
        QVERIFY(runtime::qt::ExactWrap::fillingDisproved(font));
        QCOMPARE(paragraph.lines.exactWrap().filledChunks(), 0);
        // Filled rightly, a font not disproved fills its lines, as Qt's.
        font.setPixelSize(15);
        Paragraph own(text, width, font);
        QCOMPARE(startsGoingDown(own.lines), oneLayoutsStarts(text, width, font));
        QCOMPARE(own.lines.exactWrap().filledChunks(), own.lines.chunkCount(0) - 1);
    }

    // Past what is wrapped as one layout (1 Mi characters), the paragraph is
    // cut into chunks at spaces found from the chunks' numbers: its lines
    // still start where each chunk's lines start, in order, cover the text,
    // and none is wider than the width; going up from the end finds the same
    // lines.
    void aParagraphTooLongToWrapAsOneKeepsItsLines()
    {
        const qreal width = 257;
        const QString text = prose((qsizetype(1) << 20) + 7000);
        Paragraph paragraph(text, width);
        LayoutCache& lines = paragraph.lines;
        const std::vector<qsizetype> starts = startsGoingDown(lines);
        QCOMPARE(starts.front(), 0);
        for (std::size_t i = 1; i < starts.size(); ++i)
            QVERIFY2(starts[i - 1] < starts[i], qPrintable(QString::number(starts[i])));
        QVERIFY(starts.back() < text.size());
        qsizetype chunkStarts = 0;
        for (qsizetype chunk = 0; chunk < lines.chunkCount(0); ++chunk) {
            const QTextLayout& layout = lines.layout(0, chunk);
            const qsizetype start = lines.chunkStart(0, chunk);
            QCOMPARE(layout.text(), text.mid(start, lines.chunkStart(0, chunk + 1) - start));
            chunkStarts += std::binary_search(starts.begin(), starts.end(), start) ? 1 : 0;
            for (int i = 0; i < layout.lineCount(); ++i)
                QVERIFY2(layout.lineAt(i).naturalTextWidth() <= width,
                         qPrintable(u"chunk %1, line %2"_s.arg(chunk).arg(i)));
        }
        QCOMPARE(chunkStarts, lines.chunkCount(0));
        QCOMPARE(lines.chunkStart(0, lines.chunkCount(0)), text.size());
        Paragraph fromTheEnd(text, width);
        QCOMPARE(startsGoingUpFromTheEnd(fromTheEnd.lines), starts);
    }

    void afterAnEditTheLinesAreThoseOfTheNewText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("column");
        QTest::addColumn<qsizetype>("removed");
        QTest::addColumn<QString>("inserted");
        const QString text = prose(40'000);
        QTest::newRow("a letter typed") << text << qsizetype(20'000) << qsizetype(0) << u"a"_s;
        QTest::newRow("a space typed into a word")
            << text << qsizetype(20'003) << qsizetype(0) << u" "_s;
        QTest::newRow("a word deleted") << text << qsizetype(20'000) << qsizetype(6) << QString();
        QTest::newRow("a word longer than a line pasted")
            << text << qsizetype(9000) << qsizetype(0) << QString(300, u'w');
        QTest::newRow("thousands of characters deleted")
            << text << qsizetype(3000) << qsizetype(9000) << QString();
        QTest::newRow("at the start") << text << qsizetype(0) << qsizetype(0) << u"Sad "_s;
        QTest::newRow("at the end") << text << text.size() << qsizetype(0) << u" kraj"_s;
        QTest::newRow("the paragraph broken in two")
            << text << qsizetype(30'000) << qsizetype(0) << u"\n"_s;
        // Every line the same: the lines after the edit never start where
        // those of before did, and are laid out again.
        QTest::newRow("a letter typed into lines all alike")
            << QString(u"re\u010d "_s).repeated(8000) << qsizetype(100) << qsizetype(0) << u"e"_s;
    }

    void afterAnEditTheLinesAreThoseOfTheNewText()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, column);
        QFETCH(qsizetype, removed);
        QFETCH(QString, inserted);
        for (const qreal width : {90.5, 257.0}) {
            Paragraph paragraph(text, width);
            // Found to the end before the edit, so that the edit keeps them.
            startsGoingDown(paragraph.lines);
            paragraph.replace(column, removed, inserted);
            const QString edited = paragraph.document.paragraphText(0);
            QCOMPARE(startsGoingDown(paragraph.lines), oneLayoutsStarts(edited, width));
        }
    }

    void aLinesNumberFindsItAgain()
    {
        Paragraph paragraph(prose(40'000), 257);
        const std::vector<qsizetype> starts = oneLayoutsStarts(prose(40'000), 257);
        for (const qsizetype number : {qsizetype(0), qsizetype(1), qsizetype(100), qsizetype(777),
                                       qsizetype(starts.size()) - 1}) {
            const VisualLine line = paragraph.lines.numbered(0, number);
            QCOMPARE(paragraph.lines.start(line).column, starts[std::size_t(number)]);
            QCOMPARE(paragraph.lines.numberInParagraph(line), number);
        }
        // Past the last line: the last.
        const VisualLine past = paragraph.lines.numbered(0, qsizetype(starts.size()) + 5);
        QCOMPARE(paragraph.lines.numberInParagraph(past), qsizetype(starts.size()) - 1);
    }
};

QTEST_MAIN(LayoutCacheTest)
#include "LayoutCacheTest.moc"
