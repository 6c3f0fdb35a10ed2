#pragma once

namespace dde {

// The service and topic under which the shell's program-group service takes its commands.
inline constexpr char kShellService[] = "PROGMAN";
inline constexpr char kShellTopic[] = "PROGMAN";

} // namespace dde
