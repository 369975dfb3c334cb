/*
 * Wraps the FNM file in the current environment's file system and folder. open reports failures
 * through the error reporter. read_first mirrors a good first record into the thread's FNM buffer.
 * first_path and take_database_path build on read_first.
 */
#include "app/fnm_access.h"

#include <cstring>

#include "app/environment.h"
#include "dictionary/error_reporter.h"
#include "dictionary/globals.h"
#include "dictionary/thread_records.h"

namespace fb::app {
namespace {

constexpr int kCreateFailed = 12;
constexpr int kOpenFailed = 26;

}  // namespace

FnmAccess::FnmAccess() : file_(environment().files(), environment().folder) {}

FnmAccess::~FnmAccess() = default;

bool FnmAccess::open() {
    if (file_.is_open()) return true;
    platform::FileSystem& fs = environment().files();
    // Existence is checked before opening because the open can create the file. The check selects
    // message 26 for an existing file and 12 for a new one.
    const bool existed = fs.exists(file_.path());
    const int code = file_.open();
    if (code == 0) return true;
    dict::ErrorReporter& reporter = dict::ErrorReporter::instance();
    reporter.name_file(file_.path());
    reporter.set_error(code);
    reporter.raise(existed ? kOpenFailed : kCreateFailed);
    return false;
}

int FnmAccess::read_first(dict::FnmRecord& record) {
    const int code = file_.read_first(record);
    if (code == 0) {
        std::span<char> buffer = dict::thread_records().bytes(dict::FileId::FNM);
        // Only the smaller of the two sizes is copied, so neither buffer is overrun.
        std::memcpy(buffer.data(), record.data(), std::min(buffer.size(), record.size()));
    }
    return code;
}

std::string FnmAccess::first_path() {
    dict::FnmRecord record;
    if (read_first(record) != 0) return {};
    return std::string(record.path_sec());
}

void take_database_path(FnmAccess& fnm) {
    dict::globals().set_database_path(fnm.first_path());
}

}  // namespace fb::app
