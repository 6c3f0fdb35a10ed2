#pragma once

#include <QObject>

class QWidget;

namespace shared {

// Centres a window on its screen the first time it is shown, after it has been scaled; later
// showings leave it wherever it was when it was hidden.
class ScreenCentring final : public QObject
{
    Q_OBJECT
public:
    // Installs itself on the window and is owned by it.
    explicit ScreenCentring(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
};

} // namespace shared
