#pragma once

namespace shared {

// The windows were laid out for a narrow bitmap face, "MS Sans Serif". A face with Helvetica's
// metrics keeps every text inside its control, where the usual default sans-serif face runs wider
// (a label would run under the entry beside it). Fonts are still asked for by their design names;
// without any of these faces the usual fallback applies. Call once before creating windows.
void substituteDesignFonts();

} // namespace shared
