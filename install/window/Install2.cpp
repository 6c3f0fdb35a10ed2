#include "install/window/Install2.h"

#include "dosfs/DosFileSystem.h"
#include "install/core/CopySetFile.h"
#include "install/logic/Distribution.h"
#include "install/logic/TargetDirCheck.h"
#include "install/logic/TargetDirHint.h"
#include "install/window/EndProcess.h"
#include "install/window/FormStyle.h"
#include "install/window/Install3.h"
#include "install/window/Install5.h"
#include "shared/ErrorReport.h"
#include "shared/FormScaler.h"
#include "shared/InfoNotice.h"
#include "shared/ScreenCentring.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>

namespace install {

TForm2 *Form2 = nullptr;

namespace {

std::string dosPath(const QString &directory, const QString &name)
{
    return (directory + QLatin1Char('\\') + name).toStdString();
}

} // namespace

TForm2::TForm2(int screenWidth, const dosfs::DosFileSystem &fileSystem)
    : SourceDir(QString::fromStdString(fileSystem.currentDirectory())), m_fileSystem(fileSystem)
{
    setUpForm(*this, QStringLiteral("Ledgra - QUICK INSTALL"), 438, 138);
    new shared::ScreenCentring(*this);

    Label1 = addLabel(*this, QStringLiteral("Enter target directory:"), QRect(32, 32, 125, 13),
                      LabelSize::FitText);
    Edit1 = new QLineEdit(this);
    styleControl(*Edit1);
    Edit1->setGeometry(168, 32, 201, 21);
    Edit1->setAccessibleName(Label1->text());
    Label1->setBuddy(Edit1);
    Button1 = addButton(*this, QStringLiteral("INSTALL"), QRect(64, 72, 129, 41));
    Button2 = addButton(*this, QStringLiteral("QUIT"), QRect(264, 72, 121, 41));
    ListBox1 = new QListWidget(this);
    ListBox1->hide();
    Edit1->setFocus();
    keepAboveBackdrop(*this);

    connect(Button1, &QPushButton::clicked, this, shared::guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, shared::guarded([this] { Button2Click(); }));
    connect(Edit1, &QLineEdit::textChanged, this, &TForm2::describeTarget);
    describeTarget(Edit1->text());

    FormCreate(screenWidth);
}

// Says where the typed directory is on this computer (drive C: is the home folder), as the user
// types. The tooltip is rich text made from escaped plain text, so that markup typed into the
// entry shows as typed, one line a sentence: wrapped, a path would break at its slashes.
void TForm2::describeTarget(const QString &text)
{
    const QString hint = targetDirHint(m_fileSystem, text);
    Edit1->setToolTip(QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(hint.toHtmlEscaped()));
    Edit1->setAccessibleDescription(hint);
}

void TForm2::FormCreate(int screenWidth)
{
    shared::scaleForm(*this, screenWidth);
}

void TForm2::Button1Click()
{
    // A press while this very copy lets events through would start a second copy inside the first.
    if (m_copying)
        return;
    const QString t = Edit1->text();
    switch (checkTargetDir(t, SourceDir)) {
    case TargetDirVerdict::InvalidPath:
        return refuse(QStringLiteral("Invalid directory path!"));
    case TargetDirVerdict::SameAsSource:
        return refuse(QStringLiteral("Source and destination paths cannot be the same!"));
    case TargetDirVerdict::Accepted:
        break;
    }
    if (reachesSourceDir(m_fileSystem, t, SourceDir))
        return refuse(QStringLiteral("Source and destination paths cannot be the same!"));

    ListBox1->clear();
    ListBox1->addItems(installFileSet());

    const std::string target = t.toStdString();
    if (!m_fileSystem.directoryExists(target) && !m_fileSystem.makeDirectory(target))
        return refuse(QStringLiteral("Invalid directory path!"));

    m_targetDir = t;
    Form3->setTargetDir(t);
    copyOn(CopyAnswer::Install);
}

void TForm2::Button2Click()
{
    endProcess();
}

void TForm2::refuse(const QString &message)
{
    shared::showInformation(message);
    Edit1->setFocus();
}

int TForm2::fileCount() const
{
    return ListBox1->count();
}

QString TForm2::fileName(int position) const
{
    return ListBox1->item(position)->text();
}

bool TForm2::destinationExists(int position) const
{
    return m_fileSystem.fileExists(dosPath(m_targetDir, fileName(position)));
}

void TForm2::CopySetFile(int position) const
{
    install::CopySetFile(m_fileSystem, fileName(position).toStdString(), m_targetDir.toStdString());
}

void TForm2::copyOn(CopyAnswer answer)
{
    // A press while this very copy lets events through would start a second copy inside the first.
    if (m_copying)
        return;
    const QScopedValueRollback<bool> busy(m_copying, true);
    CopySequence sequence(answer, fileCount(), *Form5);
    CopyStep step = sequence.next();
    while (carryOut(answer, step))
        step = step.kind == CopyStep::Kind::Check ? sequence.found(destinationExists(step.position))
                                                  : sequence.next();
}

bool TForm2::carryOut(CopyAnswer answer, const CopyStep &step)
{
    switch (step.kind) {
    case CopyStep::Kind::HandleEvents:
        QCoreApplication::processEvents();
        return !Form5->abandoned();
    case CopyStep::Kind::Show:
        Form5->showFile(fileName(step.position));
        return true;
    case CopyStep::Kind::Check: // answered by copyOn()
        return true;
    case CopyStep::Kind::Copy:
        CopySetFile(step.position);
        return true;
    case CopyStep::Kind::Ask:
        // INSTALL hands over to the question; an answer leaves it shown, now about this file.
        if (answer == CopyAnswer::Install) {
            bringToFront(*Form5);
            hide();
        }
        return false;
    case CopyStep::Kind::Finish:
        FinishCopy();
        return false;
    }
    return false;
}

void TForm2::FinishCopy()
{
    bringToFront(*Form3);
    Form3->setTargetDir(m_targetDir);
    hide();
    Form5->hide();
}

} // namespace install
