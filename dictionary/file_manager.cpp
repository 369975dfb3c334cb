/*
 * Runs one dictionary file's table for the program. It counts uses, and on the first operation
 * opens the table lazily, creating it, rebuilding its keys, retrying after a recover option, or
 * falling back to shared read-only as each failure requires. Every read goes through read(), which
 * copies the result into the thread's record bytes and reports errors through ErrorReporter,
 * staying silent at end of data. An insert into a file whose first key is auto-numbered takes the
 * highest existing number plus one. prime() adds an empty numbered record ahead of time; a later
 * insert puts onto it, while cancel_prime or the last drop_use erases it.
 */
#include "dictionary/file_manager.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dictionary/error_reporter.h"
#include "dictionary/field_checks.h"
#include "dictionary/globals.h"
#include "dictionary/record_buffer.h"
#include "dictionary/thread_records.h"
#include "dictionary/tps_layout.h"
#include "tps/open_mode.h"

namespace fb::dict {
namespace {

using tps::Error;
using tps::Status;

// Both modes share the file with other openers; read-write is tried first, and read-only serves
// only as the fallback in ensure_open.
constexpr std::uint32_t kSharedReadWrite = tps::open_mode::kReadWrite | tps::open_mode::kDenyNone;
constexpr std::uint32_t kSharedReadOnly = tps::open_mode::kReadOnly | tps::open_mode::kDenyNone;
// Sent to the table once, after a first open is refused with access denied and before the retry.
constexpr std::string_view kRecoverOption = "Recover=10";

ErrorReporter& reporter() {
    return ErrorReporter::instance();
}

// These two codes end a read without a message; the caller gets false and error_ keeps the code.
bool is_quiet_end(Error e) {
    return e == Error::RecordNotAvailable || e == Error::RecordNotFound;
}

// The auto-numbered key of a file (its first key when that one numbers its
// field); nullptr when the file has none.
const KeyDef* auto_key(FileId file) {
    const auto keys = keys_of(file);
    // Only the first key is considered, so a file numbers its records only when that key has
    // autonumber set.
    return !keys.empty() && keys.front().autonumber ? &keys.front() : nullptr;
}

}  // namespace

// The layout and per-thread mode are set before any open, because ensure_open opens the table only
// on the first operation.
FileManager::FileManager(FileId file, platform::FileSystem& fs) : file_(file), table_(fs) {
    table_.declare(to_tps_layout(file));
    table_.set_per_thread(true);
}

FileManager::~FileManager() {
    // The status of the close is ignored, since a destructor has no way to report it.
    if (table_.is_open()) (void)table_.close();
}

std::string FileManager::full_name() const {
    // Trailing spaces are trimmed in the same way tps_file_name trims the database path.
    std::string name = globals().file_name(file_);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

std::span<char> FileManager::buffer() const {
    // These are the calling thread's bytes for this file, separate from the table's own buffer;
    // to_engine and from_engine copy between the two.
    return thread_records().bytes(file_);
}

std::string& FileManager::memo(std::size_t index) {
    auto& memos = table_.memos();
    // The vector grows on demand, so any index is valid, and the entries it adds start out empty.
    if (memos.size() <= index) memos.resize(index + 1);
    return memos[index];
}

// Matches either the table label ("JOP:KEY2") or the registered name ("JOP:key2"), ignoring case,
// and returns the position counted from 0, or -1 when neither matches; the four-iterator
// std::equal also requires equal lengths.
int FileManager::key_index(std::string_view name) const {
    const auto keys = keys_of(file_);
    auto same = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::toupper(static_cast<unsigned char>(x)) ==
                   std::toupper(static_cast<unsigned char>(y));
        });
    };
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (same(keys[k].label, name) || same(keys[k].name, name)) return static_cast<int>(k);
    return -1;
}

void FileManager::add_use() {
    ++uses_;
}

void FileManager::drop_use() {
    // A drop with no uses left is ignored, so uses_ never wraps below zero.
    if (uses_ == 0) return;
    // Only the drop that ends the last use cleans up.
    if (--uses_ > 0) return;
    // A numbered record nobody saved goes with the last use.
    if (primed_ != 0) cancel_prime();
    // Closing and resetting both flags means the next ensure_open decides read-only and the record
    // limit afresh.
    if (table_.is_open()) (void)table_.close();
    read_only_ = false;
    limit_reached_ = false;
}

void FileManager::name_for_messages(const Status& s) {
    // error_ keeps the code, and the reporter gets the file's name and the status before any raise
    // that follows.
    error_ = static_cast<int>(s.code);
    reporter().name_file(full_name());
    reporter().set_error(s);
}

bool FileManager::open_with(std::uint32_t mode, Status& s) {
    s = table_.open(full_name(), mode);
    return s.ok();
}

bool FileManager::ensure_open() {
    // Operating on a file nobody has added a use for is refused as not open.
    if (uses_ == 0) {
        name_for_messages(Status::error(Error::FileNotOpen));
        (void)reporter().raise(42);
        return false;
    }
    if (table_.is_open()) return true;
    read_only_ = false;
    limit_reached_ = false;
    std::uint32_t mode = kSharedReadWrite;
    Status s;
    // There are at most two attempts. On attempt 1 an access-denied open sends the recover option
    // and continues. On attempt 2 an access-denied read-write open reports, then tries shared
    // read-only, and success there sets read_only_. Any other failure reports and returns false.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (open_with(mode, s)) break;
        // A missing file or path is created and then reopened within the same attempt; if that
        // reopen needs a key rebuild, the next block handles it.
        if (s.code == Error::FileNotFound || s.code == Error::PathNotFound) {
            const Status created = table_.create_if_missing(full_name());
            if (!created.ok()) {
                name_for_messages(created);
                (void)reporter().raise(12);
                return false;
            }
            if (open_with(mode, s)) break;
        }
        if (s.code == Error::KeyMustBeRebuilt) {
            name_for_messages(s);
            (void)reporter().raise(30);
            // If the build fails, the open fails, and the table is not opened again.
            const Status built = table_.build();  // opens the table for the build
            if (!built.ok()) {
                name_for_messages(built);
                (void)reporter().raise(29);
                return false;
            }
            if (open_with(mode, s)) break;
        }
        // The send's result is ignored, and continue starts the second attempt in the same mode.
        if (s.code == Error::AccessDenied && attempt == 1) {
            std::string value;
            (void)table_.send(kRecoverOption, value);
            continue;
        }
        // After this fallback, add_row, put_row and erase_row refuse every write because
        // read_only_ is set.
        if (s.code == Error::AccessDenied && mode == kSharedReadWrite) {
            name_for_messages(s);
            (void)reporter().raise(2);
            mode = kSharedReadOnly;
            if (open_with(mode, s)) {
                read_only_ = true;
                break;
            }
        }
        name_for_messages(s);
        (void)reporter().raise(26);
        return false;
    }
    // Guard: the open is reported as failed whenever the loop ends without an open table.
    if (!table_.is_open()) {
        name_for_messages(s);
        (void)reporter().raise(26);
        return false;
    }
    error_ = 0;
    return true;
}

bool FileManager::may_operate() {
    return ensure_open();
}

void FileManager::to_engine() {
    const std::span<char> b = buffer();
    // assign replaces the table buffer's whole contents and gives it the thread buffer's exact
    // size.
    table_.buffer().assign(b.data(), b.size());
}

void FileManager::from_engine() {
    const std::span<char> b = buffer();
    const std::string& t = table_.buffer();
    // Only the shorter length is copied, so a short engine buffer leaves the tail of the thread's
    // bytes unchanged.
    std::memcpy(b.data(), t.data(), std::min(b.size(), t.size()));
}

// Every read runs op only on an open table, counts the read in reads_, and calls store_buffer on
// success; a held record raises message 31, and any other error except a quiet end raises message
// 1.
bool FileManager::read(const std::function<Status()>& op) {
    if (!may_operate()) return false;
    ++reads_;
    const Status s = op();
    if (s.ok()) {
        error_ = 0;
        store_buffer();
        return true;
    }
    error_ = static_cast<int>(s.code);
    if (is_quiet_end(s.code)) return false;
    name_for_messages(s);
    (void)reporter().raise(s.code == Error::RecordHeld ? 31 : 1);
    return false;
}

void FileManager::request_read(Memos memos) {
    // Memos are skipped only when the caller asks and the file has memos; in every other case the
    // read watches instead.
    if (memos == Memos::Skip && !memos_of(file_).empty())
        table_.skip_memos();
    else
        table_.watch();
}

bool FileManager::first(std::uint8_t key, Memos memos) {
    return read([&] {
        Status s = table_.set_key(key);
        if (!s.ok()) return s;
        request_read(memos);
        return table_.next();
    });
}

bool FileManager::last(std::uint8_t key, Memos memos) {
    return read([&] {
        Status s = table_.set_key(key);
        if (!s.ok()) return s;
        request_read(memos);
        // last mirrors first, reading previous after setting the key instead of next.
        return table_.previous();
    });
}

bool FileManager::next(Memos memos) {
    return read([&] {
        request_read(memos);
        return table_.next();
    });
}

bool FileManager::previous(Memos memos) {
    return read([&] {
        request_read(memos);
        return table_.previous();
    });
}

bool FileManager::seek(std::uint8_t key, Memos memos) {
    return read([&] {
        // The thread's record is loaded before the key value is set, as fetch does before get.
        load_buffer();
        Status s = table_.set_key_value(key);
        if (!s.ok()) return s;
        request_read(memos);
        return table_.next();
    });
}

bool FileManager::fetch(std::uint8_t key, bool hold) {
    return read([&] {
        load_buffer();
        if (hold) table_.hold();
        table_.watch();
        return table_.get(key);
    });
}

bool FileManager::fetch_record(std::uint32_t record, bool hold) {
    return read([&] {
        if (hold) table_.hold();
        table_.watch();
        return table_.get_record(record);
    });
}

bool FileManager::first_record() {
    return read([&] {
        // Unlike first, set() takes no key number before the next read.
        Status s = table_.set();
        if (!s.ok()) return s;
        table_.watch();
        return table_.next();
    });
}

std::string FileManager::position(std::uint8_t key) {
    std::string out;
    // The result is empty both when the table is closed and when the position cannot be taken.
    if (!table_.is_open() || !table_.position(key, out).ok()) out.clear();
    return out;
}

bool FileManager::reposition(std::uint8_t key, std::string_view position, Memos memos) {
    return read([&] {
        Status s = table_.reset(key, position);
        if (!s.ok()) return s;
        request_read(memos);
        return table_.next();
    });
}

// Names the unique key the buffer would duplicate. A new record clashes
// with any row holding its value; a row written back only with another row.
std::string_view FileManager::duplicated_key(bool adding, std::size_t from) {
    std::string_view name;
    const auto keys = keys_of(file_);
    // The buffer and memos are saved because probing with get or duplicate overwrites them; both
    // are restored before returning.
    const std::string image = table_.buffer();
    const std::vector<std::string> memos = table_.memos();
    // The loop stops at the first clashing unique key; from lets numbered_add skip key 0, the
    // auto-numbered key.
    for (std::size_t k = from; k < keys.size() && name.empty(); ++k) {
        if (!keys[k].unique) continue;
        const auto key = static_cast<std::uint8_t>(k);
        bool clash = false;
        if (adding) {
            // Each probe starts from the saved image, because a previous get may already have
            // replaced the buffer.
            table_.buffer() = image;
            table_.skip_memos();
            clash = table_.get(key).ok();
        } else {
            // The clash counts only when the call succeeds and also sets the flag.
            clash = table_.duplicate(key, clash).ok() && clash;
        }
        if (clash) name = keys[k].name;
    }
    table_.buffer() = image;
    table_.memos() = memos;
    return name;
}

void FileManager::report_duplicate(bool adding) {
    const std::string_view name = duplicated_key(adding, 0);
    // When no clashing key is found, the name is empty and is passed on as empty.
    reporter().name_key(name);
    (void)reporter().raise(15, name);
}

bool FileManager::after_write_failure(const Status& s, int message, bool adding) {
    name_for_messages(s);
    if (s.code == Error::DuplicateKey) {
        report_duplicate(adding);
    } else if (s.code == Error::RecordLimitExceeded) {
        // With both flags set, refuse_when_limited stops later inserts and primes, and the row
        // helpers refuse writes, until the last drop_use resets them.
        limit_reached_ = true;
        read_only_ = true;
        (void)reporter().raise(32);
    } else {
        (void)reporter().raise(message);
    }
    name_for_messages(s);  // the duplicate look-up ran operations of its own
    return false;
}

// Writes of a file used for reading only are refused here, whatever the
// engine's own handle would allow.
Status FileManager::add_row() {
    return read_only_ ? Status::error(Error::AccessDenied) : table_.add();
}
Status FileManager::put_row() {
    return read_only_ ? Status::error(Error::AccessDenied) : table_.put();
}
Status FileManager::erase_row() {
    return read_only_ ? Status::error(Error::AccessDenied) : table_.erase();
}

bool FileManager::refuse_when_limited() {
    if (!limit_reached_) return false;
    name_for_messages(Status::error(Error::RecordLimitExceeded));
    (void)reporter().raise(32);
    return true;
}

bool FileManager::insert() {
    if (!may_operate() || refuse_when_limited()) return false;
    // With a primed record waiting, the insert becomes a put onto that record.
    if (primed_ != 0) return write_primed();
    const KeyDef* key = auto_key(file_);
    // Numbering happens only when the auto key's field in the thread's bytes reads 0; a record
    // with a non-zero number is added as it stands.
    if (key && read_number(fields_of(file_)[key->components[0]], buffer().data()) == 0)
        return numbered_add(*key, false);
    load_buffer();
    const Status s = add_row();
    if (s.ok()) {
        error_ = 0;
        return true;
    }
    return after_write_failure(s, 4, true);
}

// Reads the record `record` into the engine's buffer while keeping what the
// thread's buffer and the memos hold, so that the next put writes them.
Status FileManager::make_current(std::uint32_t record) {
    // get_record would replace the memos, so they are saved and restored to keep what the caller
    // set.
    std::vector<std::string> memos = table_.memos();
    Status s = table_.get_record(record);
    table_.memos() = std::move(memos);
    load_buffer();
    return s;
}

bool FileManager::write_primed() {
    // The primed record is put when it is still there, and added again when it reads as not found.
    Status s = make_current(primed_);
    bool adding = false;
    if (s.ok()) {
        s = put_row();
    } else if (s.code == Error::RecordNotFound) {
        // Another station deleted the primed record: add it afresh.
        adding = true;
        s = add_row();
    }
    if (!s.ok()) return after_write_failure(s, 4, adding);
    // The prime state is cleared only on success; after a failure primed_ stays set, so
    // cancel_prime can still erase the record.
    primed_ = 0;
    primed_kept_ = false;
    error_ = 0;
    return true;
}

Status FileManager::take_number(const KeyDef& key, bool priming) {
    const FieldDef& field = fields_of(file_)[key.components[0]];
    // The key number is its offset within keys_of(file_), so key must be an element of that span.
    const std::uint8_t index = static_cast<std::uint8_t>(&key - keys_of(file_).data());
    Status s = table_.set_key(index);
    if (!s.ok()) return s;
    double highest = 0;
    const std::vector<std::string> memos = table_.memos();
    table_.skip_memos();
    // As in last(), previous after set_key reads the highest number in key order: a highest KOD of
    // 41 gives the new record 42, and an empty file ends quietly with 0, giving 1.
    s = table_.previous();
    // Memos were skipped for this probe and are restored, so the record being added keeps its own.
    table_.memos() = memos;
    if (s.ok()) {
        highest = read_number(field, table_.buffer().data());
    } else if (!is_quiet_end(s.code)) {
        return s;
    }
    load_buffer();
    // The number is written into the table's buffer after load_buffer, so it overrides the zero
    // the thread's record carried.
    write_number(field, table_.buffer().data(), highest + 1);
    if (priming) {
        // A primed record is added with empty memos.
        for (std::string& m : table_.memos())
            m.clear();
    }
    s = add_row();
    if (s.ok()) {
        if (priming) {
            // The record number is kept so that insert can later put onto it and cancel_prime can
            // erase it.
            primed_ = table_.current_record();
            primed_kept_ = false;
        }
        store_buffer();
    }
    return s;
}

// Numbers the buffer's record and adds it: up to three attempts, then the
// question whether to start again. A record added without priming that
// clashes in another unique key is refused with that key's name.
bool FileManager::numbered_add(const KeyDef& key, bool priming) {
    for (;;) {
        Status s;
        // Each attempt takes a fresh highest number.
        for (int attempt = 0; attempt < 3; ++attempt) {
            s = take_number(key, priming);
            if (s.ok()) {
                error_ = 0;
                return true;
            }
            // Without priming, any error other than a duplicate is reported at once; with priming,
            // every failure is tried again.
            if (!priming && s.code != Error::DuplicateKey) return after_write_failure(s, 4, true);
            // A clash in any unique key after the auto key, probed from key 1, cannot be cured by
            // a new number, so it ends the attempts.
            if (!priming && !duplicated_key(true, 1).empty())
                return after_write_failure(s, 4, true);
        }
        name_for_messages(s);
        // After three failed attempts, message 35 is raised; a None result starts three more
        // attempts, and any other result gives up.
        if (reporter().raise(35) != MessageLevel::None) return false;
    }
}

bool FileManager::prime() {
    if (!may_operate() || refuse_when_limited()) return false;
    if (primed_ != 0) cancel_prime();
    const std::span<char> b = buffer();
    // A prime starts from a cleared thread record and empty memos; a file with no auto key stops
    // there and adds nothing.
    clear_record(file_, b.data());
    for (std::string& m : table_.memos())
        m.clear();
    const KeyDef* key = auto_key(file_);
    return key ? numbered_add(*key, true) : true;
}

void FileManager::cancel_prime() {
    // With no prime, a kept prime or a closed table there is nothing to erase, but the state is
    // cleared all the same.
    if (primed_ == 0 || primed_kept_ || !table_.is_open()) {
        primed_ = 0;
        primed_kept_ = false;
        return;
    }
    const std::uint32_t record = primed_;
    // primed_ is cleared before the erase, so a failed erase is not retried by a later cancel.
    primed_ = 0;
    Status s = table_.get_record(record);
    if (s.ok()) s = erase_row();
    error_ = static_cast<int>(s.code);
    // A record that is already gone ends quietly; only other failures raise message 13.
    if (!s.ok() && !is_quiet_end(s.code)) {
        name_for_messages(s);
        (void)reporter().raise(13);
    }
}

int FileManager::validate(bool report) const {
    return validate_record(file_, buffer().data(), report);
}

bool FileManager::validate_field(std::uint16_t number, bool report) const {
    return dict::validate_field(file_, number, buffer().data(), report);
}

}  // namespace fb::dict
