#pragma once

#include <QWidget>

class QCloseEvent;
class QLabel;
class QPushButton;

namespace ledgra {

class SpinEdit;

// The stave-width dialog: a spin box holding the stave width (1 to 10, "2" at start-up) and
// "OK", which brings the main window back. Not modal; every change takes effect at once.
class TForm6 final : public QWidget
{
    Q_OBJECT
public:
    // Builds the dialog, hidden, for a screen screenWidth pixels wide.
    explicit TForm6(int screenWidth);
    ~TForm6() override;

    QLabel *Label1;
    QLabel *Label2;
    SpinEdit *SpinEdit1;
    QPushButton *Button1;

    // StaveWidth, the spin box's value brought into 1..10, as the print command uses it.
    int staveWidth() const;

    void SpinEdit1Change();
    void Button1Click();

protected:
    // Closing through the frame is "OK".
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate(int screenWidth);
};

// The single instance, set by the start-up block.
extern TForm6 *Form6;

} // namespace ledgra
