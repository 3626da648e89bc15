#pragma once

#include "runtime/Controls.h"

namespace runtime::qt {

class TextView;

// A multi-line text box on a TextView: it shows the text's bytes without
// copying them.
class QtTextBox final : public runtime::TextBox
{
public:
    explicit QtTextBox(TextView& view);

    void setText(const runtime::Text& text) override;

private:
    TextView& m_view;
};

} // namespace runtime::qt
