/*
 * Reads widgets through Qt's accessibility interfaces, so that tests see what assistive technology
 * is told and not the widget's own state. The functions that take a widget query its interface
 * first and give an empty result when there is none. Lists may be exposed as tables or as plain
 * children, and both shapes are handled.
 */
#include "testsupport/Accessible.h"

#include <QAccessible>
#include <QWidget>

namespace accessible {

QString name(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

QString text(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return {};
    if (QAccessibleTextInterface* textFace = face->textInterface())
        return textFace->text(0, textFace->characterCount());
    return face->text(QAccessible::Name);
}

QString lineAt(QWidget* widget, int offset)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    QAccessibleTextInterface* textFace = face ? face->textInterface() : nullptr;
    if (!textFace)
        return {};
    int start = 0;
    int end = 0;
    // Qt also reports where the line starts and ends; the call needs both pointers, but only the
    // text is used.
    return textFace->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
}

QStringList items(QWidget* list)
{
    QStringList names;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    if (!face)
        return names;
    if (QAccessibleTableInterface* table = face->tableInterface()) {
        for (int row = 0; row < table->rowCount(); ++row)
            names << table->cellAt(row, 0)->text(QAccessible::Name);
        return names;
    }
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        // Children may be null or have another role, and these add no name.
        if (child && child->role() == QAccessible::ListItem)
            names << child->text(QAccessible::Name);
    }
    return names;
}

QAccessibleInterface* item(QAccessibleInterface* list, int row)
{
    // The list must not be null. Without a table, the row counts every child, whereas items()
    // skips those that are not list items, so the two can number differently.
    if (QAccessibleTableInterface* table = list->tableInterface())
        return table->cellAt(row, 0);
    return list->child(row);
}

} // namespace accessible
