#include "testsupport/FakeControls.h"

#include "runtime/Failure.h"

namespace testsupport {

void FakeTextBox::setText(const runtime::Text& text)
{
    m_log.push_back("Text1.Text = " + std::to_string(text.size()) + " bytes");
    texts.push_back(text);
}

void FakeListBox::addItem(const runtime::Text& item)
{
    if (failAtItem == static_cast<long>(items.size()))
        throw runtime::Failure("List1 refused an item");
    m_log.push_back("List1.AddItem " + std::string(item.bytes()));
    items.push_back(item);
}

// Reading the caption changes nothing, so it is not logged: tests check what
// was written, not how the code came to write it.
std::string FakeLabel::caption() const
{
    return m_caption;
}

void FakeLabel::setCaption(std::string caption)
{
    m_log.push_back("Label1.Caption = " + caption);
    m_caption = std::move(caption);
}

} // namespace testsupport
