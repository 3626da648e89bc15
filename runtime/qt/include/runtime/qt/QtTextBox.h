#pragma once

#include "runtime/Controls.h"

class QPlainTextEdit;

namespace runtime::qt {

// A multi-line text box. Lines break at CR LF only and wrap at the widget's
// width: at spaces, and anywhere inside a word longer than a line.
class QtTextBox final : public runtime::TextBox
{
public:
    explicit QtTextBox(QPlainTextEdit& edit);

    void setText(const runtime::Text& text) override;

private:
    QPlainTextEdit& m_edit;
};

} // namespace runtime::qt
