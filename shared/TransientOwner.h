#pragma once

#include <QObject>

class QWidget;

namespace shared {

// Keeps the application's dialogs above one window, their owner: every dialog-type window shown
// while the owner lives, and that has no transient parent of its own, is made transient for the
// owner just before it appears. Window managers and compositors keep a transient window above the
// window it belongs to; on Wayland this is the only way a window can stay above another one, since
// "stay on top" is not granted to ordinary windows there.
class TransientOwner final : public QObject
{
    Q_OBJECT
public:
    // Watches the whole application from then on; owned by the owner and gone with it.
    explicit TransientOwner(QWidget &owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_owner;
};

} // namespace shared
