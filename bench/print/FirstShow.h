#pragma once

class QApplication;

// Ends the process with code 0 as soon as the first top-level window is exposed on the screen,
// so that a process's whole run time is its start-up to its first shown window.
void exitAtFirstShownWindow(QApplication &app);
