#pragma once

namespace dosfs {

// Error codes as the installer's run-time reports them: Windows system error codes, plus the
// run-time's own input/output codes (100 and up). 0 is success.
namespace code {
inline constexpr int Success = 0;
inline constexpr int FileNotFound = 2;      // the last component of the path does not exist
inline constexpr int PathNotFound = 3;      // a directory on the way, or the drive, does not exist
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;      // read-only file, directory in a file's place, no permission
inline constexpr int NotEnoughMemory = 8;
inline constexpr int ReadBeyondEnd = 100;   // run-time code
inline constexpr int DiskFull = 101;        // run-time code; a full disk is always reported with it
inline constexpr int InvalidNumericInput = 106; // run-time code
inline constexpr int AlreadyExists = 183;   // make-directory on an existing entry
inline constexpr int InvalidName = 123;     // a name holds a character Windows cannot store
inline constexpr int BadNetPath = 53;       // network paths ("\\server\share") are not supported
inline constexpr int FilenameTooLong = 206;
inline constexpr int IoDevice = 1117;       // the device reported an input/output error
inline constexpr int GeneralFailure = 31;   // anything the host reports that has no closer match
} // namespace code

// The code for a host errno value.
int fromErrno(int errnum);

} // namespace dosfs
