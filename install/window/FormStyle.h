#pragma once

#include "shared/FormAccessibility.h"

#include <QRect>

class QLabel;
class QPushButton;
class QString;
class QWidget;

namespace install {

// The look every installer window shares: bold 8-point "MS Sans Serif" in black on its controls,
// and a window font ("System", 13 pixels) that no control uses but that scales with the window.

// Gives a control the shared font and text colour.
void styleControl(QWidget &control);

// Sets the title, the design client area and the window font of a top-level form, and how screen
// readers present it.
void setUpForm(QWidget &form, const QString &title, int width, int height,
               shared::FormRole role = shared::FormRole::Window);

// Makes a form one of the screens that stay above the backdrop: a dialog window, which the
// backdrop's shared::TransientOwner makes transient for it (X11 window managers honour that for
// dialogs only).
void keepAboveBackdrop(QWidget &form);

// A push button at its design geometry, its accessible name equal to its caption. Enter presses
// it when it has the focus, as Space does, so every screen can be answered with Tab and Enter.
QPushButton *addButton(QWidget &form, const QString &caption, const QRect &geometry);

// A label at its design geometry; a self-sizing label takes its text's size instead of the
// geometry's and keeps doing so when the window is scaled.
enum class LabelSize { Fixed, FitText };
QLabel *addLabel(QWidget &form, const QString &caption, const QRect &geometry, LabelSize size);

// Shows a window and brings it to the front, above the backdrop, with the keyboard focus.
void bringToFront(QWidget &window);

// Changes a label's caption and keeps its accessible name and, for a self-sizing one, its size.
void setCaption(QLabel &label, const QString &caption);

} // namespace install
