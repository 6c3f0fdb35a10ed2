/*
 * Builds and styles the widgets the installer's windows share. The add functions create a child
 * owned by the form, style it and place it in unscaled design coordinates. Labels carry their
 * self-sizing choice as a property, which later caption changes read back.
 */
#include "install/window/FormStyle.h"

#include "shared/FormScaler.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace install {

void styleControl(QWidget &control)
{
    // A font set on the control itself overrides the one Qt would pass down from the form.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setBold(true);
    control.setFont(font);
    QPalette palette = control.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    control.setPalette(palette);
}

void setUpForm(QWidget &form, const QString &title, int width, int height, shared::FormRole role)
{
    shared::presentAsWindow(form, role);
    form.setWindowTitle(title);
    QFont font(QStringLiteral("System"));
    font.setPixelSize(13);
    form.setFont(font);
    form.resize(width, height);
}

void keepAboveBackdrop(QWidget &form)
{
    // Changing window flags hides a window that is already visible, so call this before showing
    // the form.
    form.setWindowFlag(Qt::Dialog);
}

QPushButton *addButton(QWidget &form, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, &form);
    styleControl(*button);
    // Outside a dialog a push button answers Space only; an auto-default one also answers Return
    // and the keypad's Enter, and shows itself as the default while it has the focus.
    button->setAutoDefault(true);
    button->setGeometry(geometry);
    button->setAccessibleName(caption);
    return button;
}

QLabel *addLabel(QWidget &form, const QString &caption, const QRect &geometry, LabelSize size)
{
    auto *label = new QLabel(&form);
    label->setTextFormat(Qt::PlainText);
    styleControl(*label);
    label->setGeometry(geometry);
    // Must precede setCaption, which reads this property to decide whether to fit the label to its
    // text.
    label->setProperty(shared::kAutoSizeProperty, size == LabelSize::FitText);
    setCaption(*label, caption);
    return label;
}

void bringToFront(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

void setCaption(QLabel &label, const QString &caption)
{
    label.setText(caption);
    label.setAccessibleName(caption);
    // Only the size changes: a label placed at 32, 32 stays there.
    if (label.property(shared::kAutoSizeProperty).toBool())
        label.adjustSize();
}

} // namespace install
