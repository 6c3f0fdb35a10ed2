#pragma once

namespace install {

// Ends the installer at once with exit code 0, without returning to the event loop: output
// streams are flushed first; the copied files were already flushed to disk by the copy itself.
[[noreturn]] void endProcess();

} // namespace install
