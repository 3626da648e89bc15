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

// To the start of the next word, as Ctrl+Right goes: over the rest of this
// word (or one character that is not a word's), then over the spaces after it.
TextPosition nextWord(const TextDocument& document, TextPosition position);
// To the start of this word or the one before, as Ctrl+Left goes.
TextPosition previousWord(const TextDocument& document, TextPosition position);
// The word at a position, as a double click selects it; off a word, the one
// character there.
std::pair<TextPosition, TextPosition> wordAround(const TextDocument& document,
                                                 TextPosition position);

TextPosition startOfParagraph(TextPosition position);
TextPosition endOfParagraph(const TextDocument& document, TextPosition position);

} // namespace runtime::qt::motion
