// The least a Qt Widgets program can do: show one window. Ends at its first showing.
#include "FirstShow.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    exitAtFirstShownWindow(app);
    QWidget window;
    window.resize(442, 156);
    window.show();
    return QApplication::exec();
}
