/*
 * Checks the two translations behind reported failures: from an ErrorCode to the text a FileError
 * carries, and from a POSIX errno to an ErrorCode. A further test covers check(), which turns a
 * failed Outcome into a thrown FileError.
 */
#include "dosfs/ErrorCodes.h"
#include "dosfs/FileError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

namespace {

class FileErrorText : public ::testing::TestWithParam<std::pair<int, std::string>>
{
};

TEST_P(FileErrorText, IsTheRunTimeText)
{
    const auto &[number, text] = GetParam();
    const dosfs::FileError error(dosfs::ErrorCode{number});
    EXPECT_EQ(dosfs::number(error.code()), number);
    EXPECT_EQ(std::string(error.what()), text);
}

// Some codes have a text of their own; others give "I/O error " and the number, as 103, 123 and
// 183 show.
INSTANTIATE_TEST_SUITE_P(Codes, FileErrorText,
                         ::testing::Values(std::pair{2, "File not found"}, std::pair{3, "Invalid filename"},
                                           std::pair{4, "Too many open files"}, std::pair{5, "File access denied"},
                                           std::pair{100, "Read beyond end of file"}, std::pair{101, "Disk full"},
                                           std::pair{106, "Invalid numeric input"}, std::pair{103, "I/O error 103"},
                                           std::pair{123, "I/O error 123"}, std::pair{183, "I/O error 183"}));

TEST(FileErrorCheck, ThrowsOnlyForAFailure)
{
    // A default-constructed Outcome counts as a success.
    EXPECT_NO_THROW(dosfs::check(dosfs::Outcome()));
    EXPECT_THROW(dosfs::check(dosfs::failure(dosfs::ErrorCode::AccessDenied)), dosfs::FileError);
}

class ErrnoMapping : public ::testing::TestWithParam<std::pair<int, dosfs::ErrorCode>>
{
};

TEST_P(ErrnoMapping, GivesTheWindowsCode)
{
    EXPECT_EQ(dosfs::fromErrno(GetParam().first), GetParam().second);
}

using dosfs::ErrorCode;
// Several errnos share one code: EROFS and EISDIR are reported as AccessDenied, like EACCES.
// ENOENT and ENOTDIR stay apart, so a missing entry is told from a path that runs through
// something other than a directory.
INSTANTIATE_TEST_SUITE_P(
    Errnos, ErrnoMapping,
    ::testing::Values(std::pair{ENOENT, ErrorCode::FileNotFound}, std::pair{ENOTDIR, ErrorCode::PathNotFound},
                      std::pair{EACCES, ErrorCode::AccessDenied}, std::pair{EPERM, ErrorCode::AccessDenied},
                      std::pair{EROFS, ErrorCode::AccessDenied}, std::pair{EISDIR, ErrorCode::AccessDenied},
                      std::pair{EMFILE, ErrorCode::TooManyOpenFiles}, std::pair{ENFILE, ErrorCode::TooManyOpenFiles},
                      std::pair{ENOSPC, ErrorCode::DiskFull}, std::pair{EDQUOT, ErrorCode::DiskFull},
                      std::pair{EEXIST, ErrorCode::AlreadyExists}, std::pair{ENAMETOOLONG, ErrorCode::FilenameTooLong},
                      std::pair{EIO, ErrorCode::IoDevice}, std::pair{EXDEV, ErrorCode::GeneralFailure}));

} // namespace
