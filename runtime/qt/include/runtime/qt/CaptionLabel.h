#pragma once

#include "runtime/Controls.h"

#include <QLabel>

#include <string>

namespace runtime::qt {

// A label that shows its caption as plain text. The caption is kept as the
// bytes it was given, so reading it back gives exactly those; before that,
// the caption is the Windows-1250 bytes of the text a stored layout gave it.
class CaptionLabel final : public QLabel, public runtime::Label
{
    Q_OBJECT

public:
    explicit CaptionLabel(QWidget* parent = nullptr);

    std::string caption() const override;
    void setCaption(std::string caption) override;

private:
    // Until setCaption(), the caption is the text a layout gave the label.
    bool m_hasBytes = false;
    std::string m_caption;
};

} // namespace runtime::qt
