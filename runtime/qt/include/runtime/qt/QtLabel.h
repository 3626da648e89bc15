#pragma once

#include "runtime/Controls.h"

class QLabel;

namespace runtime::qt {

// A label showing its caption as plain text. The caption is kept as the bytes
// it was given, so reading it back gives exactly those.
class QtLabel final : public runtime::Label
{
public:
    explicit QtLabel(QLabel& label);

    std::string caption() const override;
    void setCaption(std::string caption) override;

private:
    QLabel& m_label;
    std::string m_caption;
};

} // namespace runtime::qt
