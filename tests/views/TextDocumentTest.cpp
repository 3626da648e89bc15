#include "runtime/qt/text/TextDocument.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

using runtime::qt::TextDocument;
using runtime::qt::TextPosition;
using namespace std::string_literals;

namespace {

// Reads from the default position, the start of the first paragraph, to end(), with a single '\n'
// between paragraphs whatever break was loaded or inserted.
QString wholeText(const TextDocument& document)
{
    return document.text({}, document.end());
}

// Takes a std::string rather than a C string so that NUL bytes reach the document too.
TextDocument documentOf(const std::string& bytes)
{
    TextDocument document;
    document.setText(runtime::Text(bytes));
    return document;
}

} // namespace

class TextDocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void replaceEditsParagraphs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("expected");
        // Where the position returned by replace must lie, as an offset into the edited text: just
        // after what was inserted.
        QTest::addColumn<int>("endOffset");

        QTest::newRow("typing into nothing") << QByteArray() << 0 << 0 << u"a"_s << u"a"_s << 1;
        QTest::newRow("insert inside a paragraph")
            << QByteArray("ab\r\ncd") << 1 << 1 << u"X"_s << u"aXb\ncd"_s << 2;
        // The loaded CR LF takes one offset, so 4 lies between c (3) and d (4). The new break ends
        // at 5.
        QTest::newRow("line break splits")
            << QByteArray("ab\r\ncd") << 4 << 4 << u"\n"_s << u"ab\nc\nd"_s << 5;
        // The CR LF in the inserted text shrinks to one character: x at 0 is followed by seven
        // characters, not eight, so the end is 8.
        QTest::newRow("CR LF, CR and U+2029 all break")
            << QByteArray("x") << 1 << 1 << u"1\r\n2\r3\u20294"_s << u"x1\n2\n3\n4"_s << 8;
        // Offsets 1 to 7 cover "b", a break, "cd", a break and "e", so what is left of the first
        // and last paragraphs, "a" and "f", becomes one paragraph.
        QTest::newRow("removal joins paragraphs")
            << QByteArray("ab\r\ncd\r\nef") << 1 << 7 << QString() << u"af"_s << 1;
        QTest::newRow("removing the break")
            << QByteArray("ab\r\ncd") << 2 << 3 << QString() << u"abcd"_s << 2;
        QTest::newRow("replace across paragraphs")
            << QByteArray("ab\r\ncd") << 1 << 4 << u"1\n2"_s << u"a1\n2d"_s << 4;
        QTest::newRow("everything by nothing")
            << QByteArray("ab\r\n\r\ncd") << 0 << 6 << QString() << QString() << 0;
        // A lone CR or LF in loaded bytes does not break a paragraph, unlike one in inserted text;
        // it reads back as its symbol, as NUL does. The explicit length 7 is needed because the
        // array would otherwise end at the NUL.
        QTest::newRow("symbols stay what they show")
            << QByteArray("a\0b\rc\nd", 7) << 7 << 7 << u"!"_s << u"a\u2400b\u240Dc\u240Ad!"_s << 8;
    }

    void replaceEditsParagraphs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, inserted);
        QFETCH(QString, expected);
        QFETCH(int, endOffset);
        TextDocument document = documentOf(bytes.toStdString());

        // Both positions are worked out before the edit and so refer to the old text, while the
        // returned one refers to the new text.
        const TextPosition end =
            document.replace(document.positionAt(from), document.positionAt(to), inserted);

        QCOMPARE(wholeText(document), expected);
        QCOMPARE(document.characterCount(), expected.size());
        QCOMPARE(document.offsetOf(end), endOffset);
    }

    // Before any edit the paragraphs are read from the text's CR LF pieces:
    // every offset must land where a plain walk of the text puts it, across
    // the blocks the paragraphs are kept in, with empty paragraphs and one
    // after a last CR LF.
    void offsetsFollowTheTextBeforeAnyEdit()
    {
        std::string bytes;
        QRandomGenerator random(4096);
        // Every seventh line is empty for certain, the others have 0 to 11 letters. Each ends in
        // CR LF, so the 9000 lines give 9001 paragraphs, the last one empty.
        for (int i = 0; i < 9000; ++i)
            bytes += std::string(std::size_t(random.bounded(i % 7 == 0 ? 0 : 12)), 'a') + "\r\n";
        const TextDocument document = documentOf(bytes);
        const QString expected = wholeText(document);
        QCOMPARE(document.paragraphCount(), 9001);
        QCOMPARE(document.characterCount(), expected.size());

        TextPosition position;
        // The position is stepped along with the offset and checked before each step. The bound is
        // inclusive so that the end of the text is checked as well, where there is no character
        // left to read.
        for (qint64 offset = 0; offset <= expected.size(); ++offset) {
            if (document.positionAt(offset) != position || document.offsetOf(position) != offset)
                QFAIL(qPrintable(u"offset %1 is not paragraph %2, column %3"_s.arg(offset)
                                     .arg(position.paragraph)
                                     .arg(position.column)));
            // The offset before a break still belongs to the paragraph it ends: in "ab\ncd",
            // offset 2 is paragraph 0, column 2, and offset 3 is paragraph 1, column 0.
            if (offset < expected.size() && expected[offset] == u'\n')
                position = {position.paragraph + 1, 0};
            else
                ++position.column;
        }
    }

    // Many edits at random places, also where the paragraph index splits into
    // blocks, must leave what the same edits leave in a plain string.
    void randomEditsMatchAPlainString()
    {
        std::string bytes;
        for (int i = 0; i < 10000; ++i)
            bytes += "line " + std::to_string(i) + "\r\n";
        TextDocument document = documentOf(bytes);
        QString expected = wholeText(document);
        QRandomGenerator random(20261222);
        const QStringList insertions{u""_s, u"x"_s, u"\n"_s, u"a\nb"_s, u"\n\n\n"_s, u"čć"_s};

        for (int edit = 0; edit < 400; ++edit) {
            // The +1 lets an edit start at the very end of the text. The length is then cut to
            // what remains, so from + length never passes the end.
            const auto from = random.bounded(qint64(expected.size() + 1));
            const auto length =
                std::min<qint64>(random.bounded(qint64(40000)), expected.size() - from);
            const QString& inserted = insertions[random.bounded(int(insertions.size()))];
            document.replace(document.positionAt(from), document.positionAt(from + length),
                             inserted);
            expected.replace(from, length, inserted);
        }

        QCOMPARE(document.characterCount(), expected.size());
        QCOMPARE(wholeText(document), expected);
        // Offsets and positions must still convert both ways after the edits, at both ends and at
        // two places between them.
        for (qint64 offset :
             {qint64(0), expected.size() / 3, expected.size() / 2, expected.size()}) {
            const TextPosition position = document.positionAt(offset);
            QCOMPARE(document.offsetOf(position), offset);
        }
        QCOMPARE(document.paragraphCount(), expected.count(u'\n') + 1);
    }

    // A run of one kind of character found over the text's bytes and over
    // typed pieces alike ends where a look at each character ends it, from
    // any column and across the pieces an edit leaves, with runs longer than
    // the steps the bytes are looked at in.
    void runsEndWhereEachCharacterSaysSo()
    {
        const std::string word(200, 'w');
        TextDocument document = documentOf(word + "  \xa0" + word + ".,;" + "\x9a\xe8 x\ty\r\nz");
        // These edits mix typed pieces with loaded bytes inside one paragraph. The second word
        // starts at 203, moves to 204 with the eleven characters put in place of ten, and to 205
        // with the space at 10. With 300 letters put inside it, it is one run of 500 letters, from
        // 205 to 705, across three pieces.
        document.replace({0, 150}, {0, 160}, u"TYPED typed"_s);
        document.replace({0, 300}, {0, 300}, QString(300, u'š'));
        document.replace({0, 10}, {0, 10}, u" "_s);
        const auto isSpace = [](QChar c) { return c.isSpace(); };
        const auto isLetter = [](QChar c) { return c.isLetter(); };
        const runtime::qt::CharacterKind spaces(isSpace);
        const runtime::qt::CharacterKind letters(isLetter);
        // The unary plus turns each lambda into a plain function pointer. Two lambdas never share
        // a type, and the braced list needs pairs of one type.
        for (const auto& [kind, in] : {std::pair{&spaces, +isSpace}, {&letters, +isLetter}}) {
            const QString paragraph = document.paragraphText(0);
            // Goes up to the column after the last character, where a run forwards is empty. Where
            // the character at the column is not of the kind, the end is likewise the column
            // itself.
            for (qsizetype column = 0; column <= paragraph.size(); ++column) {
                qsizetype end = column;
                while (end < paragraph.size() && in(paragraph[end]))
                    ++end;
                qsizetype start = column;
                // Backwards, the character before the column decides, so a column just after a run
                // still finds that run's start.
                while (start > 0 && in(paragraph[start - 1]))
                    --start;
                QCOMPARE(document.endOfRun(0, column, *kind), end);
                QCOMPARE(document.startOfRun(0, column, *kind), start);
            }
        }
    }

    // A long paste is kept as the string it came in, its lines pieces of it,
    // and looked at many characters at a time: its paragraphs are where its
    // breaks are, and the runs of the kinds the moves by words go over end
    // where a look at each character ends them, across the blocks the typed
    // text is noted in, with white space and punctuation at their edges and
    // characters that are looked at one at a time between.
    void longPastesKeepTheirLinesAndRuns()
    {
        using runtime::qt::CharacterKind;
        // Runs of letters as long as blocks and as short as a letter, each
        // ended by a character of another kind or by a line's end, in every
        // way a paste may end one.
        const QString ends[] = {u" "_s,      u"\r\n"_s,   u"."_s,      u"\n"_s,
                                u"\u00a0"_s, u"\r"_s,     u"\u2000"_s, u"\u2028"_s,
                                u"\u3000"_s, u"\u2029"_s, u"\u1680"_s, u"\t"_s,
                                u"-"_s,      u"\u00e9"_s, u"\u2070"_s, u"\U0001F600"_s};
        const int lengths[] = {8191, 4096, 8193, 4095, 1, 4097, 7, 300, 8192};
        QString pasted;
        QString expected = u"ab"_s;
        for (std::size_t piece = 0; piece < 64; ++piece) {
            const QString run(lengths[piece % std::size(lengths)],
                              piece % 2 == 0 ? u'w' : u'\u0161');
            const QString& end = ends[piece % std::size(ends)];
            pasted += run + end;
            expected += run + (end.front() == u'\r' || end.front() == u'\n' ||
                                       end.front() == QChar::LineSeparator ||
                                       end.front() == QChar::ParagraphSeparator
                                   ? u"\n"_s
                                   : end);
        }
        expected += u"cd"_s;

        TextDocument document = documentOf("abcd");
        document.replaceKeeping({0, 2}, {0, 2}, pasted, TextDocument::EditKind::paste);
        QCOMPARE(wholeText(document), expected);
        QCOMPARE(document.paragraphCount(), expected.count(u'\n') + 1);

        for (const CharacterKind* kind : {&CharacterKind::wordCharacters(),
                                          &CharacterKind::separators(), &CharacterKind::spaces()}) {
            for (qsizetype p = 0; p < document.paragraphCount(); ++p) {
                const QString paragraph = document.paragraphText(p);
                // Each column's run end and start, found a character at a time.
                std::vector<qsizetype> runEnds(std::size_t(paragraph.size()) + 1);
                runEnds.back() = paragraph.size();
                for (qsizetype column = paragraph.size() - 1; column >= 0; --column)
                    runEnds[std::size_t(column)] = kind->contains(paragraph[column])
                                                       ? runEnds[std::size_t(column) + 1]
                                                       : column;
                qsizetype start = 0;
                qsizetype lastOther = -100;
                for (qsizetype column = 0; column <= paragraph.size(); ++column) {
                    if (column > 0 && !kind->contains(paragraph[column - 1])) {
                        start = column;
                        lastOther = column - 1;
                    }
                    // Near another kind's character, and now and then.
                    const bool near =
                        column - lastOther <= 3 || runEnds[std::size_t(column)] - column <= 3;
                    if (!near && column % 61 != 0)
                        continue;
                    if (document.endOfRun(p, column, *kind) != runEnds[std::size_t(column)] ||
                        document.startOfRun(p, column, *kind) != start)
                        QFAIL(qPrintable(u"paragraph %1, column %2"_s.arg(p).arg(column)));
                }
            }
        }
    }

    // Edits that take out and put back whole blocks of paragraphs, the whole
    // text among them: undoing them one by one must bring back each text of
    // before, and redoing them each text of after.
    void undoAndRedoBringBackEveryText()
    {
        std::string bytes;
        for (int i = 0; i < 20000; ++i)
            bytes += "red " + std::to_string(i % 97) + "\r\n";
        TextDocument document = documentOf(bytes);
        // Holds the text before the first edit and after each one, 61 in the end, so that undo and
        // redo can be checked by walking it in either direction.
        std::vector<QString> texts{wholeText(document)};
        QRandomGenerator random(2212);
        // No empty string here: every edit inserts something, and the loops below count on one
        // undo step for each edit.
        const QStringList insertions{u"x"_s, u"\n"_s, u"a\nb\nc"_s, u"\n\n\n"_s};
        for (int edit = 0; edit < 60; ++edit) {
            QString expected = texts.back();
            // Edits 7, 22, 37 and 52 replace the whole text.
            const bool all = edit % 15 == 7;
            const auto from = all ? 0 : random.bounded(qint64(expected.size() + 1));
            const auto length =
                all ? expected.size()
                    : std::min<qint64>(random.bounded(qint64(90000)), expected.size() - from);
            const QString& inserted = insertions[random.bounded(int(insertions.size()))];
            document.replace(document.positionAt(from), document.positionAt(from + length),
                             inserted);
            expected.replace(from, length, inserted);
            QCOMPARE(wholeText(document), expected);
            texts.push_back(expected);
        }
        // Starts one before the last text, which is the one the document holds now. The 60th undo
        // reaches the loaded text, after which nothing may be left to undo.
        for (auto text = texts.rbegin() + 1; text != texts.rend(); ++text) {
            QVERIFY(document.undo());
            QCOMPARE(wholeText(document), *text);
            QCOMPARE(document.characterCount(), text->size());
        }
        QVERIFY(!document.canUndo());
        for (auto text = texts.begin() + 1; text != texts.end(); ++text) {
            QVERIFY(document.redo());
            QCOMPARE(wholeText(document), *text);
        }
        QCOMPARE(document.paragraphCount(), texts.back().count(u'\n') + 1);
    }

    // A snapshot keeps the text it was taken of through any later edit, undo
    // or new text: the snapshots of a run of random edits, read at the end,
    // each hold what a plain string held when it was taken.
    void snapshotsKeepTheirText()
    {
        std::string bytes;
        for (int i = 0; i < 10000; ++i)
            bytes += "line " + std::to_string(i) + "\r\n";
        TextDocument document = documentOf(bytes);
        QString expected = wholeText(document);
        QRandomGenerator random(1222);
        const QStringList insertions{u""_s, u"x"_s, u"\n"_s, u"a\nb"_s, u"čć\n\n"_s};
        // Pairs each snapshot with the string it must still equal. The shared pointers keep the
        // snapshots alive until the end, past the setText below.
        std::vector<std::pair<std::shared_ptr<const TextDocument>, QString>> taken;
        for (int edit = 0; edit < 300; ++edit) {
            if (edit % 10 == 0)
                taken.emplace_back(document.snapshot(), expected);
            // An undo may bring back any earlier edit's text, which the plain string cannot do by
            // itself, so it is read again from the document.
            if (edit % 37 == 0 && document.canUndo()) {
                document.undo();
                expected = wholeText(document); // checked below by the snapshots
                continue;
            }
            const auto from = random.bounded(qint64(expected.size() + 1));
            const auto length =
                std::min<qint64>(random.bounded(qint64(20000)), expected.size() - from);
            const QString& inserted = insertions[random.bounded(int(insertions.size()))];
            document.replace(document.positionAt(from), document.positionAt(from + length),
                             inserted);
            expected.replace(from, length, inserted);
        }
        taken.emplace_back(document.snapshot(), expected);
        document.setText(runtime::Text("something else"s));

        for (const auto& [snapshot, text] : taken)
            QCOMPARE(wholeText(*snapshot), text);
        QCOMPARE(wholeText(document), u"something else"_s);
    }

    // An edit that would take the document past its limit is refused.
    void theCharacterLimitHolds_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<bool>("allowed");
        // The document holds 8 characters of at most 10.
        QTest::newRow("up to the limit") << 8 << 8 << 2 << true;
        QTest::newRow("one past it") << 8 << 8 << 3 << false;
        // 8 - 3 + 5 is exactly 10, so the removed characters have to be taken off before the limit
        // is compared.
        QTest::newRow("replacing makes room") << 0 << 3 << 5 << true;
        // Must count as the same three characters: a plain to - from would be -3 and make it 8 + 3
        // + 5 = 16, over the limit.
        QTest::newRow("a reversed range makes room too") << 3 << 0 << 5 << true;
        QTest::newRow("deleting always fits") << 0 << 8 << 0 << true;
    }

    void theCharacterLimitHolds()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, inserted);
        QFETCH(bool, allowed);
        TextDocument document = documentOf("abcdefgh"s);
        document.setCharacterLimit(10);
        // Only asks whether the edit would fit; the document itself is not changed.
        QCOMPARE(document.canReplace(document.positionAt(from), document.positionAt(to), inserted),
                 allowed);
    }

    void undoAndRedoStepThroughEdits()
    {
        TextDocument document = documentOf("one\r\ntwo"s);
        const auto typeAt = [&](qint64 offset, const QString& text) {
            const TextPosition at = document.positionAt(offset);
            document.replace(at, at, text, TextDocument::EditKind::typing);
        };
        typeAt(3, u"a"_s);
        typeAt(4, u"b"_s); // goes on typing: the same step
        document.replace(document.positionAt(0), document.positionAt(2), {}); // a step of its own
        QCOMPARE(wholeText(document), u"eab\ntwo"_s);

        QVERIFY(document.undo());
        QCOMPARE(wholeText(document), u"oneab\ntwo"_s);
        // The result carries the caret to go back to, here offset 3, where the two joined typing
        // edits began. It tests false when there is nothing to undo, as the next call shows.
        const auto before = document.undo();
        QCOMPARE(wholeText(document), u"one\ntwo"_s);
        QVERIFY(before);
        QCOMPARE(document.offsetOf(before->caret), 3);
        QVERIFY(!document.undo());

        // Redoes only the typing, so the removal is still waiting to be redone when the next edit
        // comes.
        QVERIFY(document.redo());
        QCOMPARE(wholeText(document), u"oneab\ntwo"_s);
        typeAt(0, u"!"_s); // a new edit drops what could be redone
        QVERIFY(!document.canRedo());
        QCOMPARE(wholeText(document), u"!oneab\ntwo"_s);
    }

    void typingElsewhereIsANewStep()
    {
        TextDocument document = documentOf("abc"s);
        // After the first "-" typing would go on at offset 2. The second goes in at 3, behind the
        // b, so one undo must take out that one alone.
        for (const qint64 offset : {1, 3}) {
            const TextPosition at = document.positionAt(offset);
            document.replace(at, at, u"-"_s, TextDocument::EditKind::typing);
        }
        QCOMPARE(wholeText(document), u"a-b-c"_s);
        document.undo();
        QCOMPARE(wholeText(document), u"a-bc"_s);
    }
};

// Nothing here needs a window or a font, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TextDocumentTest)
#include "TextDocumentTest.moc"
