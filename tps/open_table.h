// An open table: what the engine keeps for one table a program declares, and
// every operation the program runs on it.
//
// Invariants kept:
// - Every operation runs inside an access of the physical file under its
//   critical section, and ends by committing and ending the access (reads
//   included), unless the table's deferred-write property holds the commit
//   back until 40 pages are dirty or 5000 operations have passed.
// - The current record is none after open, delete or a failed read; the row
//   copy is the stored row as last read or written.
// - The one-shot requests (hold, watch, skip memos) are cleared after every
//   read, successful or not.
// - After an internal check fails (error 90) the table is failed: every
//   operation but close, name and remove returns that error until close,
//   which releases the table's holds and locks without committing.
// - A table opened for reading only changes nothing: add, append, put,
//   delete, empty, build and setting its flags are refused with error 5,
//   even when another table has the same physical file open for writing.
// - Every outcome becomes the calling thread's current error.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "tps/error.h"
#include "tps/key_build.h"
#include "tps/key_encoder.h"
#include "tps/key_row_walk.h"
#include "tps/layout.h"
#include "tps/memo_store.h"
#include "tps/physical_file.h"
#include "tps/request_index.h"
#include "tps/table.h"

namespace fb::tps {

class OpenTable {
  public:
    explicit OpenTable(platform::FileSystem& fs = platform::os_file_system());
    ~OpenTable();
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;

    // Declaration, before open or create.
    void declare(const TableLayout& layout);  // without one the layout is loaded on open
    void set_driver_string(std::string options) { driver_string_ = std::move(options); }
    void set_per_thread(bool per_thread) { per_thread_ = per_thread; }
    void set_deferred_writes(bool deferred) { deferred_ = deferred; }

    enum class State { Closed, Open, Failed };
    State state() const { return state_; }
    bool is_open() const { return state_ != State::Closed; }

    // The record buffer (record length bytes) and one buffer per memo or blob.
    std::string& buffer() { return buffer_; }
    std::vector<std::string>& memos() { return memos_; }
    const TableLayout& layout() const { return layout_; }
    std::uint32_t number() const { return table_ ? table_->number() : 0; }
    std::uint32_t current_record() const { return current_; }
    PhysicalFile* physical_file() const { return file_.get(); }
    const PhysicalFileHandle& file_handle() const { return file_; }

    // Table operations.
    Status open(std::string_view full_name, std::uint32_t mode = 0x22);
    Status share(std::string_view full_name, std::uint32_t mode = 0x42) {
        return open(full_name, mode);
    }
    Status create(std::string_view full_name);
    // Creates the table only when it is missing: the physical file is created
    // if needed, and the test for the table and its creation happen in one
    // write access, so a table another program created (and filled) in the
    // meantime is kept as it is. The table is left closed, as after create.
    Status create_if_missing(std::string_view full_name);
    Status close();
    const std::string& name() const { return full_name_; }

    Status build();
    Status build_key(std::uint8_t key);
    // Builds an index declared without components, by a component list ("+PRE:A,-PRE:B")
    // and, when given, only over the rows the filter accepts (request_index.h).
    Status build_index(std::uint8_t key, std::string_view components,
                       std::function<bool(const std::string& image)> filter = {});
    // Build events (progress and cancel, error 93) and the sort of later builds.
    BuildSettings& build_settings() { return build_settings_; }
    Status pack();
    Status empty();
    Status remove(std::string_view full_name);
    Status copy(std::string_view full_name, std::string_view new_name);
    Status rename(std::string_view full_name, std::string_view new_name);
    Status records(std::uint32_t& count);
    Status records(std::uint8_t key, std::uint32_t& count);
    Status bytes(std::uint64_t& size);
    // The change count of the table's physical file as committed now: raised
    // by every commit that changed any table of the file, in this program or
    // another. Two equal counts mean nothing in the file changed in between,
    // so a reader may keep what it computed from it.
    Status change_count(std::uint32_t& count);
    // The value of a driver option, or sets it ("FULLBUILD=ON"). PNMQ adds
    // the table names of the file to `queue`.
    Status send(std::string_view option, std::string& value,
                std::vector<std::string>* queue = nullptr);

    // Row operations.
    Status add();
    Status append();
    Status put();
    Status erase();  // delete
    Status get(std::uint8_t key);
    Status get_record(std::uint32_t record);
    Status get(std::uint8_t key, std::uint32_t record);

    Status set();                             // record order, from the start (or end)
    Status set_record(std::uint32_t record);  // record order, from a record number
    Status set_key(std::uint8_t key);         // key order, from its start (or end)
    Status set_key_value(std::uint8_t key);   // key order, from the buffer's value
    Status set_key_record(std::uint8_t key, std::uint32_t record);  // from that row
    Status set_key_value_record(std::uint8_t key, std::uint32_t record);
    Status next();
    Status previous();
    Status skip(int count);
    Status end_of_table(bool& at_end);
    Status start_of_table(bool& at_start);

    // The record numbers of a key's entries in the key's order, from the
    // first entry at or after the value the record image `low` holds up to,
    // not including, the first entry at or after the value `high` holds (an
    // empty image: from the first entry, or to the last). One operation, which
    // reads no row and leaves the walk, the buffer and the current record as
    // they were; an entry's row may have gone since (read_records passes over it).
    Status key_records(std::uint8_t key, std::string_view low, std::string_view high,
                       std::vector<std::uint32_t>& out);
    // The rows of these record numbers, each given to `visit` with its number
    // as get_record() would read it (without its memos, no hold, no watch),
    // rows that no longer exist passed over, until `visit` returns false. One
    // operation: rows given in ascending order read each page once. `visit`
    // runs inside the operation and must not use this table or its file.
    // The walk, the buffer and the current record stay as they were.
    Status read_records(
        std::span<const std::uint32_t> records,
        const std::function<bool(std::uint32_t record, const std::string& image)>& visit);

    Status position(std::string& out);                    // table: R
    Status position(std::uint8_t key, std::string& out);  // key: R and components
    Status reset(std::string_view position);
    Status reset(std::uint8_t key, std::string_view position);
    Status reget(std::string_view position);
    Status reget(std::uint8_t key, std::string_view position);
    Status duplicate(bool& clash);
    Status duplicate(std::uint8_t key, bool& clash);

    // Requests for the next read: hold (0 seconds: wait as long as needed),
    // watch, do not read memos.
    void hold(int seconds = 0) {
        hold_request_ = true;
        hold_wait_ = seconds;
    }
    void watch() { watch_request_ = true; }
    void skip_memos() { skip_memos_request_ = true; }
    Status release();
    bool held() const { return held_record_ != 0; }
    Status lock();
    Status lock(int seconds);
    Status unlock();

    // Blob properties of memo buffer `memo` (a blob): size, contents, byte ranges.
    Status blob_size(std::size_t memo, std::size_t& size);
    Status blob_read(std::size_t memo, std::size_t offset, std::size_t length, std::string& out);
    Status blob_write(std::size_t memo, std::size_t offset, std::string_view bytes);

    bool full_build() const { return full_build_; }
    bool decimal_check() const { return decimal_check_; }

  private:
    enum class Walk { None, Table, Key };
    enum class Start { First, Record, Value, Position };
    struct WalkState {
        Walk kind = Walk::None;
        Start start = Start::First;
        std::uint8_t key = 0;
        std::uint32_t record = 0;  // Record start; table walks: last row read
        std::string position;      // Position start (key walks)
        bool started = false;
        std::string last_key;  // key walks: entry key part of the last row reached
        // Key walks: the entry cursor of the last row reached, in the pager that holds
        // the key's entries, so that the next step needs no descent while that pager's
        // tree is unchanged (the cursor checks that itself).
        Cursor at;
        const Pager* at_pager = nullptr;
    };
    // Runs one operation on an open table: the failed and closed states, the
    // critical section, the access and the commit at its end; the outcome
    // becomes the current error. An operation that only reads runs as an
    // idle reader (a reader slot, never the writer gate).
    // A new walk from the set operations: of rows or of a key's entries, from
    // where `start` says.
    void start_walk(Walk kind, Start start, std::uint8_t key = 0, std::uint32_t record = 0,
                    std::string position = {});
    Status run(const std::function<Status()>& body, bool writes = true);
    Status run_reading(const std::function<Status()>& body) { return run(body, false); }
    // A read: run, retried while a requested hold finds the row held and the
    // hold wait lasts; the one-shot requests are cleared after it.
    Status read_op(const std::function<Status()>& body);
    Status finish(Status s);
    Status check_key(std::uint8_t key) const;
    Status apply_option(const struct ParsedOption& option, std::string* value,
                        std::vector<std::string>* queue);
    enum class Creating { No, Always, IfMissing };
    Status open_impl(std::string_view full_name, std::uint32_t mode, Creating create);
    Status attach_table(bool create);
    // Error 5 unless the table was opened for reading and writing.
    Status writable() const;
    void install_hooks();
    void drop();
    Status read_into(std::uint32_t record, bool& found);
    Status after_read(std::uint32_t record, const std::string& image);
    // copy_ becomes `image`, no longer the conversion of copy_stored_.
    void set_copy(const std::string& image) {
        copy_ = image;
        copy_stored_record_ = 0;
    }
    Status take_hold(std::uint32_t record);
    // The row after (before) the walk position, read as next()/previous() do.
    Status read_step(bool forward);
    Status walk_step(bool forward, bool read, bool& found, std::uint32_t& record,
                     std::string& image, std::string& entry_key, Cursor& entry_at);
    // Makes the row a step reached the walk's position.
    void walk_to(std::uint32_t record, std::string& entry_key, Cursor& entry_at);
    Status walk_probe(bool forward, bool& exists);
    Status add_row(bool upkeep);
    Status build_impl(std::optional<std::uint8_t> key);
    KeyBuildOptions build_options() const;
    Status replace_collation();
    // The pager that holds key k's entries: the file's, or a built-on-request index's store.
    Pager& entries_pager(std::uint8_t key);
    Status transfer(std::string_view full_name, std::string_view new_name, bool move);

    platform::FileSystem& fs_;
    std::optional<TableLayout> declared_;
    std::string driver_string_;
    bool per_thread_ = false;
    bool deferred_ = false;

    State state_ = State::Closed;
    Status failure_;
    std::string full_name_;
    std::string file_name_;
    std::string table_name_;
    std::uint32_t mode_ = 0;
    PhysicalFileHandle file_;
    std::uint64_t generation_ = 0;
    std::unique_ptr<Table> table_;
    std::unique_ptr<KeyEncoder> encoder_;
    std::unique_ptr<RowMemos> row_memos_;
    TableLayout layout_;

    std::string buffer_;
    std::vector<std::string> memos_;
    std::string copy_;
    // The row record copy_ was converted from, when copy_ is a row read by
    // record or key (copy_stored_record_ is then its record, else 0): a change
    // that finds the same bytes stored takes copy_ as the stored row instead
    // of converting them again.
    std::string copy_stored_;
    std::uint32_t copy_stored_record_ = 0;
    std::string read_stored_;
    std::uint32_t current_ = 0;
    bool memos_read_ = false;
    bool append_mode_ = false;
    WalkState walk_;
    // Buffers of the walk's steps and gets, kept so that they allocate nothing:
    // their contents mean nothing between operations.
    KeyRow step_row_;
    std::string step_image_;
    std::string step_key_;
    Cursor step_at_;

    bool hold_request_ = false;
    int hold_wait_ = 0;
    bool watch_request_ = false;
    bool skip_memos_request_ = false;
    std::uint32_t held_record_ = 0;
    bool watched_ = false;
    std::string watch_row_;
    std::vector<std::string> watch_memos_;
    bool table_locked_ = false;
    bool full_build_ = false;
    bool decimal_check_ = true;
    BuildSettings build_settings_;
    std::map<std::uint8_t, std::unique_ptr<RequestIndex>> requested_;
};

}  // namespace fb::tps
