#include "FormAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace shared {
namespace {

// The role a form asked for, as an int of FormRole; only forms carry it.
constexpr char kFormRoleProperty[] = "ledgraFormRole";

// A form's interface: the generic widget interface (name from the window title, children,
// states, actions) with the role of a window. The role is read when asked, so it follows the
// property and a form that became a child would be a client area again.
class FormInterface final : public QAccessibleWidget
{
public:
    explicit FormInterface(QWidget *form)
        : QAccessibleWidget(form, QAccessible::Window)
    {
    }

    QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(kFormRoleProperty);
        if (!widget()->isWindow() || !role.isValid())
            return QAccessible::Client;
        return static_cast<FormRole>(role.toInt()) == FormRole::Question ? QAccessible::Dialog
                                                                          : QAccessible::Window;
    }
};

QAccessibleInterface *formInterface(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType() || !object->property(kFormRoleProperty).isValid())
        return nullptr;
    return new FormInterface(static_cast<QWidget *>(object));
}

} // namespace

void presentAsWindow(QWidget &form, FormRole role)
{
    static const bool installed = [] {
        QAccessible::installFactory(formInterface);
        return true;
    }();
    Q_UNUSED(installed);
    form.setProperty(kFormRoleProperty, static_cast<int>(role));
    // Interfaces are kept once made: one made for the form before it carried the role (an event
    // about a control, say) would go on presenting it as a client area.
    QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(&form);
    if (existing && !dynamic_cast<FormInterface *>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace shared
