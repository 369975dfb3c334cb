// The open table: open, create, close, its state and the access bracket of
// every operation; see open_table.h.
#include "tps/open_table.h"

#include <chrono>
#include <thread>

#include "tps/current_error.h"
#include "tps/definition.h"
#include "tps/driver_options.h"
#include "tps/key_upkeep.h"
#include "tps/open_mode.h"
#include "tps/table_catalog.h"
#include "tps/table_path.h"

namespace fb::tps {

OpenTable::OpenTable(platform::FileSystem& fs) : fs_(fs) {}

OpenTable::~OpenTable() {
    // A table still open or failed is closed here, and the close status is dropped.
    if (state_ != State::Closed) (void)close();
}

// The declared layout is kept for open and create. The record buffer gets record_length zero
// bytes, and there is one empty buffer per memo or blob.
void OpenTable::declare(const TableLayout& layout) {
    declared_ = layout;
    layout_ = layout;
    buffer_.assign(layout.record_length, '\0');
    memos_.assign(layout.memos.size(), std::string());
}

Status OpenTable::finish(Status s) {
    // Only a file system error on an open table makes it Failed. The status is kept so that run
    // returns it until close, and the physical file is marked failed too.
    if (s.code == Error::FileSystemError && state_ == State::Open) {
        state_ = State::Failed;
        failure_ = s;
        if (file_) file_->set_failed();
    }
    set_current_error(s);
    return s;
}

Status OpenTable::run(const std::function<Status()>& body, bool writes) {
    if (state_ == State::Closed) return finish(Status::error(Error::FileNotOpen));
    if (state_ == State::Failed) return finish(failure_);
    // The file's critical section is held for the whole operation, from the generation check
    // through the commit.
    auto lock = file_->enter();
    // attach_table rebuilds table_, the encoder and row_memos_ on the reopened pager and records
    // the new generation, so this runs once per reopen.
    if (file_->generation() != generation_) {
        // The file was reopened with a merged mode: the table follows its new pager.
        Status s = file_->pager().begin_access();
        if (s.ok()) s = attach_table(false);
        if (!s.ok()) return finish(s);
    }
    // Reads begin no access here and run as idle readers; only writing operations begin one.
    Status s = writes ? file_->pager().begin_access() : Status::success();
    if (s.ok()) s = body();
    // A file system error returns without dropping changes or ending the operation; finish then
    // marks the table Failed.
    if (s.code == Error::FileSystemError) return finish(s);
    // A failed operation leaves nothing of itself behind: outside a
    // transaction and deferred writes every access starts clean, so what it
    // changed is all that is dirty. One that changed nothing (a walk past its
    // end, a get of a missing row) keeps the cache: the next access sees
    // other programs' commits through the header as always.
    Pager& pager = file_->pager();
    if (!s.ok() && !deferred_ && !pager.in_transaction() &&
        (pager.has_changes() || pager.prepared()))
        pager.drop_changes();
    // end_operation commits unless writes are deferred. Its error is reported only when the body
    // itself succeeded.
    Status e = file_->end_operation(deferred_);
    if (s.ok()) s = e;
    return finish(s);
}

Status OpenTable::read_op(const std::function<Status()>& body) {
    // Only RecordHeld after a hold request is retried, polling every 10 ms. A hold wait of 0
    // retries with no limit, while hold(2) gives up about 2 seconds after the first try and
    // returns RecordHeld.
    const auto start = std::chrono::steady_clock::now();
    Status s;
    for (;;) {
        s = run_reading(body);
        if (s.code != Error::RecordHeld || !hold_request_) break;
        const auto waited = std::chrono::steady_clock::now() - start;
        if (hold_wait_ > 0 && waited >= std::chrono::seconds(hold_wait_)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The one-shot requests are cleared whatever the outcome, so they apply to one read only.
    hold_request_ = false;
    hold_wait_ = 0;
    watch_request_ = false;
    skip_memos_request_ = false;
    return finish(s);
}

Status OpenTable::apply_option(const ParsedOption& option, std::string* value,
                               std::vector<std::string>* queue) {
    switch (option.option) {
        case DriverOption::DecimalCheck:
            // Any value not starting with "OFF" turns decimal check on, while full build turns on
            // only for values starting with "ON".
            if (option.has_value) decimal_check_ = !value_starts_with(option.value, "OFF");
            if (value) *value = decimal_check_ ? "ON" : "OFF";
            return Status::success();
        case DriverOption::FullBuild:
            if (option.has_value) full_build_ = value_starts_with(option.value, "ON");
            if (value) *value = full_build_ ? "ON" : "OFF";
            return Status::success();
        case DriverOption::Tcf:
            if (option.has_value) set_transaction_control_file(option.value);
            if (value) *value = transaction_control_file();
            return Status::success();
        case DriverOption::Flags: {
            // The flags live in the second field of the rows counter. Setting them needs
            // read/write access, a table without that counter gets AccessDenied, and strtoul reads
            // a non-numeric value as 0.
            if (!table_) return Status::error(Error::FileNotOpen);
            if (option.has_value) FB_TRY(writable());
            CounterData rows;
            bool found = false;
            FB_TRY(table_->read_counter(kRowsCounter, rows, found));
            if (!found) return Status::error(Error::AccessDenied);
            if (option.has_value) {
                rows.second =
                    static_cast<std::uint32_t>(std::strtoul(option.value.c_str(), nullptr, 10));
                FB_TRY(table_->write_counter(kRowsCounter, rows));
            }
            if (value) *value = std::to_string(rows.second);
            return Status::success();
        }
        case DriverOption::Pnm:
        case DriverOption::Pnmq: {
            if (!table_) return Status::error(Error::FileNotOpen);
            std::vector<std::string> names;
            FB_TRY(list_tables(file_->pager(), names));
            if (option.option == DriverOption::Pnmq) {
                if (queue) queue->insert(queue->end(), names.begin(), names.end());
                if (value) value->clear();
                return Status::success();
            }
            // Reports the first listed name that compares greater than the upper-cased given name,
            // or an empty value when there is none.
            const std::string after = upper_table_name(option.value);
            if (value) value->clear();
            for (const auto& n : names) {
                if (n > after) {
                    if (value) *value = n;
                    break;
                }
            }
            return Status::success();
        }
    }
    return Status::success();
}

void OpenTable::install_hooks() {
    Table* t = table_.get();
    // The hooks capture `this`, so they use the encoder and append mode current when the table
    // calls them, not those at install time.
    t->hooks().keep_keys = [this, t](std::uint32_t record, const std::string* old_image,
                                     const std::string* new_image) {
        return KeyUpkeep(t->pager(), t->number(), *encoder_)
            .keep_current(record, old_image, new_image, append_mode_);
    };
    // A new row stores every memo buffer. An existing row rewrites its segments only when
    // memos_read_ is set, and otherwise keeps them as stored.
    t->hooks().store_memos = [this](std::uint32_t record, bool new_row) {
        if (layout_.memos.empty()) return Status::success();
        if (new_row) return row_memos_->store(record, memos_);
        if (!memos_read_) return Status::success();
        return row_memos_->rewrite(record, memos_);
    };
}

// Looks the table up in the (active) physical file and builds what the
// operations use; with create, (re)creates it first.
Status OpenTable::attach_table(bool create) {
    Pager& pager = file_->pager();
    std::unique_ptr<Table> table;
    if (create) {
        // Creating needs a declared layout. Opening without one takes the layout stored with the
        // table.
        if (!declared_) return Status::error(Error::InvalidRecordDeclaration);
        FB_TRY(create_table(pager, table_name_, *declared_, table));
    } else {
        OpenOptions options;
        options.declared = declared_ ? &*declared_ : nullptr;
        options.decimal_check = decimal_check_;
        FB_TRY(open_table(pager, table_name_, options, table));
    }
    table_ = std::move(table);
    // The new table's rows are not the ones copy_stored_ came from, so the copy no longer counts
    // as a stored row.
    copy_stored_record_ = 0;
    layout_ = table_->layout();
    // Indexes built on request keep the components they were built with.
    for (const auto& [key, index] : requested_)
        if (key < layout_.keys.size()) layout_.keys[key].components = index->components();
    encoder_ = std::make_unique<KeyEncoder>(layout_, table_->collation());
    // RowMemos keeps a reference to layout_, which is a member of this object and so outlives it.
    // Both are built after the requested indexes' components are applied.
    row_memos_ = std::make_unique<RowMemos>(pager, table_->number(), layout_, table_->oem());
    install_hooks();
    // Recording the generation lets run notice a later reopen of the physical file.
    generation_ = file_->generation();
    // The buffers are reset only when their size no longer matches, so an unchanged layout keeps
    // the program's buffer contents.
    if (buffer_.size() != layout_.record_length) buffer_.assign(layout_.record_length, '\0');
    if (memos_.size() != layout_.memos.size()) memos_.assign(layout_.memos.size(), std::string());
    return Status::success();
}

void OpenTable::drop() {
    // Holds and locks are released under the critical section. The file handle itself stays with
    // the caller, which releases it after drop.
    if (file_) {
        auto lock = file_->enter();
        file_->unlock_all(this);
    }
    table_.reset();
    encoder_.reset();
    row_memos_.reset();
    requested_.clear();
    state_ = State::Closed;
    current_ = 0;
    held_record_ = 0;
    watched_ = false;
    table_locked_ = false;
    walk_ = WalkState{};
    failure_ = Status::success();
}

Status OpenTable::writable() const {
    // Only access value 2 counts as writable. Write only is refused at open, and read only fails
    // here.
    if (mode_access(mode_) != open_mode::kReadWrite) return Status::error(Error::AccessDenied);
    return Status::success();
}

Status OpenTable::open_impl(std::string_view full_name, std::uint32_t mode, Creating creating) {
    const bool create = creating != Creating::No;
    // Opening a table that is already open succeeds without doing anything, while creating one is
    // refused.
    if (state_ != State::Closed) {
        if (create) return Status::error(Error::AccessDenied);
        return Status::success();
    }
    if (full_name.empty()) return Status::error(Error::InvalidFilename);
    if (is_write_only(mode)) return Status::error(Error::AccessDenied);
    // Driver options are applied before the file is acquired and their errors ignored. Options
    // that need the table (flags, table names) get FileNotOpen here and change nothing.
    for (const auto& option : parse_driver_string(driver_string_))
        (void)apply_option(option, nullptr, nullptr);
    const TablePath path =
        split_table_path(full_name, [this](const std::string& p) { return fs_.is_directory(p); });
    full_name_ = std::string(full_name);
    file_name_ = path.file;
    table_name_ = path.table;
    // Normalizing turns share 0 into deny none before acquire_physical_file uses the mode, which
    // may merge it with other tables' modes.
    mode_ = normalize_mode(mode);
    FB_TRY(acquire_physical_file(fs_, file_name_, mode_, create, per_thread_, file_));
    Status s;
    {
        auto lock = file_->enter();
        // Opening only reads (as an idle reader); creating writes. Creating
        // when missing looks for the table inside the write access, where no
        // other program can create it between the look and the creation.
        s = create ? file_->pager().begin_access() : Status::success();
        // Always recreates the table, while IfMissing creates it only when find_table, run inside
        // the write access, does not see it.
        bool make = creating == Creating::Always;
        if (s.ok() && creating == Creating::IfMissing) {
            std::uint32_t number = 0;
            bool found = false;
            s = find_table(file_->pager(), table_name_, number, found);
            make = !found;
        }
        if (s.ok()) s = attach_table(make);
        // The operation is ended on success and on ordinary errors, but not after a file system
        // error.
        if (s.ok()) {
            s = file_->end_operation(false);
        } else if (s.code != Error::FileSystemError) {
            (void)file_->end_operation(false);
        }
    }
    // On failure everything built is discarded and the handle is released. state_ is still Closed,
    // so the table can be opened again.
    if (!s.ok()) {
        table_.reset();
        encoder_.reset();
        row_memos_.reset();
        (void)file_.release();
        return s;
    }
    state_ = State::Open;
    current_ = 0;
    walk_ = WalkState{};
    return s;
}

Status OpenTable::open(std::string_view full_name, std::uint32_t mode) {
    return finish(open_impl(full_name, mode, Creating::No));
}

Status OpenTable::create(std::string_view full_name) {
    if (state_ != State::Closed) return finish(Status::error(Error::AccessDenied));
    // Create opens for read/write with deny none and closes at once, leaving the table closed.
    Status s = open_impl(full_name, open_mode::kReadWrite | open_mode::kDenyNone, Creating::Always);
    if (s.ok()) s = close();
    return finish(s);
}

Status OpenTable::create_if_missing(std::string_view full_name) {
    if (state_ != State::Closed) return finish(Status::error(Error::AccessDenied));
    Status s =
        open_impl(full_name, open_mode::kReadWrite | open_mode::kDenyNone, Creating::IfMissing);
    if (s.ok()) s = close();
    return finish(s);
}

Status OpenTable::close() {
    if (state_ == State::Closed) return finish(Status::error(Error::FileNotOpen));
    Status s;
    // Only an open table ends its access. A failed one skips end_access, so nothing dirty is
    // committed, and its holds and locks are released in drop.
    if (state_ == State::Open) {
        auto lock = file_->enter();
        s = file_->pager().end_access();
    }
    drop();
    Status r = file_.release();
    // An error from releasing the handle is reported only when ending the access succeeded.
    if (s.ok()) s = r;
    set_current_error(s);
    return s;
}

}  // namespace fb::tps
