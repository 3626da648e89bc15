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

std::size_t longestWord(std::string_view bytes)
{
    std::size_t longest = 0;
    std::size_t current = 0;
    for (const char byte : bytes) {
        const bool breaks = byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
        current = breaks ? 0 : current + 1;
        longest = std::max(longest, current);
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
