#pragma once

class QWidget;

namespace shared {

// How assistive technology presents a top-level form.
enum class FormRole {
    Window,   // a window of the program (AT-SPI "frame")
    Question, // a question the user must answer before going on (AT-SPI "dialog")
};

// Presents a top-level form to screen readers as a window named by its title, so that they say
// when it opens. Qt presents a plain top-level QWidget as a client area ("filler"), which screen
// readers pass over in silence. Call it while the form is built, before it is first shown; the
// role may be changed again later.
void presentAsWindow(QWidget &form, FormRole role = FormRole::Window);

// Presents a purely decorative control (a bevel) as a client area, which screen readers pass
// over. Qt presents a panel-shaped QFrame as a "frame", which reads like a window of its own.
void presentAsDecoration(QWidget &control);

} // namespace shared
