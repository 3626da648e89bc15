#pragma once

#include <QString>
#include <QStringList>

class QAccessibleInterface;
class QWidget;

// What a screen reader gets from a widget.
namespace accessible {

QString name(QWidget* widget);
// The whole text of a text control, or the text of a label.
QString text(QWidget* widget);
// The line as shown (after wrapping) that holds character `offset`.
QString lineAt(QWidget* widget, int offset);
// The names of a list's items, in order: its children's, or a table's rows.
QStringList items(QWidget* list);
// The item of a list's `row`: its child, or the cell of a table's row.
QAccessibleInterface* item(QAccessibleInterface* list, int row);

} // namespace accessible
