#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace shared {

// While it is armed, a fatal message of the windowing toolkit (it found no display or platform
// it could open) ends the program with one line on standard error and exit code 1, instead of
// the toolkit's abort and its advice to reinstall:
//   PROGRAM: the window could not open its display (the display settings)[; ADVICE]
// Other messages go where they went before. Meant to be armed only while the application object
// is made; one at a time.
class ToolkitStartGuard final
{
public:
    // `advice`: what the user can do instead, or empty.
    ToolkitStartGuard(QByteArray program, QByteArray advice);
    ~ToolkitStartGuard();
    ToolkitStartGuard(const ToolkitStartGuard &) = delete;
    ToolkitStartGuard &operator=(const ToolkitStartGuard &) = delete;

    // Puts the earlier message handler back.
    void disarm();

private:
    bool m_armed = true;
};

} // namespace shared
