#include "runtime/qt/QtTextBox.h"

#include "runtime/qt/DisplayString.h"

#include <QPlainTextEdit>
#include <QTextOption>

#include <algorithm>

namespace runtime::qt {

namespace {

// Qt's wrap "at a word boundary, or anywhere if there is none" searches back
// for a boundary on every line break inside a long word, which takes time
// quadratic in the word's length. Words up to this long wrap that way.
constexpr std::size_t longestWordWrappedAtBoundaries = 2000;

// The longest run of characters without a space, a tab or a line break (CR
// LF; a lone CR or LF is shown as a symbol, which does not break a line).
std::size_t longestWord(std::string_view bytes)
{
    std::size_t longest = 0;
    std::size_t current = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        const bool lineBreak = byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (byte == ' ' || byte == '\t' || lineBreak) {
            current = 0;
            i += lineBreak ? 1 : 0;
        } else {
            longest = std::max(longest, ++current);
        }
    }
    return longest;
}

} // namespace

QtTextBox::QtTextBox(QPlainTextEdit& edit)
    : m_edit(edit)
{
}

void QtTextBox::setText(const runtime::Text& text)
{
    m_edit.setWordWrapMode(longestWord(text.bytes()) > longestWordWrappedAtBoundaries
                               ? QTextOption::WrapAnywhere
                               : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_edit.setPlainText(displayString(text.bytes()));
}

} // namespace runtime::qt
