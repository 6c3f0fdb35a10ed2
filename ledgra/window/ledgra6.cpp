#include "ledgra/window/ledgra6.h"

#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/SpinEdit.h"
#include "print/core/PrintLimits.h"
#include "shared/ErrorReport.h"
#include "shared/FormAccessibility.h"
#include "shared/FormScaler.h"
#include "shared/ScreenCentring.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace ledgra {

TForm6 *Form6 = nullptr;

namespace {

using print::kMaxStaveWidth;
using print::kMinStaveWidth;

QLabel *makeAutoSizeLabel(const QString &text, QPoint at, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAccessibleName(text);
    label->setProperty(shared::kAutoSizeProperty, true);
    label->move(at);
    return label;
}

} // namespace

TForm6::TForm6(int screenWidth)
{
    shared::presentAsWindow(*this);
    setWindowTitle(QStringLiteral("Ledgra "));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    Label1 = makeAutoSizeLabel(QStringLiteral("Stave width setting:"), {64, 8}, this);
    Label1->setFont(QFont(QStringLiteral("MS Sans Serif"), 8, QFont::Bold));
    QPalette black = Label1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(black);
    Label1->adjustSize();

    Label2 = makeAutoSizeLabel(QStringLiteral("Stave width:"), {40, 48}, this);
    Label2->adjustSize();

    SpinEdit1 = new SpinEdit(kMinStaveWidth, kMaxStaveWidth, this);
    SpinEdit1->setGeometry(104, 40, 41, 22);
    SpinEdit1->setValue(2);
    Label2->setBuddy(SpinEdit1);
    // Screen readers look for a label beside the control they name, and the entry lies inside the
    // spin box, so it carries the label's text itself.
    SpinEdit1->lineEdit()->setAccessibleName(Label2->text());

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(184, 40, 49, 25);
    Button1->setAccessibleName(Button1->text());
    Button1->setAutoDefault(false);
    QWidget::setTabOrder(SpinEdit1, Button1);
    // The first tab stop has the focus when the dialog first opens; later openings keep
    // whichever control had it.
    Button1->setFocus();

    connect(SpinEdit1, &SpinEdit::textChanged, this, shared::guarded([this] { SpinEdit1Change(); }));
    connect(Button1, &QPushButton::clicked, this, shared::guarded([this] { Button1Click(); }));

    resize(247, 72);
    new shared::ScreenCentring(*this);
    FormCreate(screenWidth);
}

TForm6::~TForm6() = default;

void TForm6::FormCreate(int screenWidth)
{
    shared::scaleForm(*this, screenWidth);
}

void TForm6::SpinEdit1Change()
{
    if (SpinEdit1->value() >= kMaxStaveWidth)
        SpinEdit1->setValue(kMaxStaveWidth);
}

int TForm6::staveWidth() const
{
    return std::clamp(SpinEdit1->value(), kMinStaveWidth, kMaxStaveWidth);
}

void TForm6::Button1Click()
{
    // Leaving the box corrects a value below the range, but "OK" may be pressed without the focus
    // leaving it (through assistive technology, or a click that activates the window): correct it
    // here as well, before the main window comes back.
    SpinEdit1->correct();
    Form1->show();
    Form1->raise();
    Form1->activateWindow();
    hide();
}

void TForm6::closeEvent(QCloseEvent *event)
{
    // As a click on "OK" would: the focus leaves the box first, so a value below the range is
    // corrected before the main window comes back.
    event->ignore();
    shared::guarded([this] {
        Button1->setFocus(Qt::MouseFocusReason);
        Button1Click();
    })();
}

} // namespace ledgra
