#include "app/Form1.h"

#include "load/Form1Load.h"
#include "runtime/qt/CaptionLabel.h"
#include "runtime/qt/list/ItemListView.h"
#include "runtime/qt/text/TextView.h"
#include "ui_Form1.h"

namespace app {

namespace {

// The controls of Form1.ui, set up on `window`.
std::unique_ptr<Ui::Form1> controlsOn(QWidget& window)
{
    auto ui = std::make_unique<Ui::Form1>();
    ui->setupUi(&window);
    // "Text box" and "List box" take the size of their text, whatever the font.
    ui->Label2->adjustSize();
    ui->Label3->adjustSize();
    ui->Text1->setFocus();
    return ui;
}

} // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent)
    , m_ui(controlsOn(*this))
{
}

Form1::~Form1() = default;

void Form1::load(runtime::FileChannels& files, std::string_view path)
{
    // The window is not shown yet: its list hears of the items once, at the end.
    const auto itemsShownAtTheEnd = m_ui->List1->batch();
    load::loadForm1(files, path, {*m_ui->Text1, *m_ui->List1, *m_ui->Label1, m_lines});
}

} // namespace app
