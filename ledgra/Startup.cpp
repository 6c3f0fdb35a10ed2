#include "Startup.h"

#include "Ledgra1.h"
#include "ledgra6.h"

#include <QFont>
#include <QGuiApplication>

namespace ledgra {

Startup::Startup(int screenWidth, std::unique_ptr<print::PrintService> printer)
{
    // Only the main window's close or "Quit" ends the program; hiding windows never does.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The windows were laid out for a narrow bitmap face; a face with Helvetica's metrics keeps
    // every text inside its control, where the usual default sans-serif face runs wider ("Stave
    // width:" would run under the spin box). Without any of these the usual fallback applies.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Arimo")});
    form1_ = std::make_unique<TForm1>(screenWidth, std::move(printer));
    Form1 = form1_.get();
    form6_ = std::make_unique<TForm6>(screenWidth);
    Form6 = form6_.get();
}

Startup::~Startup()
{
    Form6 = nullptr;
    Form1 = nullptr;
}

} // namespace ledgra
