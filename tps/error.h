// Outcome of every engine operation: an error code as the program reports it
// (0 = success) and, for internal consistency failures (error 90) and
// definition mismatches (error 47), the extended code and text.
#pragma once

#include <string>
#include <string_view>

namespace fb::tps {

enum class Error : int {
    None = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InsufficientMemory = 8,
    FileAlreadyLocked = 32,
    RecordNotAvailable = 33,
    RecordNotFound = 35,
    InvalidDataFile = 36,
    FileNotOpen = 37,
    DuplicateKey = 40,
    RecordHeld = 43,
    InvalidFilename = 45,
    KeyMustBeRebuilt = 46,
    InvalidRecordDeclaration = 47,
    UnableToLogTransaction = 48,
    LogoutAlreadyActive = 56,
    InvalidFieldType = 75,
    InvalidIndexString = 76,
    Unsupported = 80,
    RecordChanged = 89,
    FileSystemError = 90,
    LogoutNotActive = 91,
    BuildCancelled = 93,
    RecordLimitExceeded = 94,
};

// The runtime's standard English text of an error number ("Record Not Found").
std::string_view error_text(int code);

inline constexpr std::string_view kCorruptionText = "Possible data corruption in file";

struct [[nodiscard]] Status {
    Error code = Error::None;
    int extended_code = 0;      // check number for error 90
    std::string extended_text;  // "Possible data corruption in file", or error 47's text

    bool ok() const { return code == Error::None; }
    explicit operator bool() const { return ok(); }

    static Status success() { return {}; }
    static Status error(Error code) { return {code, 0, {}}; }
    // An internal consistency check failed: error 90 with the check number.
    static Status check(int check_number) {
        return {Error::FileSystemError, check_number, std::string(kCorruptionText)};
    }
};

// Propagates a failed Status to the caller.
#define FB_TRY(expr)                                  \
    do {                                              \
        ::fb::tps::Status fb_try_status_ = (expr);    \
        if (!fb_try_status_.ok()) return fb_try_status_; \
    } while (0)

}  // namespace fb::tps
