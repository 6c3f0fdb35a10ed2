#include "install/window/Install1.h"

#include "dosfs/DosFileSystem.h"
#include "dosfs/FileError.h"
#include "install/logic/Distribution.h"
#include "install/logic/LicenceText.h"
#include "install/window/EndProcess.h"
#include "install/window/FormStyle.h"
#include "install/window/Install2.h"
#include "install/window/Install4.h"
#include "shared/ErrorReport.h"
#include "shared/FormScaler.h"
#include "shared/InfoNotice.h"
#include "shared/ScreenCentring.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>
#include <stdexcept>

namespace install {

TForm1 *Form1 = nullptr;

TForm1::TForm1(int screenWidth, const dosfs::DosFileSystem &fileSystem)
    : m_fileSystem(fileSystem)
{
    setUpForm(*this, QStringLiteral("Ledgra  - QUICK INSTALL"), 397, 281);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    keepAboveBackdrop(*this);
    new shared::ScreenCentring(*this);

    Memo1 = new QPlainTextEdit(QStringLiteral("Memo1"), this);
    styleControl(*Memo1);
    Memo1->setGeometry(48, 24, 305, 145);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text can be clicked into, scrolled and copied from with the keyboard, but Tab passes it
    // by: the screen's keys are its two buttons.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setFocusPolicy(Qt::ClickFocus);
    // The no-drop pointer over the text (not its scroll bars): nothing can be dropped into it.
    // Set after the interaction flags, which set the text pointer.
    Memo1->viewport()->setCursor(Qt::ForbiddenCursor);
    Memo1->setAccessibleName(QString::fromLatin1(kLicenceFile));

    Label1 = addLabel(*this,
                      QStringLiteral("Do you accept the above license conditions?      (Only those that "
                                     "press the YES button may proceed with the installation)"),
                      QRect(56, 184, 283, 39), LabelSize::Fixed);
    Label1->setWordWrap(true);
    Button1 = addButton(*this, QStringLiteral("YES"), QRect(56, 240, 81, 33));
    Button2 = addButton(*this, QStringLiteral("NO"), QRect(248, 240, 89, 33));
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, shared::guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, shared::guarded([this] { Button2Click(); }));

    FormCreate(screenWidth);
}

void TForm1::FormCreate(int screenWidth)
{
    if (!m_fileSystem.fileExists(kLicenceFile)) {
        shared::showInformation(QStringLiteral("Sorry, integrity check failure (01) - file missing."));
        endProcess();
    }
    Memo1->clear();
    shared::scaleForm(*this, screenWidth);
    // A licence text that cannot be read is reported, and the screen goes on with an empty box.
    shared::guarded([this] { loadLicence(); })();
}

void TForm1::loadLicence()
{
    const std::runtime_error cannotOpen(std::string("Cannot open file ") + kLicenceFile);
    // Opened as a distribution file is, so that a pipe or a device of that name is refused rather
    // than waited on.
    std::optional<dosfs::File> licence;
    try {
        licence = m_fileSystem.openRead(kLicenceFile);
    } catch (const dosfs::FileError &) {
        throw cannotOpen;
    }
    QFile file;
    if (!file.open(licence->handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw cannotOpen;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw cannotOpen;
    Memo1->setPlainText(decodeLicenceText(bytes));
}

void TForm1::Button1Click()
{
    hide();
    Form2->Edit1->setText(QStringLiteral("C:\\Ledgra"));
    bringToFront(*Form4);
    bringToFront(*Form2);
}

void TForm1::Button2Click()
{
    QCoreApplication::quit();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    event->accept();
    Button2Click();
}

} // namespace install
