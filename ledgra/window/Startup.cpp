/*
 * Names the application, then builds and owns the two windows, which reach each other through the
 * global pointers Form1 and Form6.
 */
#include "ledgra/window/Startup.h"

#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/ledgra6.h"
#include "shared/DesignFonts.h"
#include "shared/ProductIcon.h"

#include <QApplication>

namespace ledgra {

void identifyProgram()
{
    QApplication::setApplicationName(QStringLiteral("Ledgra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ledgra.Ledgra"));
    QApplication::setWindowIcon(shared::productIcon());
}

Startup::Startup(int screenWidth, std::unique_ptr<print::PrintService> printer)
{
    // Only the main window's close or "Quit" ends the program; hiding windows never does.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Comes before both windows, whose constructors request fonts by name and size labels to fit
    // them.
    shared::substituteDesignFonts();
    m_form1 = std::make_unique<TForm1>(screenWidth, std::move(printer));
    Form1 = m_form1.get();
    m_form6 = std::make_unique<TForm6>(screenWidth);
    Form6 = m_form6.get();
}

Startup::~Startup()
{
    // This body runs before the members are destroyed, m_form6 first and then m_form1, so neither
    // pointer outlives its window.
    Form6 = nullptr;
    Form1 = nullptr;
}

} // namespace ledgra
