#include "install/window/InstallerWindows.h"

#include "dde/Conversation.h"
#include "install/window/FormStyle.h"
#include "install/window/Install1.h"
#include "install/window/Install2.h"
#include "install/window/Install3.h"
#include "install/window/Install4.h"
#include "install/window/Install5.h"
#include "shared/DesignFonts.h"

#include <QApplication>

namespace install {

InstallerWindows::InstallerWindows(int screenWidth, dosfs::DosFileSystem fileSystem,
                                   std::unique_ptr<dde::Conversation> conversation)
    : m_fileSystem(std::move(fileSystem))
{
    // The installer ends only where one of its answers or close boxes says so (the licence
    // screen's, the overwrite question's), never because its last shown window was closed:
    // closing the backdrop and then the program-group question only hides both.
    QApplication::setQuitOnLastWindowClosed(false);
    shared::substituteDesignFonts();
    m_form1 = std::make_unique<TForm1>(screenWidth, m_fileSystem);
    Form1 = m_form1.get();
    m_form2 = std::make_unique<TForm2>(screenWidth, m_fileSystem);
    Form2 = m_form2.get();
    m_form3 = std::make_unique<TForm3>(screenWidth, std::move(conversation));
    Form3 = m_form3.get();
    m_form4 = std::make_unique<TForm4>(screenWidth);
    Form4 = m_form4.get();
    m_form5 = std::make_unique<TForm5>(screenWidth);
    Form5 = m_form5.get();
}

InstallerWindows::~InstallerWindows()
{
    Form5 = nullptr;
    m_form5.reset();
    Form4 = nullptr;
    m_form4.reset();
    Form3 = nullptr;
    m_form3.reset();
    Form2 = nullptr;
    m_form2.reset();
    Form1 = nullptr;
    m_form1.reset();
}

int InstallerWindows::exec()
{
    bringToFront(*m_form1);
    QApplication::exec();
    return 0;
}

} // namespace install
