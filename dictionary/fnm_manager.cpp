/*
 * FnmManager counts uses with add_use and drop_use, and opens FnmFile lazily on the first record
 * operation. It closes the file when the last use is dropped. Records move between the file and
 * the thread's FNM buffer. Each failure stores its code in error_ and raises a message through
 * ErrorReporter with the file named FNM. When write access is refused, the file falls back to
 * reading only, and insert and write_back then fail with code 5 without touching the file.
 */
#include "dictionary/fnm_manager.h"

#include <cstring>

#include "dictionary/error_reporter.h"
#include "dictionary/thread_records.h"

namespace fb::dict {
namespace {

constexpr int kAccessDenied = 5;
constexpr int kRecordNotAvailable = 33;
constexpr int kFileNotOpen = 37;

}  // namespace

FnmManager::FnmManager(platform::FileSystem& fs, std::string folder)
    : fs_(fs), file_(fs, std::move(folder)) {}

void FnmManager::drop_use() {
    // A drop with no uses is ignored, so the count never goes negative. Only the last drop closes
    // the file and clears the read-only state.
    if (uses_ == 0 || --uses_ > 0) return;
    file_.close();
    read_only_ = false;
}

bool FnmManager::fail(int code, int message) {
    error_ = code;
    ErrorReporter& reporter = ErrorReporter::instance();
    reporter.name_file("FNM");
    reporter.set_error(code);
    (void)reporter.raise(message);
    return false;
}

bool FnmManager::ensure_open() {
    if (uses_ == 0) return fail(kFileNotOpen, 42);
    if (file_.is_open()) return true;
    // This is checked before opening, because the open creates a missing file. A failure is then
    // reported as 26 when the file already existed and 12 when it did not.
    const bool existed = fs_.exists(file_.path());
    int code = file_.open(platform::Access::ReadWrite);
    // Write access refused on an existing file raises message 2, then the file is retried for
    // reading only.
    if (code == kAccessDenied && existed) {
        (void)fail(code, 2);
        code = file_.open(platform::Access::Read);
        read_only_ = code == 0;
    }
    if (code != 0) return fail(code, existed ? 26 : 12);
    error_ = 0;
    return true;
}

bool FnmManager::read_first() {
    if (!ensure_open()) return false;
    FnmRecord record;
    const int code = file_.read_first(record);
    error_ = code;
    // An empty file is not an error that gets reported, but error() still returns 33.
    if (code == kRecordNotAvailable) return false;
    if (code != 0) return fail(code, 1);
    std::span<char> buffer = thread_records().bytes(FileId::FNM);
    std::memcpy(buffer.data(), record.data(), buffer.size());
    return true;
}

bool FnmManager::insert() {
    if (!ensure_open()) return false;
    const FnmRecord record = FnmRecord::from_bytes(thread_records().FNM.data());
    const int code = read_only_ ? kAccessDenied : file_.add(record);
    if (code != 0) return fail(code, 4);
    error_ = 0;
    return true;
}

bool FnmManager::write_back() {
    if (!ensure_open()) return false;
    const FnmRecord record = FnmRecord::from_bytes(thread_records().FNM.data());
    const int code = read_only_ ? kAccessDenied : file_.write_back(record);
    if (code != 0) return fail(code, 28);
    error_ = 0;
    return true;
}

}  // namespace fb::dict
