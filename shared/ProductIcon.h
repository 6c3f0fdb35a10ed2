#pragma once

#include <QIcon>

namespace shared {

// The product's icon for windows: the icon theme's "org.ledgra.Ledgra" (the packages install it,
// and a theme may draw its own), else the one built into the program, bitmaps of every usual size
// rendered from the same SVG when the program is built, so that no image plugin is needed to
// show it.
QIcon productIcon();

} // namespace shared
