/*
 * Points descriptor 2 at a temporary file and, through an event filter on the application, keeps a
 * copy of its contents when the first message box shows.
 */
#include "dde/tests/StandardErrorCapture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <cstdio>
#include <unistd.h>

StandardErrorCapture::StandardErrorCapture()
{
    if (m_file.open()) {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    QCoreApplication::instance()->installEventFilter(this);
}

StandardErrorCapture::~StandardErrorCapture()
{
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_saved < 0)
        return;
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
}

QString StandardErrorCapture::text() const
{
    std::fflush(stderr);
    // Read through a second open of the file: m_file shares its offset with descriptor 2, and
    // moving that would misplace later writes.
    QFile file(m_file.fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool StandardErrorCapture::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_beforeFirstBox && event->type() == QEvent::Show && watched->inherits("QMessageBox"))
        m_beforeFirstBox = text();
    return false;
}
