/*
 * Folds host errno values into the smaller set of Windows and run-time codes, many to one, so the
 * errno cannot be recovered from the result.
 */
#include "dosfs/ErrorCodes.h"

#include <cerrno>

namespace dosfs {

ErrorCode fromErrno(int errnum)
{
    switch (errnum) {
    // The host also gives ENOENT for a missing parent directory, so telling that case apart takes
    // a separate check.
    case ENOENT:
        return ErrorCode::FileNotFound;
    case ENOTDIR:
        return ErrorCode::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
        return ErrorCode::AccessDenied;
    case EMFILE:
    case ENFILE:
        return ErrorCode::TooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ErrorCode::DiskFull;
    case EEXIST:
    case ENOTEMPTY:
        return ErrorCode::AlreadyExists;
    case ENAMETOOLONG:
        return ErrorCode::FilenameTooLong;
    case ENOMEM:
        return ErrorCode::NotEnoughMemory;
    case EIO:
        return ErrorCode::IoDevice;
    default:
        return ErrorCode::GeneralFailure;
    }
}

} // namespace dosfs
