// The window Form1 as the program loads it from the fixed input file, with
// Qt's own text box (QPlainTextEdit) and list (QListWidget) in place of ours:
// same place, same accessible names, same text and items. scripts/check-orca.sh
// has the screen reader read this window with the same keys as the program's,
// so that what it hears of ours is held to what it hears of Qt's.
#include "app/Form1.h"
#include "app/Startup.h"
#include "load/Form1Load.h"
#include "runtime/NativeFileChannels.h"
#include "runtime/qt/list/ItemListView.h"
#include "runtime/qt/text/TextView.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>

#include <cstdio>

namespace {

// The whole text of our box, as a screen reader reads it.
QString textOf(runtime::qt::TextView& view)
{
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&view);
    QAccessibleTextInterface* text = box != nullptr ? box->textInterface() : nullptr;
    return text != nullptr ? text->text(0, text->characterCount()) : QString();
}

// `theirs` where `ours` stood, as the user and a screen reader find it.
void putInPlaceOf(QWidget& ours, QWidget& theirs)
{
    theirs.setObjectName(ours.objectName());
    theirs.setGeometry(ours.geometry());
    theirs.setAccessibleName(ours.accessibleName());
    theirs.setFont(ours.font());
    ours.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    app::describeApplication();
    runtime::NativeFileChannels files;
    app::Form1 window;
    try {
        window.load(files, load::inputPath);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "the window could not be loaded: %s\n", failure.what());
        return 1;
    }
    auto* ourText = window.findChild<runtime::qt::TextView*>(QStringLiteral("Text1"));
    auto* ourList = window.findChild<runtime::qt::ItemListView*>(QStringLiteral("List1"));
    if (ourText == nullptr || ourList == nullptr) {
        std::fprintf(stderr, "Form1 has no Text1 or no List1\n");
        return 1;
    }
    auto* text = new QPlainTextEdit(&window);
    putInPlaceOf(*ourText, *text);
    // Ours gives Tab to the focus chain, as the window's box always did;
    // Qt's would type a tab and keep the focus, and the list would never be
    // reached.
    text->setTabChangesFocus(true);
    text->setPlainText(textOf(*ourText));
    auto* list = new QListWidget(&window);
    putInPlaceOf(*ourList, *list);
    const QAbstractItemModel& items = ourList->items();
    for (int row = 0; row < items.rowCount(); ++row)
        list->addItem(items.data(items.index(row, 0)).toString());
    QWidget::setTabOrder(text, list);
    delete ourText;
    delete ourList;
    text->setFocus();
    window.show();
    return QApplication::exec();
}
