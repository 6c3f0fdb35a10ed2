#include "install/window/Install5.h"

#include "install/window/FormStyle.h"
#include "install/window/Install2.h"
#include "shared/ErrorReport.h"
#include "shared/FormScaler.h"
#include "shared/InfoNotice.h"
#include "shared/ScreenCentring.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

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

int TForm5::zeroBased() const
{
    return Label4->text().toInt();
}

void TForm5::setZeroBased(int position)
{
    setCaption(*Label4, QString::number(position));
}

int TForm5::oneBased() const
{
    return Label5->text().toInt();
}

void TForm5::setOneBased(int number)
{
    setCaption(*Label5, QString::number(number));
}

void TForm5::showFile(const QString &name)
{
    setCaption(*Label2, QStringLiteral("Installing file...") + name);
}

// Yes: replaces the file in question, then copies on until the next file that is already there.
void TForm5::Button1Click()
{
    Form2->copyOn(CopyAnswer::Yes);
}

// Yes to all: replaces or creates every file from the one in question to the last.
void TForm5::Button2Click()
{
    Form2->copyOn(CopyAnswer::YesToAll);
}

// No: keeps the file in question, then copies on until the next file that is already there.
void TForm5::Button3Click()
{
    Form2->copyOn(CopyAnswer::No);
}

// Quit: abandons the installation; what was copied so far stays. Pressed while an answer copies,
// it also ends that copy: it stops where the events were handled, so no later file is written.
void TForm5::Button4Click()
{
    if (m_abandoned)
        return;
    m_abandoned = true;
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
