#pragma once

#include "dde/Conversation.h"
#include "dosfs/DosFileSystem.h"

#include <memory>

namespace install {

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

// The installer's start-up block: creates the five windows once, in their fixed order, and sets
// the single instances Form1..Form5 that the windows use to reach one another. The backdrop shows
// itself while it is created; the licence screen is shown when the event loop starts. Destroying
// this destroys the windows and clears the instances.
class InstallerWindows final
{
public:
    // Ends the process instead of returning when the working directory has no licence text.
    explicit InstallerWindows(int screenWidth, dosfs::DosFileSystem fileSystem,
                     std::unique_ptr<dde::Conversation> conversation);
    ~InstallerWindows();
    InstallerWindows(const InstallerWindows &) = delete;
    InstallerWindows &operator=(const InstallerWindows &) = delete;

    // Shows the licence screen above the backdrop and runs the event loop until the installer is
    // asked to end. The installer's exit code is always 0.
    int exec();

private:
    dosfs::DosFileSystem m_fileSystem;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
    std::unique_ptr<TForm4> m_form4;
    std::unique_ptr<TForm5> m_form5;
};

} // namespace install
