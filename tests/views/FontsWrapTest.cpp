// Long paragraphs wrap where one layout of the whole paragraph wraps them in
// the fonts of Debian's common font packages, with lines filled from the
// words' advances by the running Qt's rule and with every line laid out.
// The fonts are unpacked into a folder of the build's own and seen through a
// fontconfig file of its own (FONTCONFIG_FILE), so nothing is installed.
#include "WrapFixtures.h"
#include "text/layout/LineFilling.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using runtime::qt::LineFilling;
using namespace wrap_fixtures;

namespace {

// Spans a dozen of the layout's item cuts (one every 4096 characters), yet stays far below the 1
// Mi characters past which a paragraph is no longer wrapped as one layout.
constexpr qsizetype textLength = 50'000;

// Numbers from a generator with a fixed seed, so each run wraps the same text. The unsigned
// arithmetic wraps at 2^32.
QString digits()
{
    QString text;
    for (quint32 state = 3; text.size() < textLength;) {
        state = state * 1103515245u + 12345u;
        // The remainder by 100000 keeps the last digit, so a comma follows just the numbers that
        // end in 0 or 5: the first state is 3310558080, which gives "58080, ".
        text += QString::number(state % 100'000) + (state % 5 == 0 ? u", "_s : u" "_s);
    }
    return text.left(textLength);
}

QString oneWord()
{
    // The 23 characters repeated 4000 times make 92000, enough to cut from. With no space among
    // them, lines have to break inside the word.
    return u"\u0161\u0111\u017e\u0107\u010dabcxyzfijlmwAVTffo"_s.repeated(4000).left(textLength);
}

QString data()
{
    QString text;
    for (quint32 state = 5; text.size() < textLength;) {
        // The first state is 1222621274, so the first record has id 21274 and name Fi543.
        state = state * 1103515245u + 12345u;
        text += u"{\"id\":%1,\"name\":\"Fi%2\",\"tags\":[\"a\",\"b\"],\"ok\":true},"_s
                    .arg(state % 100000)
                    .arg(state % 977);
    }
    return text.left(textLength);
}

// Prose with a character put in now and then at a place of its own.
QString proseWith(QChar c, qsizetype every)
{
    QString text = prose(textLength);
    // Overwrites characters rather than inserting them, so the length stays as it was. With
    // `every` 1300 the places are 650, 1950, 3250 and so on.
    for (qsizetype at = every / 2; at < text.size(); at += every)
        text[at] = c;
    return text;
}

} // namespace

class FontsWrapTest : public QObject
{
    Q_OBJECT

private slots:
    void linesAreOneLayoutsInCommonFonts_data()
    {
        QTest::addColumn<QString>("family");
        for (const QString& family : {u"Liberation Sans"_s, u"Liberation Serif"_s, u"FreeSans"_s,
                                      u"FreeSerif"_s, u"URW Gothic"_s, u"Nimbus Roman"_s, u"C059"_s,
                                      u"P052"_s, u"Noto Sans CJK SC"_s, u"Droid Sans Fallback"_s})
            QTest::newRow(qPrintable(family)) << family;
    }

    void linesAreOneLayoutsInCommonFonts()
    {
        QFETCH(QString, family);
        // A missing font fails the row instead of skipping it, as Qt would otherwise put another
        // font in its place.
        if (!QFontDatabase::families().contains(family))
            QFAIL(qPrintable(u"the font %1 is not there: is FONTCONFIG_FILE set?"_s.arg(family)));
        const std::pair<const char*, QString> texts[] = {
            {"prose", prose(textLength)},     {"digits", digits()},
            {"one word", oneWord()},          {"data", data()},
            {"tabs", proseWith(u'\t', 1300)}, {"soft hyphens", proseWith(QChar::SoftHyphen, 97)},
        };
        QStringList parted;
        for (const qreal points : {8.0, 12.0, 16.0}) {
            QFont font(family);
            font.setPointSizeF(points);
            // Checks the family the font resolved to at this size, not just the one asked for.
            QCOMPARE(QFontInfo(font).family(), family);
            for (const qreal width : {61.0, 377.25}) {
                for (const auto& [name, text] : texts) {
                    const std::vector<qsizetype> expected = oneLayoutsStarts(text, width, font);
                    for (const LineFilling::Rule rule :
                         {LineFilling::ruleOfThisQt(), LineFilling::Rule::notRead}) {
                        // A new document and cache for each rule, so that no line found under one
                        // is reused under the other.
                        TextDocument document;
                        document.replace({}, {}, text);
                        LayoutCache lines(document);
                        lines.setFont(font);
                        lines.setWidth(width);
                        lines.setFillingRule(rule);
                        const std::vector<qsizetype> found = startsGoingDown(lines);
                        if (found == expected)
                            continue;
                        std::size_t line = 0;
                        while (line < found.size() && line < expected.size() &&
                               found[line] == expected[line])
                            ++line;
                        parted << u"%1 pt, %2 px, %3, %4: line %5 starts at %6, not %7"_s
                                      .arg(points)
                                      .arg(width)
                                      .arg(QLatin1StringView(name))
                                      .arg(rule == LineFilling::Rule::notRead ? u"laid out"_s
                                                                              : u"filled"_s)
                                      .arg(line)
                                      .arg(line < found.size() ? found[line] : -1)
                                      .arg(line < expected.size() ? expected[line] : -1);
                    }
                }
            }
        }
        // Fails only after all sizes, widths, texts and rules have been tried, so one run lists
        // every combination that parted.
        if (!parted.isEmpty())
            QFAIL(qPrintable(parted.join(u"\n"_s)));
    }
};

QTEST_MAIN(FontsWrapTest)
#include "FontsWrapTest.moc"
