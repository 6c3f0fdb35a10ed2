#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryFile>

#include <optional>

// Sends what the process writes to standard error (descriptor 2) into a file of its own for as
// long as it lives, so a test can read it; then standard error is what it was before. It also
// notes what had been written when the first message box showed.
class StandardErrorCapture final : public QObject
{
public:
    StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;
    ~StandardErrorCapture() override;

    // Everything written so far.
    QString text() const;
    // What had been written when the first message box showed; nothing if none did.
    const std::optional<QString> &beforeFirstMessageBox() const { return m_beforeFirstBox; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTemporaryFile m_file;
    int m_saved = -1;
    std::optional<QString> m_beforeFirstBox;
};
