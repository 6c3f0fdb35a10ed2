#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {

QWidgetList visibleTopLevels()
{
    QWidgetList visible;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            visible.append(widget);
    }
    return visible;
}

} // namespace

QStringList windowsLeftOpen()
{
    // Closing ones are given the time they need; the wait ends as soon as none is left.
    (void)QTest::qWaitFor([] { return visibleTopLevels().isEmpty(); }, 2000);
    QStringList names;
    for (QWidget *widget : visibleTopLevels()) {
        names.append(QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                    widget->windowTitle()));
        widget->close();
    }
    return names;
}
