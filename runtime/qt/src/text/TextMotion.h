#pragma once

#include "runtime/qt/text/TextDocument.h"

#include <utility>

// Where the caret goes by characters, words and paragraphs. These read only
// the document, so they are the same for every view of it and need no widget.
namespace runtime::qt::motion {

// The next and the previous character; a surrogate pair is one character and
// a paragraph break another. At the text's ends they stay.
TextPosition nextCharacter(const TextDocument& document, TextPosition position);
TextPosition previousCharacter(const TextDocument& document, TextPosition position);

// Words are as Qt's text boxes see them when the caret moves: a run of
// characters that are neither spaces nor ASCII punctuation, or a run of ASCII
// punctuation ("..." is one word); any other character, a letter or a „ or a
// dash, belongs to a word.

// To the start of the next word, as Ctrl+Right goes: over the rest of this
// word, then over the spaces after it.
TextPosition nextWord(const TextDocument& document, TextPosition position);
// To the start of this word or the one before, as Ctrl+Left goes.
TextPosition previousWord(const TextDocument& document, TextPosition position);
// The start of the word that a position is in or just after, and the end of
// the word that starts at a position: what a double click selects between.
// At a paragraph's end after a space or punctuation, and at a space, the
// position stays.
TextPosition startOfWord(const TextDocument& document, TextPosition position);
TextPosition endOfWord(const TextDocument& document, TextPosition position);
// Whether startOfWord stays at `position` for want of a word to go to: at a
// paragraph's start, and at its end after a space or punctuation. Qt's
// cursors call that a move that cannot be made.
bool noWordStartFrom(const TextDocument& document, TextPosition position);
// What a double click at a position selects: from startOfWord to the
// endOfWord after it. On a space that is the word before the space.
std::pair<TextPosition, TextPosition> wordUnderCaret(const TextDocument& document,
                                                     TextPosition position);
// The units a screen reader reads by, as AT-SPI has them: each from its start
// to the next one's, so that they follow one another through the text. A
// word starts at a letter, digit, mark or '_' after none, and takes what
// follows it up to the next word; a sentence is as Unicode finds one. A
// paragraph's start starts a unit, and its last unit takes its line break.
// A unit is looked for no further than some thousands of characters away;
// a longer one is read in pieces.
std::pair<TextPosition, TextPosition> wordToRead(const TextDocument& document,
                                                 TextPosition position);
std::pair<TextPosition, TextPosition> sentenceToRead(const TextDocument& document,
                                                     TextPosition position);
// Where the next paragraph starts, or the text's end after the last one.
TextPosition afterParagraph(const TextDocument& document, qsizetype paragraph);

TextPosition startOfParagraph(TextPosition position);
TextPosition endOfParagraph(const TextDocument& document, TextPosition position);

} // namespace runtime::qt::motion
