#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace dosfs {
class DosFileSystem;
}

namespace install {

// The licence-agreement screen, the installer's main window: the licence text and YES / NO.
class TForm1 final : public QWidget
{
    Q_OBJECT
public:
    // Ends the process (exit code 0) after a message when the working directory has no licence
    // text: nothing else of the installer may be created or shown then.
    explicit TForm1(int screenWidth, const dosfs::DosFileSystem &fileSystem);

    QPlainTextEdit *Memo1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

    void Button1Click();
    void Button2Click();

protected:
    // The frame's close box ends the installer as NO does.
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate(int screenWidth);
    void loadLicence();

    const dosfs::DosFileSystem &m_fileSystem;
};

extern TForm1 *Form1;

} // namespace install
