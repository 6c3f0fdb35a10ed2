#pragma once

class QString;

namespace shared {

// The programs' own messages: a modal box centred on the screen, titled "Information", with the
// information icon and one OK button that answers both Enter and Esc. Returns when it is closed.
void showInformation(const QString &text);

} // namespace shared
