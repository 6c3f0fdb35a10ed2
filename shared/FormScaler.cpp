/*
 * Resizes a laid-out window in place: scaleForm notes the client size, scales the window's own
 * font, walks the widget tree parent before child, and sets the client and window sizes last. The
 * factors apply to whatever geometry and fonts are found, so a second call would scale everything
 * again.
 */
#include "shared/FormScaler.h"

#include "shared/Scaling.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QRect>
#include <QWidget>

namespace shared {
namespace {

// At 800, x = 1 with width 1 has edges 1 and 3 (2.5 rounded up), so the width becomes 2.
QRect scaledRect(const QRect &r, int m)
{
    const int left = scaled(r.x(), m);
    const int top = scaled(r.y(), m);
    return {left, top, scaled(r.x() + r.width(), m) - left, scaled(r.y() + r.height(), m) - top};
}

void scaleOwnFont(QWidget &w, int m)
{
    // An inherited font is left alone: setting it here would detach the widget from its parent's
    // font and scale the size twice.
    if (!w.testAttribute(Qt::WA_SetFont))
        return;
    QFont f = w.font();
    if (f.pointSizeF() > 0)
        f.setPointSize(scaled(qRound(f.pointSizeF()), m));
    else if (f.pixelSize() > 0)
        f.setPixelSize(scaled(f.pixelSize(), m));
    w.setFont(f);
}

void scaleChildren(QWidget &parent, int m)
{
    const auto children = parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        child->setGeometry(scaledRect(child->geometry(), m));
        scaleOwnFont(*child, m);
        scaleChildren(*child, m);
    }
    // Sizes that depend on fonts are settled once every font below this parent is final.
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        if (child->property(kAutoSizeProperty).toBool())
            child->adjustSize();
        else if (auto *edit = qobject_cast<QLineEdit *>(child))
            edit->resize(edit->width(), edit->sizeHint().height());
    }
}

} // namespace

void scaleForm(QWidget &window, int screenWidth)
{
    if (screenWidth == kDesignScreenWidth)
        return;
    auto *mainWindow = qobject_cast<QMainWindow *>(&window);
    QWidget *client = mainWindow && mainWindow->centralWidget() ? mainWindow->centralWidget() : &window;
    const QSize clientSize(scaled(client->width(), screenWidth), scaled(client->height(), screenWidth));

    scaleOwnFont(window, screenWidth);
    scaleChildren(*client, screenWidth);

    if (client == &window) {
        window.resize(clientSize);
    } else {
        // The menu bar lies outside the client area, so the window needs its height on top.
        const int menuHeight = mainWindow->menuBar() ? mainWindow->menuBar()->sizeHint().height() : 0;
        client->resize(clientSize);
        window.resize(clientSize.width(), clientSize.height() + menuHeight);
    }
}

} // namespace shared
