#pragma once

#include "print/ui/PrintService.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QCloseEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace ledgra {

// The score-sheet printer's main window: the print-run counter with "+" and "-", the choice of
// full or short score, Print and Quit, a clock, and the menu command that opens the stave-width
// dialog. The counter's only store is the text of Label2; the score kind is the checked radio
// button.
class TForm1 final : public QMainWindow
{
    Q_OBJECT
public:
    // Builds the window for a screen screenWidth pixels wide and shows it. The print service is
    // kept for the program's life; it also owns the print dialog.
    TForm1(int screenWidth, std::unique_ptr<print::PrintService> printer);
    ~TForm1() override;

    // The print run: the counter's text read as a decimal integer.
    int printRun() const;

    // Controls, under their designer names, for the handlers and for the stave-width dialog.
    QFrame *Bevel1;
    QLabel *Label3;
    QGroupBox *GroupBox1;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QLabel *Label2;
    QPushButton *Button3;
    QPushButton *Button4;
    QPushButton *Button1;
    QPushButton *Button2;
    QLabel *Label1;
    QTimer *Timer1;
    QMenuBar *Settings;
    QAction *Exit1;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Timer1Timer();
    void Exit1Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate(int screenWidth);
    // The print command goes on as the print service answers: once its dialog is confirmed, and
    // each time the service can take the next sheet.
    void printConfirmed();
    void printNextSheet();

    std::unique_ptr<print::PrintService> m_printer;
    bool m_printing = false;
    int m_sheetsPrinted = 0;
};

// The single instance, set by the start-up block.
extern TForm1 *Form1;

} // namespace ledgra
