// Row operations of an open table: add, change, delete, gets, walks,
// positions, holds, watches and table locks; see open_table.h.
#include <chrono>
#include <string>
#include <thread>

#include "tps/key_lookup.h"
#include "tps/key_row_walk.h"
#include "tps/memo_segments.h"
#include "tps/open_table.h"
#include "tps/record_kinds.h"
#include "tps/trace_log.h"

namespace fb::tps {

namespace {

std::string record_position(std::uint32_t record) {
    std::string out;
    put_be32(out, record);
    return out;
}

}  // namespace

// Key numbers index layout_.keys, so any number at or past the key count is Unsupported. For
// example, with two keys declared, key 2 fails.
Status OpenTable::check_key(std::uint8_t key) const {
    if (key >= layout_.keys.size()) return Status::error(Error::Unsupported);
    return Status::success();
}

// Shared by add (upkeep true) and append (upkeep false). Every blob memo is checked against
// kBlobSizeLimit before anything is written, so an oversized blob rejects the whole row. The loop
// stops at the shorter of the two memo lists.
Status OpenTable::add_row(bool upkeep) {
    FB_TRY(writable());
    for (std::size_t i = 0; i < layout_.memos.size() && i < memos_.size(); ++i) {
        if (layout_.memos[i].is_blob() && memos_[i].size() > kBlobSizeLimit)
            return Status::error(Error::Unsupported);
    }
    // append_mode_ is set only around table_->add and cleared before the status is tested. A
    // failed add therefore cannot leave it set for later calls.
    append_mode_ = !upkeep;
    std::uint32_t record = 0;
    Status s = table_->add(buffer_, record);
    append_mode_ = false;
    FB_TRY(s);
    // The new row becomes the current one, and its copy is the buffer just written. Its memos
    // count as read because memos_ already holds what was stored. Any earlier watch no longer
    // applies.
    current_ = record;
    set_copy(buffer_);
    memos_read_ = true;
    watched_ = false;
    return Status::success();
}

Status OpenTable::add() {
    return run([this] { return add_row(true); });
}

Status OpenTable::append() {
    return run([this] { return add_row(false); });
}

// Changes the current row. If this table already holds the row, the number lock is not taken
// again. Otherwise, a row locked elsewhere gives AccessDenied.
Status OpenTable::put() {
    return run([this]() -> Status {
        FB_TRY(writable());
        if (current_ == 0) return Status::error(Error::RecordNotAvailable);
        const std::uint32_t record = current_;
        NumberGuard row_lock(*file_, record, this);
        if (held_record_ != record) {
            bool busy = false;
            FB_TRY(row_lock.take(busy));
            if (busy) return Status::error(Error::AccessDenied);
        }
        // The row is found and converted once, for the watch check and for
        // the change.
        std::string stored;
        bool found = false;
        FB_TRY(table_->read_stored(record, stored, found));
        if (!found) return Status::error(Error::RecordNotAvailable);
        // The row as last read by this table is taken as it is when the
        // stored bytes have not changed since.
        std::string converted;
        // The stored bytes are compared with copy_stored_, the bytes behind copy_. If they match,
        // copy_ is reused. Otherwise the stored row is converted again, so the watch check and
        // change_read both see what is on file now.
        const bool as_read = copy_stored_record_ == record && stored == copy_stored_;
        if (!as_read) converted = table_->from_stored(stored);
        const std::string& current = as_read ? copy_ : converted;
        // With a watch, any difference from the row or memos seen at the last read gives
        // RecordChanged, and nothing is written. Memos are compared only when the row itself is
        // unchanged and memo copies were taken.
        if (watched_) {
            bool changed = current != watch_row_;
            if (!changed && !watch_memos_.empty())
                FB_TRY(row_memos_->changed_since(record, watch_memos_, changed));
            if (changed) return Status::error(Error::RecordChanged);
        }
        FB_TRY(table_->change_read(record, buffer_, stored, current));
        set_copy(buffer_);
        // The watch snapshot is refreshed to the row just written, so a second put from this table
        // does not fail against its own change.
        if (watched_) {
            watch_row_ = buffer_;
            std::vector<std::string> contents;
            FB_TRY(row_memos_->read(record, contents, &watch_memos_));
        }
        return Status::success();
    });
}

// Deletes the current row. Unlike put, a row locked elsewhere gives RecordNotAvailable. The guard
// sits in its own block so it is gone before the hold on the record is dropped.
Status OpenTable::erase() {
    return run([this]() -> Status {
        FB_TRY(writable());
        if (current_ == 0) return Status::error(Error::RecordNotAvailable);
        const std::uint32_t record = current_;
        {
            NumberGuard row_lock(*file_, record, this);
            if (held_record_ != record) {
                bool busy = false;
                FB_TRY(row_lock.take(busy));
                if (busy) return Status::error(Error::RecordNotAvailable);
            }
            FB_TRY(table_->remove(record));
        }
        // A hold on the deleted record is released because its row no longer exists. Afterwards
        // there is no current row and no watch.
        if (held_record_ == record) {
            file_->unlock_number(record, this);
            held_record_ = 0;
        }
        current_ = 0;
        watched_ = false;
        return Status::success();
    });
}

// Holds are taken only when hold_request_ is set. The new record is locked before the old hold is
// released, so a busy record (RecordHeld) leaves the previous hold in place.
Status OpenTable::take_hold(std::uint32_t record) {
    if (!hold_request_) return Status::success();
    if (held_record_ == record) return Status::success();
    bool busy = false;
    FB_TRY(file_->lock_number(record, this, busy));
    if (busy) return Status::error(Error::RecordHeld);
    if (held_record_ != 0) file_->unlock_number(held_record_, this);
    held_record_ = record;
    return Status::success();
}

// Makes a row that was just read the current one: buffer, copy, record number and watch snapshot.
// Memos are then read into memos_, or deferred when skip_memos_request_ is set.
Status OpenTable::after_read(std::uint32_t record, const std::string& image) {
    buffer_ = image;
    set_copy(image);
    current_ = record;
    watched_ = watch_request_;
    if (watched_) watch_row_ = image;
    watch_memos_.clear();
    if (layout_.memos.empty()) {
        memos_read_ = true;
        return Status::success();
    }
    std::vector<std::string>* copies = watched_ ? &watch_memos_ : nullptr;
    // With skipped memos, memos_read_ stays false. A watched row still reads its memos, only to
    // fill watch_memos_ for the check in put; the contents themselves are discarded.
    if (skip_memos_request_) {
        memos_read_ = false;
        if (copies) {
            std::vector<std::string> contents;
            FB_TRY(row_memos_->read(record, contents, copies));
        }
        return Status::success();
    }
    memos_read_ = true;
    return row_memos_->read(record, memos_, copies);
}

// A record number of 0 or a missing row returns success with found false. The hold is taken before
// after_read, so RecordHeld leaves the buffer and current row as they were.
Status OpenTable::read_into(std::uint32_t record, bool& found) {
    found = false;
    std::string& image = step_image_;
    if (record == 0) return Status::success();
    Status s = table_->read(record, image, &read_stored_);
    if (s.code == Error::RecordNotFound) return Status::success();
    FB_TRY(s);
    FB_TRY(take_hold(record));
    found = true;
    s = after_read(record, image);
    // copy_ is the image of these stored bytes even when the memos failed.
    copy_stored_.swap(read_stored_);
    copy_stored_record_ = record;
    return s;
}

// Any failure except RecordHeld clears the current row. RecordHeld keeps the previous current row,
// since nothing was read into the buffer.
Status OpenTable::get_record(std::uint32_t record) {
    return read_op([this, record]() -> Status {
        bool found = false;
        Status s = read_into(record, found);
        if (s.ok() && !found) s = Status::error(Error::RecordNotFound);
        if (!s.ok() && s.code != Error::RecordHeld) current_ = 0;
        return s;
    });
}

Status OpenTable::get(std::uint8_t key, std::uint32_t record) {
    // The key number is checked only in the Open state; in any other state the call goes straight
    // to get_record.
    if (state_ == State::Open) {
        Status k = check_key(key);
        if (!k.ok()) return finish(k);
    }
    return get_record(record);
}

// Finds the row whose key value equals that in buffer_. No matching entry gives RecordNotFound and
// clears the current row.
Status OpenTable::get(std::uint8_t key) {
    return read_op([this, key]() -> Status {
        FB_TRY(check_key(key));
        KeyLookup lookup(entries_pager(key), table_->number(), *encoder_, key);
        KeyEntry entry;
        bool found = false;
        FB_TRY(lookup.find_by_value(buffer_, entry, found));
        Status s = Status::error(Error::RecordNotFound);
        if (found) {
            s = read_into(entry.record, found);
            if (s.ok() && !found) s = Status::error(Error::RecordNotFound);
        }
        if (!s.ok() && s.code != Error::RecordHeld) current_ = 0;
        return s;
    });
}

// Resets every walk field, including started. The first step therefore begins from start rather
// than from a previous place.
void OpenTable::start_walk(Walk kind, Start start, std::uint8_t key, std::uint32_t record,
                           std::string position) {
    walk_ = WalkState{};
    walk_.kind = kind;
    walk_.start = start;
    walk_.key = key;
    walk_.record = record;
    walk_.position = std::move(position);
}

Status OpenTable::set() {
    return run_reading([this] {
        start_walk(Walk::Table, Start::First);
        return Status::success();
    });
}

Status OpenTable::set_record(std::uint32_t record) {
    return run_reading([this, record] {
        start_walk(Walk::Table, Start::Record, 0, record);
        return Status::success();
    });
}

Status OpenTable::set_key(std::uint8_t key) {
    return run_reading([this, key] {
        FB_TRY(check_key(key));
        start_walk(Walk::Key, Start::First, key);
        return Status::success();
    });
}

Status OpenTable::set_key_value(std::uint8_t key) {
    return run_reading([this, key] {
        FB_TRY(check_key(key));
        // The start value is a copy of buffer_ at this call; changing the buffer afterwards does
        // not move the walk.
        start_walk(Walk::Key, Start::Value, key, 0, buffer_);
        return Status::success();
    });
}

Status OpenTable::set_key_record(std::uint8_t key, std::uint32_t record) {
    return run_reading([this, key, record]() -> Status {
        FB_TRY(check_key(key));
        std::string image;
        FB_TRY(table_->read(record, image));
        // The row is read only to build its key position. A record that cannot be read fails the
        // set and leaves the old walk untouched.
        start_walk(Walk::Key, Start::Position, key, 0, encoder_->position(key, image, record));
        return Status::success();
    });
}

Status OpenTable::set_key_value_record(std::uint8_t key, std::uint32_t record) {
    return run_reading([this, key, record]() -> Status {
        FB_TRY(check_key(key));
        // Unlike set_key_record, the position is built from buffer_ as it stands, not from the
        // stored row.
        start_walk(Walk::Key, Start::Position, key, 0, encoder_->position(key, buffer_, record));
        return Status::success();
    });
}

// The row the walk reaches next in a direction, without changing the walk.
Status OpenTable::walk_step(bool forward, bool read, bool& found, std::uint32_t& record,
                            std::string& image, std::string& entry_key, Cursor& entry_at) {
    (void)read;
    found = false;
    // A walk that was never set gives RecordNotAvailable. Because of this, end_of_table and
    // start_of_table fail rather than report an end.
    if (walk_.kind == Walk::None) return Status::error(Error::RecordNotAvailable);
    if (walk_.kind == Walk::Table) {
        std::uint32_t from = 0;
        if (walk_.started) {
            from = walk_.record;
        } else if (walk_.start == Start::Record) {
            if (forward) {
                from = walk_.record == 0 ? 0 : walk_.record - 1;
            } else {
                from = walk_.record == Table::kAfterLastRecord ? walk_.record : walk_.record + 1;
            }
        } else {
            from = forward ? 0 : Table::kAfterLastRecord;
        }
        return forward ? table_->next(from, record, image, found)
                       : table_->previous(from, record, image, found);
    }
    Pager& entries = entries_pager(walk_.key);
    KeyRowWalk walk(*table_, entries, *encoder_, walk_.key);
    // The row, its entry and the entry's cursor are read into buffers kept
    // between steps (step_row_, and the cursor that the walk's position gave
    // up last time): a step allocates nothing.
    KeyRow& row = step_row_;
    std::swap(walk.cursor(), entry_at);
    // The kept cursor is used only when it is valid and belongs to the same entries pager.
    // Otherwise the walk finds its place again from the last entry key.
    if (walk_.started && walk_.at.valid() && walk_.at_pager == &entries) {
        FB_TRY(walk.step(walk_.at, forward, row, found));
    } else if (walk_.started) {
        FB_TRY(forward ? walk.next(walk_.last_key, row, found)
                       : walk.previous(walk_.last_key, row, found));
    } else if (walk_.start == Start::Value) {
        FB_TRY(walk.from_value(walk_.position, forward, row, found));
    } else if (walk_.start == Start::Position) {
        FB_TRY(walk.from_position(walk_.position, forward, row, found));
    } else {
        FB_TRY(forward ? walk.first(row, found) : walk.last(row, found));
    }
    if (found) {
        record = row.entry.record;
        image.swap(row.image);
        entry_key.swap(row.entry.key);
        // Only on success does the walk's cursor go back to the caller. The walk's place is left
        // to walk_to, so a peek never moves the walk.
        std::swap(entry_at, walk.cursor());
    }
    return Status::success();
}

// Commits a step. Table walks keep only the record number; key walks also keep the entry key and
// cursor for the next step.
void OpenTable::walk_to(std::uint32_t record, std::string& entry_key, Cursor& entry_at) {
    // Swapped, not moved: the caller's strings keep the old buffers for reuse.
    walk_.started = true;
    walk_.record = record;
    if (walk_.kind != Walk::Key) return;
    walk_.last_key.swap(entry_key);
    std::swap(walk_.at, entry_at);
    walk_.at_pager = walk_.at.valid() ? &entries_pager(walk_.key) : nullptr;
}

Status OpenTable::next() {
    return read_step(true);
}

Status OpenTable::previous() {
    return read_step(false);
}

Status OpenTable::read_step(bool forward) {
    return read_op([this, forward]() -> Status {
        bool found = false;
        std::uint32_t record = 0;
        FB_TRY(walk_step(forward, true, found, record, step_image_, step_key_, step_at_));
        // Reaching the end clears the current row but leaves the walk where it was, so a step in
        // the other direction still starts from the last row.
        if (!found) {
            current_ = 0;
            return Status::error(Error::RecordNotAvailable);
        }
        // The hold is taken before the walk moves, so RecordHeld leaves both the walk and the
        // current row unchanged.
        FB_TRY(take_hold(record));
        walk_to(record, step_key_, step_at_);
        return after_read(record, step_image_);
    });
}

// A negative count walks backward by its magnitude, and zero does nothing. No holds are taken and
// no buffer changes. On running out, the walk stays at the last row reached and RecordNotAvailable
// is returned.
Status OpenTable::skip(int count) {
    return run_reading([this, count]() -> Status {
        const bool forward = count >= 0;
        for (int i = 0; i < (forward ? count : -count); ++i) {
            bool found = false;
            std::uint32_t record = 0;
            std::string image, key;
            Cursor at;
            FB_TRY(walk_step(forward, false, found, record, image, key, at));
            if (!found) return Status::error(Error::RecordNotAvailable);
            walk_to(record, key, at);
        }
        return Status::success();
    });
}

// Looks one step ahead on scratch buffers without committing it.
Status OpenTable::end_of_table(bool& at_end) {
    return run_reading([this, &at_end]() -> Status {
        bool found = false;
        std::uint32_t record = 0;
        std::string image, key;
        Cursor at;
        FB_TRY(walk_step(true, false, found, record, image, key, at));
        at_end = !found;
        return Status::success();
    });
}

Status OpenTable::start_of_table(bool& at_start) {
    return run_reading([this, &at_start]() -> Status {
        bool found = false;
        std::uint32_t record = 0;
        std::string image, key;
        Cursor at;
        FB_TRY(walk_step(false, false, found, record, image, key, at));
        at_start = !found;
        return Status::success();
    });
}

Status OpenTable::key_records(std::uint8_t key, std::string_view low, std::string_view high,
                              std::vector<std::uint32_t>& out) {
    return run_reading([&]() -> Status {
        FB_TRY(check_key(key));
        KeyLookup lookup(entries_pager(key), table_->number(), *encoder_, key);
        // An empty high means no upper bound. Otherwise entries stop before the search key built
        // from high, so high itself is exclusive.
        const std::string stop =
            high.empty() ? std::string() : encoder_->search_key(table_->number(), key, high, true);
        KeyEntry entry;
        bool found = false;
        if (low.empty())
            FB_TRY(lookup.first(entry, found));
        else
            FB_TRY(lookup.position(low, true, entry, found));
        // Record numbers are appended to out, which is not cleared first. An empty low starts at
        // the key's first entry.
        while (found && (stop.empty() || compare_keys(as_bytes(entry.key), as_bytes(stop)) < 0)) {
            out.push_back(entry.record);
            FB_TRY(lookup.step(true, entry, found));
        }
        return Status::success();
    });
}

// Record 0 and missing rows are skipped, and visit returning false stops the loop. image is one
// reused buffer, so the reference passed to visit is good only during that call.
Status OpenTable::read_records(
    std::span<const std::uint32_t> records,
    const std::function<bool(std::uint32_t record, const std::string& image)>& visit) {
    return run_reading([&]() -> Status {
        std::string& image = step_image_;
        for (const std::uint32_t record : records) {
            if (record == 0) continue;
            const Status s = table_->read(record, image);
            if (s.code == Error::RecordNotFound) continue;
            FB_TRY(s);
            if (!visit(record, image)) break;
        }
        return Status::success();
    });
}

Status OpenTable::position(std::string& out) {
    return run_reading([this, &out]() -> Status {
        if (current_ == 0) return Status::error(Error::RecordNotAvailable);
        out = record_position(current_);
        return Status::success();
    });
}

Status OpenTable::position(std::uint8_t key, std::string& out) {
    return run_reading([this, key, &out]() -> Status {
        FB_TRY(check_key(key));
        if (current_ == 0) return Status::error(Error::RecordNotAvailable);
        // The key position comes from copy_, the row as last read or written, not from buffer_.
        out = encoder_->position(key, copy_, current_);
        return Status::success();
    });
}

Status OpenTable::reset(std::string_view position) {
    // Positions shorter than four bytes give RecordNotFound. Only the first four bytes are read as
    // the record number.
    if (position.size() < 4) return finish(Status::error(Error::RecordNotFound));
    return set_record(get_be32(position, 0));
}

Status OpenTable::reset(std::uint8_t key, std::string_view position) {
    const std::string pos(position);
    return run_reading([this, key, pos]() -> Status {
        FB_TRY(check_key(key));
        if (pos.size() < 4) return Status::error(Error::RecordNotFound);
        // Sets the walk directly, like start_walk, with the whole position string kept as the
        // start.
        walk_ = WalkState{};
        walk_.kind = Walk::Key;
        walk_.key = key;
        walk_.start = Start::Position;
        walk_.position = pos;
        return Status::success();
    });
}

Status OpenTable::reget(std::string_view position) {
    if (position.size() < 4) return finish(Status::error(Error::RecordNotFound));
    return get_record(get_be32(position, 0));
}

Status OpenTable::reget(std::uint8_t key, std::string_view position) {
    if (position.size() < 4) return finish(Status::error(Error::RecordNotFound));
    // The key number is checked by get in the Open state; the row itself is fetched by record
    // number.
    return get(key, get_be32(position, 0));
}

Status OpenTable::duplicate(bool& clash) {
    return run_reading([this, &clash]() -> Status {
        std::uint8_t key = 0;
        // Checks every key through find_duplicate. Which key clashed is written to a local and
        // dropped.
        return find_duplicate(file_->pager(), table_->number(), *encoder_, buffer_, current_, clash,
                              key);
    });
}

Status OpenTable::duplicate(std::uint8_t key, bool& clash) {
    return run_reading([this, key, &clash]() -> Status {
        FB_TRY(check_key(key));
        clash = false;
        // Only unique keys with a non-null value can clash. An entry for the current record itself
        // is not a clash, so a row is not its own duplicate when changed.
        if (!layout_.keys[key].unique() || encoder_->is_null(key, buffer_))
            return Status::success();
        KeyLookup lookup(entries_pager(key), table_->number(), *encoder_, key);
        KeyEntry entry;
        bool found = false;
        FB_TRY(lookup.find_by_value(buffer_, entry, found));
        clash = found && entry.record != current_;
        return Status::success();
    });
}

Status OpenTable::release() {
    return run_reading([this] {
        if (held_record_ != 0) file_->unlock_number(held_record_, this);
        held_record_ = 0;
        return Status::success();
    });
}

Status OpenTable::lock() {
    return lock(-1);
}

// A negative seconds value retries forever. Any error other than FileAlreadyLocked returns at
// once. With seconds 0, one attempt is made; with 3, about four attempts one second apart.
Status OpenTable::lock(int seconds) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        Status s = run_reading([this]() -> Status {
            if (table_locked_) return Status::success();
            bool busy = false;
            FB_TRY(file_->lock_number(table_->number(), this, busy));
            if (busy) return Status::error(Error::FileAlreadyLocked);
            table_locked_ = true;
            return Status::success();
        });
        if (s.code != Error::FileAlreadyLocked) return s;
        // Failures are traced only when there is a time limit, so an unlimited wait logs nothing.
        if (seconds >= 0 && tracing())
            trace("Locking failed with error " + std::to_string(static_cast<int>(s.code)));
        if (seconds >= 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds))
            return s;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

Status OpenTable::unlock() {
    return run_reading([this] {
        if (table_locked_) file_->unlock_number(table_->number(), this);
        table_locked_ = false;
        return Status::success();
    });
}

// Reports the size of the blob as held in memos_, that is, as last read or written by this table.
Status OpenTable::blob_size(std::size_t memo, std::size_t& size) {
    if (memo >= layout_.memos.size() || !layout_.memos[memo].is_blob())
        return finish(Status::error(Error::Unsupported));
    size = memos_[memo].size();
    return finish(Status::success());
}

Status OpenTable::blob_read(std::size_t memo, std::size_t offset, std::size_t length,
                            std::string& out) {
    if (memo >= layout_.memos.size() || !layout_.memos[memo].is_blob())
        return finish(Status::error(Error::Unsupported));
    const std::string& blob = memos_[memo];
    // An offset at or past the end gives an empty result. substr shortens any length that runs
    // past the end.
    out = offset >= blob.size() ? std::string() : blob.substr(offset, length);
    return finish(Status::success());
}

Status OpenTable::blob_write(std::size_t memo, std::size_t offset, std::string_view bytes) {
    if (memo >= layout_.memos.size() || !layout_.memos[memo].is_blob())
        return finish(Status::error(Error::Unsupported));
    // The write is rejected if its end would pass kBlobSizeLimit, the same limit add checks.
    if (offset + bytes.size() > kBlobSizeLimit) return finish(Status::error(Error::Unsupported));
    std::string& blob = memos_[memo];
    // Gaps are filled with zero bytes. For example, writing 3 bytes at offset 10 into a 4-byte
    // blob gives 13 bytes, with bytes 4 to 9 zero. Only the in-memory memo changes here.
    if (blob.size() < offset + bytes.size()) blob.resize(offset + bytes.size(), '\0');
    blob.replace(offset, bytes.size(), bytes);
    return finish(Status::success());
}

}  // namespace fb::tps
