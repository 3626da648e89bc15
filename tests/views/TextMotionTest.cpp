/*
 * Checks, one table row at a time, where the caret's moves land and which stretch of text a
 * position selects. Each test builds a fresh document from a string, turns the row's offset into a
 * position with positionAt, calls the motion function, and turns the result back with offsetOf so
 * that plain numbers are compared. A mistake in that conversion would therefore fail rows here
 * too. The enums let one table drive several functions: a column names the function and the test
 * body picks it.
 */
#include "text/TextMotion.h"

#include <QTest>

using namespace Qt::StringLiterals;

using runtime::qt::TextDocument;
using runtime::qt::TextPosition;
namespace motion = runtime::qt::motion;

namespace {

enum class Move {
    nextCharacter,
    previousCharacter,
    nextWord,
    previousWord,
    startOfParagraph,
    endOfParagraph,
};

// A new enumerator needs its own case here as well, or its rows would get their starting position
// back unchanged.
TextPosition moved(Move move, const TextDocument& document, TextPosition from)
{
    switch (move) {
    case Move::nextCharacter:
        return motion::nextCharacter(document, from);
    case Move::previousCharacter:
        return motion::previousCharacter(document, from);
    case Move::nextWord:
        return motion::nextWord(document, from);
    case Move::previousWord:
        return motion::previousWord(document, from);
    // The start is found from the position alone; the other moves have to look at the text.
    case Move::startOfParagraph:
        return motion::startOfParagraph(from);
    case Move::endOfParagraph:
        return motion::endOfParagraph(document, from);
    }
    return from;
}

// Which word a position finds: a double click's, or a screen reader's.
enum class Word { doubleClick, screenReader };

// A document holding `text` as typed; '\n' breaks paragraphs.
void fill(TextDocument& document, const QString& text)
{
    // Both default positions name the same place, so nothing is removed and the text becomes the
    // whole of a fresh document.
    document.replace({}, {}, text);
}

} // namespace

// Lets QVariant carry the enums, which is how addColumn and QFETCH pass them from table to test.
// The macro must stand outside any namespace, as it specialises a Qt template.
Q_DECLARE_METATYPE(Move)
Q_DECLARE_METATYPE(Word)

class TextMotionTest : public QObject
{
    Q_OBJECT

private slots:
    // Offsets count each paragraph break as one character.
    void movesGoWhereTheKeysGo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Move>("move");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");

        // The words start at 0, 4 and 7; 10 is the first paragraph's end, 11 the start of the
        // second, and 16 the end of the text.
        const QString words = u"ovo je reč\ndruga"_s;
        QTest::newRow("right over a letter") << words << Move::nextCharacter << 0 << 1;
        QTest::newRow("right over a paragraph break") << words << Move::nextCharacter << 10 << 11;
        QTest::newRow("right at the end stays") << words << Move::nextCharacter << 16 << 16;
        // The emoji takes two UTF-16 units, at 1 and 2, so one step goes from 1 to 3; stopping at
        // 2 would split the pair.
        QTest::newRow("right over a surrogate pair")
            << u"a\U0001F600b"_s << Move::nextCharacter << 1 << 3;
        QTest::newRow("left over a surrogate pair")
            << u"a\U0001F600b"_s << Move::previousCharacter << 3 << 1;
        QTest::newRow("left back over a paragraph break")
            << words << Move::previousCharacter << 11 << 10;
        QTest::newRow("left at the start stays") << words << Move::previousCharacter << 0 << 0;

        QTest::newRow("next word from a word's start") << words << Move::nextWord << 0 << 4;
        QTest::newRow("next word from inside a word") << words << Move::nextWord << 1 << 4;
        QTest::newRow("next word from a space") << words << Move::nextWord << 3 << 4;
        // The move does not cross a break in one go: from 7 it stops at 10, and a second one, from
        // 10, reaches 11.
        QTest::newRow("next word from the last word goes to the paragraph's end")
            << words << Move::nextWord << 7 << 10;
        QTest::newRow("next word at a paragraph's end goes to the next")
            << words << Move::nextWord << 10 << 11;
        QTest::newRow("next word at the end stays") << words << Move::nextWord << 16 << 16;
        QTest::newRow("a run of punctuation is one word") << u"a...b"_s << Move::nextWord << 1 << 4;
        // The quotes at 0 and 7 belong to the word between them, so the move passes the space at 8
        // and stops at the dash at 9, which starts a word of its own.
        QTest::newRow("quotes and dashes that are not ASCII belong to words")
            << u"\u201eZdravo\u201c \u2013 x"_s << Move::nextWord << 0 << 9;
        QTest::newRow("previous word back over a run of punctuation")
            << u"a...b"_s << Move::previousWord << 4 << 1;
        // The combining accent at 1, the '_' at 2 and the digit at 3 do not end the word, so the
        // move goes past the space at 4 to 5.
        QTest::newRow("digits, marks and '_' are a word's")
            << u"e\u0301_9 x"_s << Move::nextWord << 0 << 5;
        // The word fills 0 to 19999 and the space is at 20000, so the next word starts at 20001.
        QTest::newRow("a word of any length is one word")
            << QString(20000, u'x') + u" y"_s << Move::nextWord << 3 << 20001;
        QTest::newRow("back over a word of any length")
            << u"y "_s + QString(20000, u'x') << Move::previousWord << 20002 << 2;

        QTest::newRow("previous word from inside a word") << words << Move::previousWord << 9 << 7;
        QTest::newRow("previous word from a word's start") << words << Move::previousWord << 7 << 4;
        // The spaces at 4, 3 and 2 are passed first, then the whole word before them.
        QTest::newRow("previous word over spaces") << u"ab   cd"_s << Move::previousWord << 5 << 0;
        // From 3 the space at 2 is passed and the comma at 1 ends the move; it does not run on to
        // the letter at 0.
        QTest::newRow("previous word takes one punctuation character")
            << u"a, b"_s << Move::previousWord << 3 << 1;
        QTest::newRow("previous word at a paragraph's start goes to the one before")
            << words << Move::previousWord << 11 << 10;
        QTest::newRow("previous word at the start stays") << words << Move::previousWord << 0 << 0;

        QTest::newRow("start of paragraph") << words << Move::startOfParagraph << 14 << 11;
        QTest::newRow("end of paragraph") << words << Move::endOfParagraph << 2 << 10;
        QTest::newRow("end of an empty paragraph") << u"a\n\nb"_s << Move::endOfParagraph << 2 << 2;
    }

    void movesGoWhereTheKeysGo()
    {
        QFETCH(QString, text);
        QFETCH(Move, move);
        QFETCH(int, from);
        QFETCH(int, to);
        TextDocument document;
        fill(document, text);
        // For the step over a break, offset 10 becomes the end of the first paragraph, the move
        // gives the start of the second, and that counts as 11.
        QCOMPARE(document.offsetOf(moved(move, document, document.positionAt(from))), to);
    }

    void wordsAreWhatTheySelect_data()
    {
        QTest::addColumn<Word>("word");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");

        // The three dots are at 6 to 8 and the last space at 15, so the paragraph ends at 16. An
        // expected end is the offset just past the last character selected.
        const QString words = u"Ovo je... kraj. "_s;
        QTest::newRow("double click: at a word's start")
            << Word::doubleClick << words << 0 << 0 << 3;
        QTest::newRow("double click: inside a word") << Word::doubleClick << words << 1 << 0 << 3;
        QTest::newRow("double click: just after a word's last letter: that word")
            << Word::doubleClick << words << 3 << 0 << 3;
        // Offset 4 is the second of two spaces; the range ends at 3, so neither space is selected.
        QTest::newRow("double click: on a space: the word before")
            << Word::doubleClick << u"reč  je"_s << 4 << 0 << 3;
        QTest::newRow("double click: in a run of punctuation: the run")
            << Word::doubleClick << words << 7 << 6 << 9;
        QTest::newRow("double click: at a paragraph's end after a space: nothing")
            << Word::doubleClick << words << 16 << 16 << 16;
        QTest::newRow("double click: at a paragraph's end after a letter: the word")
            << Word::doubleClick << u"a reč"_s << 5 << 2 << 5;
        QTest::newRow("double click: an empty paragraph")
            << Word::doubleClick << u"a\n\nb"_s << 2 << 2 << 2;

        // What follows a word is read with it, up to the next word; the last
        // word of a paragraph takes its line break.
        QTest::newRow("screen reader: at a word's start")
            << Word::screenReader << u"reč je"_s << 0 << 0 << 4;
        QTest::newRow("screen reader: inside a word")
            << Word::screenReader << u"reč je"_s << 2 << 0 << 4;
        QTest::newRow("screen reader: on a space: the word before")
            << Word::screenReader << u"reč je"_s << 3 << 0 << 4;
        QTest::newRow("screen reader: at the text's end: the word before")
            << Word::screenReader << u"reč je"_s << 6 << 4 << 6;
        // A double click would take the dots alone; here they are read with the letter at 0, up to
        // the next word at 4.
        QTest::newRow("screen reader: punctuation goes with the word before")
            << Word::screenReader << u"a...b"_s << 2 << 0 << 4;
        // The break is at 5, so a range that ends at 6 takes it in and the next word's range can
        // start there.
        QTest::newRow("screen reader: at a paragraph's end: its last word and the break")
            << Word::screenReader << u"ab cd\nef"_s << 5 << 3 << 6;
        // No word comes before the spaces in their paragraph, so they are read by themselves, from
        // 3 up to the word at 5.
        QTest::newRow("screen reader: spaces starting a paragraph")
            << Word::screenReader << u"ab\n  cd"_s << 4 << 3 << 5;
        QTest::newRow("screen reader: an empty paragraph: its break")
            << Word::screenReader << u"a\n\nb"_s << 2 << 2 << 3;
    }

    void wordsAreWhatTheySelect()
    {
        QFETCH(Word, word);
        QFETCH(QString, text);
        QFETCH(int, at);
        QFETCH(int, start);
        QFETCH(int, end);
        TextDocument document;
        fill(document, text);
        const TextPosition position = document.positionAt(at);
        const auto [first, last] = word == Word::doubleClick
                                       ? motion::wordUnderCaret(document, position)
                                       : motion::wordToRead(document, position);
        QCOMPARE(document.offsetOf(first), start);
        QCOMPARE(document.offsetOf(last), end);
    }
};

// The tests need only the document and the motion functions, so no application object is made.
QTEST_APPLESS_MAIN(TextMotionTest)
#include "TextMotionTest.moc"
