#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What a screen reader gets from a widget.
namespace accessible {

QString name(QWidget* widget);
// The whole text of a text control, or the text of a label.
QString text(QWidget* widget);
// The line as shown (after wrapping) that holds character `offset`.
QString lineAt(QWidget* widget, int offset);
// The names of a list's items, in order.
QStringList items(QWidget* list);

} // namespace accessible
