/*
 * Feeds Qt's data-driven tests with rows of finder, role and name and checks each against the
 * accessibility interface; a separate recursive walk gathers nodes that carry no name.
 */
#include "tests/support/AccessibleRoles.h"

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
    // Values are streamed by position, so their order and types must match addColumns().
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

static void walkInto(QAccessibleInterface *node, const QList<QAccessible::Role> &roles,
                     NamedWalk &walk)
{
    // An invisible node ends the descent, so its whole subtree goes uncounted.
    if (node->state().invisible)
        return;
    if (roles.contains(node->role())) {
        ++walk.looked;
        // Some accessible nodes have no QObject behind them; those are listed as "?".
        if (node->text(QAccessible::Name).isEmpty())
            walk.unnamed << (node->object() ? node->object()->metaObject()->className() : "?");
    }
    for (int i = 0; i < node->childCount(); ++i)
        walkInto(node->child(i), roles, walk);
}

NamedWalk walkNamed(QAccessibleInterface *root, const QList<QAccessible::Role> &roles)
{
    NamedWalk walk;
    walkInto(root, roles, walk);
    return walk;
}

} // namespace accessible_roles
