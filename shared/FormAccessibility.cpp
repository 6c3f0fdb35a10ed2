#include "shared/FormAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace shared {
namespace {

// The role a form asked for, as an int of FormRole; only forms carry it.
constexpr char kFormRoleProperty[] = "ledgraFormRole";
// Set on decorative controls.
constexpr char kDecorationProperty[] = "ledgraDecoration";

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

class DecorationInterface final : public QAccessibleWidget
{
public:
    explicit DecorationInterface(QWidget *control)
        : QAccessibleWidget(control, QAccessible::Client)
    {
    }
};

QAccessibleInterface *ownInterface(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (object->property(kFormRoleProperty).isValid())
        return new FormInterface(widget);
    if (object->property(kDecorationProperty).toBool())
        return new DecorationInterface(widget);
    return nullptr;
}

// Marks a widget with a property that ownInterface answers to, and makes sure the widget's
// interface is one of Interface's kind.
template <typename Interface>
void present(QWidget &widget, const char *property, const QVariant &value)
{
    static const bool installed = [] {
        QAccessible::installFactory(ownInterface);
        return true;
    }();
    Q_UNUSED(installed);
    widget.setProperty(property, value);
    // Interfaces are kept once made: one made before the widget carried the property (for an
    // event about a control while the form was built, say) would go on with Qt's own role.
    QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(&widget);
    if (existing && !dynamic_cast<Interface *>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace

void presentAsWindow(QWidget &form, FormRole role)
{
    present<FormInterface>(form, kFormRoleProperty, static_cast<int>(role));
}

void presentAsDecoration(QWidget &control)
{
    present<DecorationInterface>(control, kDecorationProperty, true);
}

} // namespace shared
