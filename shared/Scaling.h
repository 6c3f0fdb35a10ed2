#pragma once

namespace shared {

// Every window is designed for a screen this many pixels wide.
inline constexpr int kDesignScreenWidth = 640;

// q * screenWidth / 640, rounded to the nearest integer with halves going away from zero.
// Exact integer arithmetic: no floating-point product can land on the wrong side of a half.
int scaled(int q, int screenWidth);

// Width in logical pixels of the primary screen, the M of the scaling rule.
int primaryScreenWidth();

} // namespace shared
