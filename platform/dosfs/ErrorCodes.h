#pragma once

#include "base/Result.h"

namespace dosfs {

// Why a file operation failed, as the installer's run-time reports it: Windows system error
// codes, plus the run-time's own input/output codes (100 and up). FileError turns each into the
// run-time's text.
enum class ErrorCode : int {
    FileNotFound = 2,          // the last component of the path does not exist
    PathNotFound = 3,          // a directory on the way, or the drive, does not exist
    TooManyOpenFiles = 4,
    AccessDenied = 5,          // read-only file, directory in a file's place, no permission
    NotEnoughMemory = 8,
    ReadBeyondEnd = 100,       // run-time code
    DiskFull = 101,            // run-time code; a full disk is always reported with it
    InvalidNumericInput = 106, // run-time code
    AlreadyExists = 183,       // make-directory on an existing entry
    InvalidName = 123,         // a name holds a character Windows cannot store
    BadNetPath = 53,           // network paths ("\\server\share") are not supported
    FilenameTooLong = 206,
    IoDevice = 1117,           // the device reported an input/output error
    GeneralFailure = 31,       // anything the host reports that has no closer match
};

// The number of a code, as the run-time shows it.
constexpr int number(ErrorCode code) { return static_cast<int>(code); }

// The code for the errno value of a failed host call.
ErrorCode fromErrno(int errnum);

// A failed file operation: its code and the run-time's text for it (FileError::text).
using Failure = base::Failure<ErrorCode>;
template <typename T>
using Result = base::Result<T, ErrorCode>;
using Outcome = base::Outcome<ErrorCode>;

} // namespace dosfs
