#include "Install5.h"

#include "ErrorReport.h"
#include "FormScaler.h"
#include "FormStyle.h"
#include "InfoNotice.h"
#include "Install2.h"
#include "ScreenCentring.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>

#include <functional>

namespace install {

TForm5 *Form5 = nullptr;

TForm5::TForm5(int screenWidth)
{
    setUpForm(*this, QStringLiteral("Ledgra - QUICK INSTALL"), 424, 171,
              shared::FormRole::Question);
    new shared::ScreenCentring(*this);

    Label1 = addLabel(*this,
                      QStringLiteral("A file with the same name already exits. Do you want to replace "
                                     "this file with the new one?"),
                      QRect(112, 8, 225, 49), LabelSize::Fixed);
    Label1->setWordWrap(true);
    Button1 = addButton(*this, QStringLiteral("Yes"), QRect(32, 64, 81, 57));
    Button2 = addButton(*this, QStringLiteral("Yes to all"), QRect(136, 64, 73, 57));
    Button3 = addButton(*this, QStringLiteral("No"), QRect(232, 64, 73, 57));
    Button4 = addButton(*this, QStringLiteral("Quit"), QRect(328, 64, 73, 57));
    Label2 = addLabel(*this, QStringLiteral("Installing file..."), QRect(56, 144, 0, 0),
                      LabelSize::FitText);
    Label3 = addLabel(*this, QStringLiteral("File no:"), QRect(304, 136, 43, 13), LabelSize::Fixed);
    Label4 = addLabel(*this, QStringLiteral("0"), QRect(368, 136, 5, 13), LabelSize::Fixed);
    Label5 = addLabel(*this, QStringLiteral("1"), QRect(360, 152, 33, 13), LabelSize::Fixed);
    for (QLabel *hidden : {Label3, Label4, Label5}) {
        hidden->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        hidden->hide();
    }
    Button1->setFocus();
    keepAboveBackdrop(*this);

    connect(Button1, &QPushButton::clicked, this, shared::guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, shared::guarded([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, shared::guarded([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, shared::guarded([this] { Button4Click(); }));

    FormCreate(screenWidth);
}

void TForm5::FormCreate(int screenWidth)
{
    shared::scaleForm(*this, screenWidth);
}

int TForm5::number(const QLabel &label)
{
    return label.text().toInt();
}

void TForm5::setNumber(QLabel &label, int value)
{
    setCaption(label, QString::number(value));
}

void TForm5::showFile(int position)
{
    setCaption(*Label2, QStringLiteral("Installing file...") + Form2->fileName(position));
}

bool TForm5::handleEvents()
{
    QCoreApplication::processEvents();
    return !abandoned_;
}

void TForm5::copyOn(const std::function<void(int size)> &loop)
{
    // A press while an answer's copy lets events through would start a second copy inside it.
    if (copying_)
        return;
    const QScopedValueRollback<bool> busy(copying_, true);
    loop(Form2->fileCount());
}

// Yes: replaces the file in question, then copies on until the next file that is already there.
void TForm5::Button1Click()
{
    copyOn([this](int size) {
        for (;;) {
            if (!handleEvents())
                return;
            const int n = number(*Label5);
            if (!handleEvents())
                return;
            Form2->CopySetFile(n - 1);
            if (n == size)
                return Form2->FinishCopy();
            setNumber(*Label5, n + 1);
            setNumber(*Label4, number(*Label4) + 1);
            showFile(n);
            if (Form2->destinationExists(n))
                return;
        }
    });
}

// Yes to all: replaces or creates every file from the one in question to the last.
void TForm5::Button2Click()
{
    copyOn([this](int size) {
        for (;;) {
            if (!handleEvents())
                return;
            const int n = number(*Label4) + 1;
            setNumber(*Label5, n);
            showFile(n - 1);
            if (!handleEvents())
                return;
            Form2->CopySetFile(n - 1);
            setNumber(*Label4, number(*Label4) + 1);
            if (n == size)
                return Form2->FinishCopy();
        }
    });
}

// No: keeps the file in question, then copies on until the next file that is already there.
void TForm5::Button3Click()
{
    copyOn([this](int size) {
        if (number(*Label4) == size - 1)
            return Form2->FinishCopy();
        setNumber(*Label4, number(*Label4) + 1);
        setNumber(*Label5, number(*Label4) + 1);
        for (;;) {
            if (!handleEvents())
                return;
            const int m = number(*Label5);
            showFile(m - 1);
            if (Form2->destinationExists(m - 1))
                return;
            if (!handleEvents())
                return;
            Form2->CopySetFile(m - 1);
            if (m == size)
                return Form2->FinishCopy();
            setNumber(*Label5, m + 1);
            setNumber(*Label4, number(*Label4) + 1);
        }
    });
}

// Quit: abandons the installation; what was copied so far stays. Pressed while an answer copies,
// it also ends that copy: the loop stops at its next turn, so no later file is written.
void TForm5::Button4Click()
{
    if (abandoned_)
        return;
    abandoned_ = true;
    shared::showInformation(QStringLiteral("Program NOT installed succesfully!"));
    QCoreApplication::quit();
}

void TForm5::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (isVisible())
        Button4Click();
}

} // namespace install
