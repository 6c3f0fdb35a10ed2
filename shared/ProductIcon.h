#pragma once

#include <QIcon>

namespace shared {

// The product's icon for windows: the one built into the program, bitmaps rendered from the
// packaging's SVG when the program is built, in the sizes window managers and task bars draw
// (16 to 64 pixels), so that showing it needs no image plugin and reads no icon theme (a
// theme's lookup would cost the start-up some 10 ms). Docks and menus take the desktop entry's
// icon from the theme as they always do.
QIcon productIcon();

} // namespace shared
