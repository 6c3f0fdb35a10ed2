#pragma once

#include <QAccessible>
#include <QMetaType>
#include <QString>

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

} // namespace accessible_roles

Q_DECLARE_METATYPE(accessible_roles::Find)
