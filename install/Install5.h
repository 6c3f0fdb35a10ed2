#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace install {

// The overwrite question, shown when the copy reaches a file that already lies in the target
// directory. Each answer carries the copy on from that file; the position the copy has reached
// lives in the hidden labels Label4 (0-based) and Label5 (1-based).
class TForm5 final : public QWidget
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

protected:
    // The frame's close box abandons the installation as Quit does, during a copy as well.
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate(int screenWidth);
    // Runs an answer's copy loop with the number of files in the set, unless one already runs.
    void copyOn(const std::function<void(int size)> &loop);
    // Lets pending events be handled; false once they abandoned the installation, when the copy
    // must stop before its next file.
    bool handleEvents();
    void showFile(int position);
    static int number(const QLabel &label);
    static void setNumber(QLabel &label, int value);

    bool copying_ = false;
    bool abandoned_ = false;
};

extern TForm5 *Form5;

} // namespace install
