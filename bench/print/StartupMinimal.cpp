// The floor for the printer's start-up: a minimal Qt main window with a menu bar, a label and a
// button (a window with no text never loads fonts, so it would be no fair floor). Ends at its
// first showing.
#include "FirstShow.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    exitAtFirstShownWindow(app);
    QMainWindow window;
    window.menuBar()->addAction(QStringLiteral("&Settings"));
    auto *client = new QWidget(&window);
    auto *label = new QLabel(QStringLiteral("Ledgra  V4.0"), client);
    label->move(168, 8);
    auto *button = new QPushButton(QStringLiteral("Print"), client);
    button->setGeometry(312, 24, 105, 41);
    window.setCentralWidget(client);
    window.resize(442, 156 + window.menuBar()->sizeHint().height());
    window.show();
    return QApplication::exec();
}
