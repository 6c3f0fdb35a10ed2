#include "ledgra/window/Ledgra1.h"

#include "ledgra/layout/SheetLayout.h"
#include "ledgra/text/TimeFormat.h"
#include "ledgra/window/SpinEdit.h"
#include "ledgra/window/ledgra6.h"
#include "print/core/PrintError.h"
#include "print/core/PrintLimits.h"
#include "shared/ErrorReport.h"
#include "shared/FormAccessibility.h"
#include "shared/FormScaler.h"
#include "shared/InfoNotice.h"
#include "shared/ScreenCentring.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace ledgra {

TForm1 *Form1 = nullptr;

namespace {

constexpr int kMaxPrintRun = print::kMaxSheets;

QFont sansSerif(int points, bool bold)
{
    return QFont(QStringLiteral("MS Sans Serif"), points, bold ? QFont::Bold : QFont::Normal);
}

QPushButton *makeButton(const QString &text, QRect rect, int points, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setGeometry(rect);
    button->setFont(sansSerif(points, true));
    button->setAccessibleName(text);
    // No button of the window answers Enter.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel *makeAutoSizeLabel(const QString &text, QPoint at, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setProperty(shared::kAutoSizeProperty, true);
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

TForm1::TForm1(int screenWidth, std::unique_ptr<print::PrintService> printer)
    : m_printer(std::move(printer))
{
    setWindowTitle(QStringLiteral("Ledgra"));
    QFont windowFont(QStringLiteral("System"));
    windowFont.setPixelSize(13);
    setFont(windowFont);

    auto *client = new QWidget(this);
    setCentralWidget(client);
    QPalette black = client->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    black.setColor(QPalette::ButtonText, Qt::black);
    client->setPalette(black);

    // The bevel is the first child, so every other control lies above it, and the only member
    // of a layout, so it follows the client area while the other controls keep their places.
    Bevel1 = new QFrame(client);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    shared::presentAsDecoration(*Bevel1);
    auto *bevelLayout = new QVBoxLayout(client);
    bevelLayout->setContentsMargins(0, 0, 0, 0);
    bevelLayout->addWidget(Bevel1);

    Label3 = makeAutoSizeLabel(QStringLiteral("Ledgra  V4.0"), {168, 8}, sansSerif(8, true), client);
    Label3->setAccessibleName(Label3->text());

    GroupBox1 = new QGroupBox(client);
    GroupBox1->setGeometry(24, 24, 137, 81);
    GroupBox1->setFont(sansSerif(8, true));
    RadioButton1 = new QRadioButton(QStringLiteral("Full Score"), GroupBox1);
    RadioButton1->setGeometry(8, 8, 113, 25);
    RadioButton1->setAccessibleName(RadioButton1->text());
    RadioButton2 = new QRadioButton(QStringLiteral("Short Score "), GroupBox1);
    RadioButton2->setGeometry(8, 48, 121, 25);
    RadioButton2->setAccessibleName(RadioButton2->text());

    // The counter: red on black, centred; its accessible name follows its text.
    Label2 = new QLabel(client);
    Label2->setGeometry(176, 48, 49, 33);
    Label2->setFont(sansSerif(18, true));
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setAutoFillBackground(true);
    QPalette counter = Label2->palette();
    counter.setColor(QPalette::Window, Qt::black);
    counter.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(counter);

    Button3 = makeButton(QStringLiteral("+"), {248, 24, 41, 41}, 12, client);
    Button4 = makeButton(QStringLiteral("-"), {248, 72, 41, 41}, 18, client);
    Button1 = makeButton(QStringLiteral("Print"), {312, 24, 105, 41}, 8, client);
    Button2 = makeButton(QStringLiteral("Quit"), {312, 72, 105, 41}, 8, client);

    // The clock: empty until the first tick; its accessible name follows its text.
    Label1 = makeAutoSizeLabel(QString(), {339, 128}, sansSerif(8, false), client);

    Settings = menuBar();
    // The item stands on the window's own bar, as laid out, not in a global menu.
    Settings->setNativeMenuBar(false);
    Settings->setFont(QApplication::font(Settings));
    Exit1 = Settings->addAction(QStringLiteral("&Stave width setting"));

    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, Button3);
    QWidget::setTabOrder(Button3, Button4);
    QWidget::setTabOrder(Button4, RadioButton1);
    QWidget::setTabOrder(RadioButton1, RadioButton2);
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, shared::guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, shared::guarded([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, shared::guarded([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, shared::guarded([this] { Button4Click(); }));
    connect(Exit1, &QAction::triggered, this, shared::guarded([this] { Exit1Click(); }));
    connect(m_printer.get(), &print::PrintService::dialogFinished, this,
            shared::guarded([this](bool confirmed) {
                if (confirmed)
                    printConfirmed();
            }));
    connect(m_printer.get(), &print::PrintService::readyForDocument, this,
            shared::guarded([this] { printNextSheet(); }));
    // A failure of the print service reaches the default error report, which shows its text.
    connect(m_printer.get(), &print::PrintService::failed, this,
            shared::guarded([](const print::Failure &failure) { throw print::PrintFailure(failure); }));
    connect(m_printer.get(), &print::PrintService::notice, this,
            [](const QString &message) { shared::showInformation(message); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, shared::guarded([this] { Timer1Timer(); }));
    Timer1->start();

    // Designed client area; scaling below starts from it.
    client->resize(442, 156);
    resize(442, 156 + Settings->sizeHint().height());
    new shared::ScreenCentring(*this);

    FormCreate(screenWidth);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(int screenWidth)
{
    shared::scaleForm(*this, screenWidth);
    Label2->setText(QStringLiteral("1"));
    RadioButton1->setChecked(true);
    show();
}

int TForm1::printRun() const
{
    return Label2->text().toInt();
}

void TForm1::Button1Click()
{
    m_printer->showPrintDialog(this);
}

void TForm1::printConfirmed()
{
    m_printer->setPenWidth(Form6->staveWidth());
    m_sheetsPrinted = 0;
    m_printing = true;
}

void TForm1::printNextSheet()
{
    if (!m_printing)
        return;
    // The end-of-sheet test, made once the sheet before has been spooled: "+" and "-" clicked
    // meanwhile decide. The first sheet is printed before the run is first read.
    if (m_sheetsPrinted > 0 && m_sheetsPrinted >= printRun()) {
        m_printing = false;
        m_printer->endPrintCommand();
        return;
    }
    // Every sheet is a document of its own. The score choice is looked at for every sheet,
    // since it may change while a sheet is spooled.
    const auto drawOnPage = [this](ScoreKind kind) {
        const QSize page = m_printer->pageSize();
        drawSheet(page.width(), page.height(), kind, [this](int x1, int y1, int x2, int y2) {
            m_printer->moveAndDraw(QPoint(x1, y1), QPoint(x2, y2));
        });
    };
    ++m_sheetsPrinted;
    m_printer->beginDocument();
    if (RadioButton1->isChecked())
        drawOnPage(ScoreKind::Full);
    if (RadioButton2->isChecked())
        drawOnPage(ScoreKind::Short);
    m_printer->endDocument();
}

void TForm1::Button2Click()
{
    QCoreApplication::quit();
}

void TForm1::Button3Click()
{
    const int n = printRun();
    if (n >= kMaxPrintRun) {
        shared::showInformation(QStringLiteral("Sorry, maximum print run is 500 pages."));
        return;
    }
    Label2->setText(QString::number(n + 1));
}

void TForm1::Button4Click()
{
    int n = printRun();
    if (n > 1)
        --n;
    Label2->setText(QString::number(n));
}

void TForm1::Timer1Timer()
{
    Label1->setText(formatLongTime(QLocale(), QTime::currentTime()));
    Label1->adjustSize();
}

void TForm1::Exit1Click()
{
    Form6->show();
    Form6->raise();
    Form6->activateWindow();
    hide();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing the main window is "Quit": the program ends when control is back in the event
    // loop, and until then the window stays as it is.
    event->ignore();
    shared::guarded([this] { Button2Click(); })();
}

} // namespace ledgra
