#pragma once

#include "runtime/FileChannels.h"
#include "runtime/TextArray.h"

#include <QWidget>

#include <memory>
#include <string_view>

namespace Ui {
class Form1;
}

namespace app {

// The program's one window: a text box on the left, a list box on the right
// and the count label under the text box, laid out as Form1.ui stores them.
class Form1 final : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The window's Load: fills the controls from the file at `path`. Throws
    // runtime::Failure when the file cannot be read.
    void load(runtime::FileChannels& files, std::string_view path);

private:
    std::unique_ptr<Ui::Form1> m_ui;
    runtime::TextArray m_lines;
};

} // namespace app
