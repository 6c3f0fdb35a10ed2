/*
 * Folds host errno values into the smaller set of run-time codes, so several causes share one code
 * and the exact errno is lost. ENOENT gives FileNotFound whichever component is missing; a caller
 * that must report a missing parent as PathNotFound has to tell the two apart itself.
 */
#include "ErrorCodes.h"

#include <cerrno>

namespace dosfs {

int fromErrno(int errnum)
{
    switch (errnum) {
    case 0:
        return code::Success;
    case ENOENT:
        return code::FileNotFound;
    case ENOTDIR:
        return code::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
        return code::AccessDenied;
    case EMFILE:
    case ENFILE:
        return code::TooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return code::DiskFull;
    case EEXIST:
    case ENOTEMPTY:
        return code::AlreadyExists;
    case ENAMETOOLONG:
        return code::FilenameTooLong;
    case ENOMEM:
        return code::NotEnoughMemory;
    case EIO:
        return code::IoDevice;
    default:
        return code::GeneralFailure;
    }
}

} // namespace dosfs
