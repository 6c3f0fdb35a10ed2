#include "AccessibleRoles.h"

#include <QtTest>

namespace accessible_roles {

void addColumns()
{
    QTest::addColumn<Find>("find");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
}

void addRow(const char *what, Find find, QAccessible::Role role, const QString &name)
{
    QTest::newRow(what) << find << role << name;
}

void checkRow()
{
    QFETCH(Find, find);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(find());
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
}

} // namespace accessible_roles
