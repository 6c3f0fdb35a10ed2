#pragma once

class QWidget;

namespace shared {

// Property that marks a label which sizes itself to its text (set it to true on the label).
inline constexpr char kAutoSizeProperty[] = "ledgraAutoSize";

// Applies the screen-width scaling rule to a window laid out in design pixels: its client area
// (the central widget of a QMainWindow), its own font, and every control inside it.
// Controls keep touching neighbours because each right and bottom edge is scaled, not each size;
// children are scaled within their parent; only fonts a control set itself are scaled, the rest
// follow their parent; self-sizing labels and one-line entries fit their new fonts.
// Nothing changes when screenWidth is the design width.
void scaleForm(QWidget &window, int screenWidth);

} // namespace shared
