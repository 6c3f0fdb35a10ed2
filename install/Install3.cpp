/*
 * Lays out the program-group question, connects its two buttons and then has the form scaled for
 * the screen width. The form owns the conversation it is given.
 */
#include "Install3.h"

#include "Conversation.h"
#include "ErrorReport.h"
#include "FormScaler.h"
#include "FormStyle.h"
#include "ScreenCentring.h"

#include <QLabel>
#include <QPushButton>

namespace install {

TForm3 *Form3 = nullptr;

TForm3::TForm3(int screenWidth, std::unique_ptr<dde::Conversation> conversation)
    : DDEClient(std::move(conversation))
{
    setUpForm(*this, QStringLiteral("Ledgra - QUICK INSTALL"), 387, 148);
    new shared::ScreenCentring(*this);

    Label1 = addLabel(*this, QStringLiteral("Would you like to create a new program group ?"),
                      QRect(56, 24, 274, 13), LabelSize::FitText);
    Button1 = addButton(*this, QStringLiteral("YES"), QRect(64, 64, 97, 49));
    Button2 = addButton(*this, QStringLiteral("NO"), QRect(232, 64, 97, 49));
    Label3 = addLabel(*this, QStringLiteral("Label3"), QRect(64, 128, 65, 13), LabelSize::Fixed);
    Label3->hide();

    connect(Button1, &QPushButton::clicked, this, shared::guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, shared::guarded([this] { Button2Click(); }));

    // Comes last, so that scaleForm() gets a form whose labels and buttons all exist.
    FormCreate(screenWidth);
}

// Defined here, where Conversation.h is included, because the unique_ptr member needs the complete
// type to delete it and the header only declares it.
TForm3::~TForm3() = default;

void TForm3::FormCreate(int screenWidth)
{
    shared::scaleForm(*this, screenWidth);
}

void TForm3::Button1Click()
{
}

void TForm3::Button2Click()
{
}

} // namespace install
