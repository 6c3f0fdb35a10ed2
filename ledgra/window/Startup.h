#pragma once

#include "print/ui/PrintService.h"

#include <memory>

namespace ledgra {

// The program's name (also window titles' and the error report's), and what docks and task
// switchers tie its windows to the launcher by: the desktop file name is the Wayland app id,
// the application name the X11 class (the entry's StartupWMClass); and the product's icon.
void identifyProgram();

class TForm1;
class TForm6;

// The start-up block: creates the main window (which shows itself) and then the hidden
// stave-width dialog, and sets the single instances Form1 and Form6. Both windows live as long
// as this object; closing the main window or "Quit" ends the event loop, nothing else does.
class Startup final
{
public:
    Startup(int screenWidth, std::unique_ptr<print::PrintService> printer);
    ~Startup();

    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

private:
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm6> m_form6;
};

} // namespace ledgra
