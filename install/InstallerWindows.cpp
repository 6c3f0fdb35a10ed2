#include "InstallerWindows.h"

#include "Conversation.h"
#include "DesignFonts.h"
#include "FormStyle.h"
#include "Install1.h"
#include "Install2.h"
#include "Install3.h"
#include "Install4.h"
#include "Install5.h"

#include <QApplication>

namespace install {

InstallerWindows::InstallerWindows(int screenWidth, dosfs::DosFileSystem fileSystem,
                                   std::unique_ptr<dde::Conversation> conversation)
    : fileSystem_(std::move(fileSystem))
{
    // The installer ends only where one of its answers or close boxes says so (the licence
    // screen's, the overwrite question's), never because its last shown window was closed:
    // closing the backdrop and then the program-group question only hides both.
    QApplication::setQuitOnLastWindowClosed(false);
    shared::substituteDesignFonts();
    form1_ = std::make_unique<TForm1>(screenWidth, fileSystem_);
    Form1 = form1_.get();
    form2_ = std::make_unique<TForm2>(screenWidth, fileSystem_);
    Form2 = form2_.get();
    form3_ = std::make_unique<TForm3>(screenWidth, std::move(conversation));
    Form3 = form3_.get();
    form4_ = std::make_unique<TForm4>(screenWidth);
    Form4 = form4_.get();
    form5_ = std::make_unique<TForm5>(screenWidth);
    Form5 = form5_.get();
}

InstallerWindows::~InstallerWindows()
{
    Form5 = nullptr;
    form5_.reset();
    Form4 = nullptr;
    form4_.reset();
    Form3 = nullptr;
    form3_.reset();
    Form2 = nullptr;
    form2_.reset();
    Form1 = nullptr;
    form1_.reset();
}

int InstallerWindows::exec()
{
    bringToFront(*form1_);
    QApplication::exec();
    return 0;
}

} // namespace install
