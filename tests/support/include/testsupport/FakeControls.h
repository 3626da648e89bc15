#pragma once

#include "runtime/Controls.h"

#include <string>
#include <vector>

namespace testsupport {

// What the fake controls were asked, in order, across all of them.
using CallLog = std::vector<std::string>;

class FakeTextBox final : public runtime::TextBox
{
public:
    explicit FakeTextBox(CallLog& log)
        : m_log(log)
    {
    }
    void setText(const runtime::Text& text) override;

    std::vector<runtime::Text> texts; // every text set, in order

private:
    CallLog& m_log;
};

class FakeListBox final : public runtime::ListBox
{
public:
    explicit FakeListBox(CallLog& log)
        : m_log(log)
    {
    }
    void addItem(const runtime::Text& item) override;

    std::vector<runtime::Text> items;
    // When set, adding the item at this index fails.
    long failAtItem = -1;

private:
    CallLog& m_log;
};

class FakeLabel final : public runtime::Label
{
public:
    FakeLabel(CallLog& log, std::string caption)
        : m_caption(std::move(caption))
        , m_log(log)
    {
    }
    std::string caption() const override;
    void setCaption(std::string caption) override;

private:
    std::string m_caption;
    CallLog& m_log;
};

} // namespace testsupport
