/*
 * Checks the translation of error numbers from two tables: FileError turns a code into a message,
 * and fromErrno() turns a Unix errno value into one of the dosfs codes. A further test covers
 * check(), which turns a code into a thrown FileError.
 */
#include "ErrorCodes.h"
#include "FileError.h"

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
    const auto &[code, text] = GetParam();
    const dosfs::FileError error(code);
    EXPECT_EQ(error.code(), code);
    EXPECT_EQ(std::string(error.what()), text);
}

// Codes with a text of their own are mixed with ones that get "I/O error " and the number: 103
// lies between 101 and 106, which have texts, and still gives "I/O error 103".
INSTANTIATE_TEST_SUITE_P(Codes, FileErrorText,
                         ::testing::Values(std::pair{2, "File not found"}, std::pair{3, "Invalid filename"},
                                           std::pair{4, "Too many open files"}, std::pair{5, "File access denied"},
                                           std::pair{100, "Read beyond end of file"}, std::pair{101, "Disk full"},
                                           std::pair{106, "Invalid numeric input"}, std::pair{103, "I/O error 103"},
                                           std::pair{123, "I/O error 123"}, std::pair{183, "I/O error 183"}));

// Zero means success and must pass silently.
TEST(FileErrorCheck, ThrowsOnlyForAFailure)
{
    EXPECT_NO_THROW(dosfs::check(0));
    EXPECT_THROW(dosfs::check(dosfs::code::AccessDenied), dosfs::FileError);
}

class ErrnoMapping : public ::testing::TestWithParam<std::pair<int, int>>
{
};

TEST_P(ErrnoMapping, GivesTheWindowsCode)
{
    EXPECT_EQ(dosfs::fromErrno(GetParam().first), GetParam().second);
}

namespace code = dosfs::code;
// Several errno values share one code, so the mapping cannot be reversed: EACCES, EPERM, EROFS and
// EISDIR all give AccessDenied. ENOENT and ENOTDIR stay apart, as FileNotFound and PathNotFound.
INSTANTIATE_TEST_SUITE_P(
    Errnos, ErrnoMapping,
    ::testing::Values(std::pair{ENOENT, code::FileNotFound}, std::pair{ENOTDIR, code::PathNotFound},
                      std::pair{EACCES, code::AccessDenied}, std::pair{EPERM, code::AccessDenied},
                      std::pair{EROFS, code::AccessDenied}, std::pair{EISDIR, code::AccessDenied},
                      std::pair{EMFILE, code::TooManyOpenFiles}, std::pair{ENFILE, code::TooManyOpenFiles},
                      std::pair{ENOSPC, code::DiskFull}, std::pair{EDQUOT, code::DiskFull},
                      std::pair{EEXIST, code::AlreadyExists}, std::pair{ENAMETOOLONG, code::FilenameTooLong},
                      std::pair{EIO, code::IoDevice}, std::pair{EXDEV, code::GeneralFailure}));

} // namespace
