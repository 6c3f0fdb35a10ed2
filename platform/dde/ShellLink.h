#pragma once

namespace dde {

// The service and topic under which the shell's program-group service takes its commands.
inline constexpr char kShellService[] = "PROGMAN";
inline constexpr char kShellTopic[] = "PROGMAN";
// The package whose program-group service takes them, named when the service cannot be reached.
inline constexpr char kShellPackage[] = "ledgra-progman";

} // namespace dde
