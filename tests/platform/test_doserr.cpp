// The DOS error numbers: the table of texts and the mapping from host errno values.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/doserr.h"

namespace {

// Numbers inside the table report themselves with its text, 0 included. Negatives and numbers past
// its end, such as 48 and 1000, report 19 with Unknown error. error_text must give the same text
// as error_report.
TEST(ErrorTexts, TableEntriesAndNumbersOutsideIt) {
    struct Case {
        int number;
        int reported;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "Error 0"},
        {1, 1, "Invalid function number"},
        {2, 2, "No such file or directory"},
        {3, 3, "Path not found"},
        {5, 5, "Permission denied"},
        {13, 13, "Invalid data"},
        {14, 14, "Bad address"},  // no text of the table's own: the host's
        {15, 15, "No such device"},
        {16, 16, "Attempted to remove current directory"},
        {18, 18, "No more files"},
        {19, 19, "Invalid argument"},
        {22, 22, "Cross-device link"},
        {23, 23, "Too many open files in system"},
        {32, 32, "Broken pipe"},
        {33, 33, "Math argument"},
        {34, 34, "Result too large"},
        {35, 35, "File already exists"},
        {36, 36, "Possible deadlock"},
        {37, 37, "No locks available"},
        {-1, 19, "Unknown error"},
        {48, 19, "Unknown error"},
        {1000, 19, "Unknown error"},
    };
    for (const Case& c : cases) {
        dos::ErrorReport report = dos::error_report(c.number);
        EXPECT_EQ(report.number, c.reported) << c.number;
        EXPECT_STREQ(report.text, c.text) << c.number;
        EXPECT_STREQ(dos::error_text(c.number), c.text) << c.number;
    }
}

// kErrorTextCount is the table's size: each number below it must report itself, with a text that
// is neither null nor empty.
TEST(ErrorTexts, EveryNumberInTheTableHasAText) {
    for (int n = 0; n < dos::kErrorTextCount; ++n) {
        dos::ErrorReport report = dos::error_report(n);
        EXPECT_EQ(report.number, n);
        ASSERT_NE(report.text, nullptr);
        EXPECT_NE(std::string(report.text), "") << n;
        // Only a number neither the table nor the host has a text for is unknown.
        if (std::string(report.text) == "Unknown error") {
            // glibc's strerrordesc_np returns null for a number it has no description for, where
            // strerror would make up a text.
            EXPECT_EQ(::strerrordesc_np(n), nullptr) << n;
        }
    }
}

// The missing-directory flag turns ENOENT from 2 into 3 and leaves ENOTDIR at 3. Several host
// values share one number: EMFILE and ENFILE give 4, EACCES and EPERM give 5, ENODEV and ENXIO
// give 15, and EEXIST and ENOTEMPTY give 35.
TEST(ErrorMapping, HostErrnoToDosNumber) {
    struct Case {
        int host;
        bool missing_directory;
        int dos;
    };
    const Case cases[] = {
        {ENOENT, false, 2},  {ENOENT, true, 3},      {ENOTDIR, false, 3}, {EMFILE, false, 4},
        {ENFILE, false, 4},  {EACCES, false, 5},     {EPERM, false, 5},   {EBADF, false, 6},
        {ENOMEM, false, 8},  {ENODEV, false, 15},    {ENXIO, false, 15},  {EBUSY, false, 16},
        {EXDEV, false, 17},  {EINVAL, false, 19},    {E2BIG, false, 20},  {ENOEXEC, false, 21},
        {EEXIST, false, 35}, {ENOTEMPTY, false, 35}, {ENOTDIR, true, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos::dos_error_from_errno(c.host, c.missing_directory), c.dos) << c.host;
        // The Status form must carry the same number as the plain mapping.
        const dos::Status failed = dos::error_from_errno(c.host, c.missing_directory);
        EXPECT_EQ(failed.number(), c.dos) << c.host;
    }
}

// A host error that DOS has no number for reports as 19 with the host's own text, so
// that a full disk reads as a full disk; the number travels in the Status.
TEST(ErrorMapping, HostErrorsWithoutADosNumberKeepTheHostsText) {
    struct Case {
        int host;
        const char* text;
    };
    const Case cases[] = {
        {ENOSPC, "No space left on device"},
        {EIO, "Input/output error"},
        {EFBIG, "File too large"},
        {EROFS, "Read-only file system"},
        {EDQUOT, "Disk quota exceeded"},
        {EISDIR, "Is a directory"},
        {ELOOP, "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        const dos::Status failed = dos::error_from_errno(c.host);
        // This error and invalid_argument both report 19, yet is() must tell them apart.
        EXPECT_FALSE(failed.is(dos::DosError::invalid_argument)) << c.host;
        const dos::ErrorReport report = dos::error_report(failed.error());
        EXPECT_EQ(report.number, 19) << c.host;
        EXPECT_STREQ(report.text, c.text) << c.host;
        // The int from dos_error_from_errno cannot be 19 here, since error_text(19) is Invalid
        // argument. error_text turns it back into the host's text.
        EXPECT_STREQ(dos::error_text(dos::dos_error_from_errno(c.host)), c.text) << c.host;
    }
}

}  // namespace
