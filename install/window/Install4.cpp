#include "install/window/Install4.h"

#include "install/window/FormStyle.h"
#include "shared/FormScaler.h"
#include "shared/TransientOwner.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>

namespace install {

TForm4 *Form4 = nullptr;

TForm4::TForm4(int screenWidth)
{
    setUpForm(*this, QStringLiteral("Quick Install"), 429, 317);
    QFont windowFont(QStringLiteral("Arial"));
    windowFont.setPixelSize(29);
    windowFont.setBold(true);
    setFont(windowFont);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0, 0, 160));
    setPalette(background);
    setAutoFillBackground(true);

    Label1 = addLabel(*this, QStringLiteral("Ledgra V4.0"), QRect(16, 24, 126, 24), LabelSize::FitText);
    QFont labelFont(QStringLiteral("MS Sans Serif"));
    labelFont.setPointSize(14);
    labelFont.setBold(true);
    labelFont.setItalic(true);
    Label1->setFont(labelFont);
    QPalette white = Label1->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(white);
    Label1->adjustSize();

    // Every screen and message box is kept above the backdrop by its window system.
    new shared::TransientOwner(*this);

    FormCreate(screenWidth);
    // The window manager maximises it; where there is none, the geometry covers the screen all the same.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
}

void TForm4::FormCreate(int screenWidth)
{
    shared::scaleForm(*this, screenWidth);
}

} // namespace install
