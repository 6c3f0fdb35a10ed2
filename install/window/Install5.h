#pragma once

#include "install/core/CopySequence.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace install {

// The overwrite question, shown when the copy reaches a file that already lies in the target
// directory. Each answer carries the copy on from that file; the position the copy has reached
// lives in the hidden labels Label4 (0-based) and Label5 (1-based), which the copy sequence
// reads and writes through this window's CopyPosition.
class TForm5 final : public QWidget, public CopyPosition
{
    Q_OBJECT
public:
    explicit TForm5(int screenWidth);

    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;  // Yes
    QPushButton *Button2 = nullptr;  // Yes to all
    QPushButton *Button3 = nullptr;  // No
    QPushButton *Button4 = nullptr;  // Quit
    QLabel *Label2 = nullptr;        // the file in question, or the one being copied
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    // Names the file in question, or the one being copied.
    void showFile(const QString &name);
    // Quit has been given (or the close box used): a copy under way stops before its next file.
    bool abandoned() const { return m_abandoned; }

    int zeroBased() const override;
    void setZeroBased(int position) override;
    int oneBased() const override;
    void setOneBased(int number) override;

protected:
    // The frame's close box abandons the installation as Quit does, during a copy as well.
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate(int screenWidth);

    bool m_abandoned = false;
};

extern TForm5 *Form5;

} // namespace install
