#include "shared/ErrorReport.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

#include <stdexcept>

namespace shared {

void showErrorReport(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    message + QLatin1Char('.'), QMessageBox::Ok);
    box.exec();
}

void reportCurrentException() noexcept
{
    try {
        try {
            throw;
        } catch (const std::exception &e) {
            showErrorReport(QString::fromUtf8(e.what()));
        } catch (...) {
            showErrorReport(QStringLiteral("Unknown exception"));
        }
    } catch (...) {
        // Nothing can be shown: the report itself failed. Dropping it keeps the loop alive.
    }
}

} // namespace shared
