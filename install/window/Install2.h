#pragma once

#include "install/core/CopySequence.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace dosfs {
class DosFileSystem;
}

namespace install {

// The target-directory screen: checks the directory typed, creates it when missing and copies the
// distribution files into it, handing over to the overwrite question at the first file that is
// already there. The copy, for INSTALL and for each answer of the overwrite question, runs here.
class TForm2 final : public QWidget
{
    Q_OBJECT
public:
    explicit TForm2(int screenWidth, const dosfs::DosFileSystem &fileSystem);

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QListWidget *ListBox1 = nullptr;  // hidden: the distribution files, in copy order

    // The installer's working directory as a DOS path, taken when the window was created.
    const QString SourceDir;

    void Button1Click();
    [[noreturn]] void Button2Click();

    // The directory that last passed the checks of INSTALL; the copy only ever uses this one,
    // whatever the entry holds meanwhile.
    const QString &TargetDir() const { return m_targetDir; }
    // Carries the copy on, for INSTALL or for an answer about the file in question, until it asks
    // about a file, finishes, is abandoned, or throws the failure of a file (the file-error
    // exception or ELZCOPYERROR), with the position left at that file. A call while the copy
    // runs, among the events it lets through, is ignored.
    void copyOn(CopyAnswer answer);
    // Hands over to the program-group question.
    void FinishCopy();

private:
    void FormCreate(int screenWidth);
    void refuse(const QString &message);
    void describeTarget(const QString &text);
    int fileCount() const;
    QString fileName(int position) const;
    // A file (not a directory) of that name already lies in the target directory.
    bool destinationExists(int position) const;
    // Copies one distribution file from the working directory into the target directory,
    // expanding it when it is compressed.
    void CopySetFile(int position) const;
    // Carries one step out; false once the copy has ended or was abandoned.
    bool carryOut(CopyAnswer answer, const CopyStep &step);

    const dosfs::DosFileSystem &m_fileSystem;
    QString m_targetDir;
    bool m_copying = false;
};

extern TForm2 *Form2;

} // namespace install
