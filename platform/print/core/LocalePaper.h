#pragma once

#include <QPageSize>

namespace print {

// The paper a locale's paper size (in millimetres, as the C library reports it) stands for:
// US Letter for 216 x 279, else A4, the paper of most of the world.
QPageSize paperForLocaleSize(int widthMm, int heightMm);

// The paper of the user's locale (LC_PAPER): what a sheet is laid out on where nothing else
// names a paper, in the window and on the command line alike.
QPageSize localePaper();

} // namespace print
