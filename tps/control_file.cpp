// Control file records and names: see control_file.h.
#include "tps/control_file.h"

#include <chrono>
#include <thread>

#include "platform/file_path.h"
#include "tps/pager.h"
#include "tps/record_kinds.h"

namespace fb::tps {

namespace {

// How long recovery keeps asking for a control file somebody holds denied.
constexpr int kOpenAttempts = 5000;

// Upper-cases ASCII a to z only; every other byte, non-ASCII letters included, is compared
// unchanged.
char fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// Uses the normalized path's parent folder. With no folder the bare name is returned. A separator
// is added only when missing, so "/d" and "/d/" both give "/d/tps.tcf".
std::string default_control_file(std::string_view data_path) {
    const std::string normalized = platform::normalize_path(data_path);
    std::string folder = platform::parent_folder(normalized);
    if (folder.empty()) return std::string(kDefaultControlFileName);
    if (folder.back() != '/') folder += '/';
    return folder + std::string(kDefaultControlFileName);
}

std::string resolve_control_file(std::string_view named, std::string_view data_path) {
    // Only an exact, case-sensitive match of the sentinel is replaced; any other name is returned
    // as given.
    if (named == kDefaultControlFileSentinel) return default_control_file(data_path);
    return std::string(named);
}

bool same_control_file(std::string_view a, std::string_view b) {
    const std::string x = platform::normalize_path(a);
    const std::string y = platform::normalize_path(b);
    // Both names are normalized first, so a difference in length alone rules out a match.
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (fold(x[i]) != fold(y[i])) return false;
    }
    return true;
}

std::string control_key(std::uint32_t number) {
    std::string key;
    // Four bytes, low first: number 1 gives 01 00 00 00.
    put_le32(key, number);
    return key;
}

Status control_file_holds(platform::FileSystem& fs, const std::string& path, std::uint32_t number,
                          bool& holds) {
    // Set before anything can fail, so every return that makes no decision leaves the number
    // counted as held.
    holds = true;
    std::unique_ptr<Pager> pager;
    for (int attempt = 0;; ++attempt) {
        Status s =
            Pager::open(fs, path, platform::Access::Read, platform::Share::DenyNone, false, pager);
        if (s.ok()) break;
        if (s.code != Error::AccessDenied) return Status::success();  // missing or broken
        // With attempt counting from 0, the open is tried 5001 times about a millisecond apart
        // before the refusal is returned.
        if (attempt >= kOpenAttempts) return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Cursor at;
    bool found = false;
    Status s = pager->find_exact(control_key(number), at, found);
    (void)pager->end_access();
    (void)pager->close();
    // The pager is closed before the answer is used, and a failed lookup leaves holds true.
    if (s.ok()) holds = found;
    return Status::success();
}

ControlFile::ControlFile(std::string path, std::unique_ptr<Pager> pager)
    : path_(std::move(path)), pager_(std::move(pager)) {}

ControlFile::~ControlFile() {
    (void)close();
}

Status ControlFile::open(platform::FileSystem& fs, const std::string& path,
                         std::unique_ptr<ControlFile>& out) {
    std::unique_ptr<Pager> pager;
    FB_TRY(
        Pager::open(fs, path, platform::Access::ReadWrite, platform::Share::DenyNone, true, pager));
    out.reset(new ControlFile(path, std::move(pager)));
    return Status::success();
}

Status ControlFile::add(std::uint32_t number, bool& present) {
    FB_TRY(pager_->begin_access());
    Cursor at;
    Status s = pager_->find_exact(control_key(number), at, present);
    if (s.ok() && !present) s = pager_->insert(control_key(number), 4);
    // On failure the changes are dropped and access is ended with its result ignored, so the
    // caller sees the first error; otherwise end_access's result is returned.
    if (!s.ok()) {
        pager_->drop_changes();
        (void)pager_->end_access();
        return s;
    }
    return pager_->end_access();
}

Status ControlFile::remove(std::uint32_t number) {
    FB_TRY(pager_->begin_access());
    Cursor at;
    bool present = false;
    Status s = pager_->find_exact(control_key(number), at, present);
    if (s.ok() && present) s = pager_->erase(control_key(number));
    if (!s.ok()) {
        pager_->drop_changes();
        (void)pager_->end_access();
        return s;
    }
    return pager_->end_access();
}

Status ControlFile::contains(std::uint32_t number, bool& present) {
    Cursor at;
    Status s = pager_->find_exact(control_key(number), at, present);
    // end_access runs even when the lookup fails, and the lookup's error takes precedence over
    // end_access's.
    Status e = pager_->end_access();
    FB_TRY(s);
    return e;
}

Status ControlFile::close() {
    if (!pager_) return Status::success();
    Status s = pager_->close();
    // With the pager reset, later calls, the destructor's included, return success without
    // touching it.
    pager_.reset();
    return s;
}

}  // namespace fb::tps
