/*
 * Converts design pixels to screen pixels and supplies the screen width to convert with.
 */
#include "shared/Scaling.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdint>

namespace shared {

int scaled(int q, int screenWidth)
{
    const std::int64_t num = std::int64_t{q} * screenWidth;
    const std::int64_t den = kDesignScreenWidth;
    // Adding den rounds halves up: 2 at 800 gives (3200 + 640) / 1280 = 3.
    const std::int64_t magnitude = ((num < 0 ? -num : num) * 2 + den) / (2 * den);
    return static_cast<int>(num < 0 ? -magnitude : magnitude);
}

int primaryScreenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : kDesignScreenWidth;
}

} // namespace shared
