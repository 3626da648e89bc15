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

std::string FakeLabel::caption() const
{
    m_log.push_back("Label1.Caption ?");
    return m_caption;
}

void FakeLabel::setCaption(std::string caption)
{
    m_log.push_back("Label1.Caption = " + caption);
    m_caption = std::move(caption);
}

} // namespace testsupport
