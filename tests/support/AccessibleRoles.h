#pragma once

#include <QAccessible>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QObject;

// Tables of what a screen reader is told about each window and control: a row names a control,
// found when the row runs (after the windows exist), with the role and name it must have.
namespace accessible_roles {

using Find = QObject *(*)();

// The columns of a _data function.
void addColumns();
void addRow(const char *what, Find find, QAccessible::Role role, const QString &name);
// Checks the current row; a failure is recorded as the test's.
void checkRow();

// A tree walked as a screen reader walks it, past what is not showing: how many nodes of the
// given roles it met, and the classes of those that carry no name.
struct NamedWalk
{
    int looked = 0;
    QStringList unnamed;
};
NamedWalk walkNamed(QAccessibleInterface *root, const QList<QAccessible::Role> &roles);

} // namespace accessible_roles

Q_DECLARE_METATYPE(accessible_roles::Find)
