#include "shared/InfoNotice.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

namespace shared {

void showInformation(const QString &text)
{
    // No parent: a parentless dialog is centred on the screen, not on whichever window is active.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok);
    QAbstractButton *ok = box.button(QMessageBox::Ok);
    box.setDefaultButton(qobject_cast<QPushButton *>(ok));
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace shared
