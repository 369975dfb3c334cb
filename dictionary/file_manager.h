// The file manager of one file on one thread: the way windows and the rules
// behind them read and write records, with the program's error reporting.
//
// How windows use it (through thread_managers.h):
//   - A window's init phase opens every file it uses with its relation
//     manager (relation(FileId::SBY).open()), and its kill phase closes them
//     again, only if its own opening step was reached. Opening only counts
//     the use; the file is opened physically by the first record operation
//     and closed when the count falls back to zero.
//   - Records travel through the thread's record buffer of the file
//     (thread_records().SBY). Every read copies a row into it; a failed read
//     leaves it as it was. insert() and change() write what it holds.
//   - Lists read rows in the order of a key (the key's position in the
//     file's key list, from 0): first(key), last(key), then next() and
//     previous(); seek(key) starts from the key value in the buffer.
//     position(key) names the row last read (its key value and record
//     number) and reposition(key, position) reads that row again, or the
//     first one after it when it has gone.
//   - An update form inserting a record calls prime() (the next automatic
//     number, the record added at once), then insert() to save it, or
//     cancel_prime() when the person cancels. validate() runs the field
//     checks first. A change or delete goes through the relation manager,
//     on the row the form read last.
//
// Every operation returns true on success. On failure the person has been
// told (the numbered messages) except for the ends of a walk and a row not
// found, which are quiet; error() gives the engine's code either way
// (33 past the first or last row, 35 no such row).
//
// Opening: shared, others may read and write, created empty when missing;
// a lock refusal sends "Recover=10" and tries once more; write access still
// refused gives message 2 and the file is used for reading only; a missing
// file that cannot be created is message 12, a key to be rebuilt message 30
// (29 if that fails), any other failure 26. Messages 12, 26 and 29 end the
// program; a record operation before any window of the thread opened the
// file is message 42, which ends it too.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/file_layouts.h"
#include "platform/file.h"
#include "tps/open_table.h"

namespace fb::dict {

class FileManager {
  public:
    explicit FileManager(FileId file, platform::FileSystem& fs = platform::os_file_system());
    // Closes the file when it is still open.
    ~FileManager();
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    FileId file() const { return file_; }
    // The file's full name, the value of its name variable (the database
    // path and the file's suffix), trailing spaces removed; what %File shows.
    std::string full_name() const;
    // The calling thread's record buffer of the file.
    std::span<char> buffer() const;
    // The memo or blob of the current record (FBD:TDK, STR:FOT); index 0.
    std::string& memo(std::size_t index = 0);
    // The engine's table. Direct operations on it skip the messages and use
    // the engine's own copy of the record: call ensure_open() first, and
    // move the record with to_engine() and from_engine().
    tps::OpenTable& table() { return table_; }
    void to_engine();    // thread's record buffer -> engine's
    void from_engine();  // engine's -> thread's record buffer
    // The position of a key in the file's key list (what the reads take) by
    // its label or registered name, any letter case ("SBY:KEY2",
    // "SBY:key2"); -1 when the file has no such key.
    int key_index(std::string_view name) const;

    // Use counting, as the relation manager opens and closes the file.
    void add_use();
    void drop_use();
    int uses() const { return uses_; }
    bool is_open() const { return table_.is_open(); }
    bool read_only() const { return read_only_; }
    // Performs the physical open now (the opening algorithm); false after
    // its messages. Message 42 when the thread has not opened the file.
    bool ensure_open();

    // How a read treats the row's memos and blobs. Read fills their buffers
    // and watches the row (the change check of a later change). Skip, for
    // walks that show rows without their memos (a list's steps), leaves the
    // memo buffers as they were and, in a file that has memos, does not
    // watch the row, so a step costs no memo reads: read the row again with
    // Read (reposition, fetch) before using or changing its memos.
    enum class Memos { Read, Skip };

    // Reads into the thread's record buffer.
    bool first(std::uint8_t key, Memos memos = Memos::Read);
    bool last(std::uint8_t key, Memos memos = Memos::Read);
    bool next(Memos memos = Memos::Read);
    bool previous(Memos memos = Memos::Read);
    bool seek(std::uint8_t key, Memos memos = Memos::Read);  // from the buffer's key value
    // The row with the buffer's key value, or by record number. With `hold`
    // the row is held for this thread until it is written, released or
    // another row is read held (waiting while another program holds it).
    bool fetch(std::uint8_t key, bool hold = false);
    bool fetch_record(std::uint32_t record, bool hold = false);
    bool first_record();  // record order
    std::uint32_t current_record() const { return table_.current_record(); }
    // The position of the row last read in a key's order; empty when none.
    std::string position(std::uint8_t key);
    bool reposition(std::uint8_t key, std::string_view position, Memos memos = Memos::Read);

    // Writes. A record of a file with an auto-numbered key whose number is
    // still 0 gets the next number as it is added.
    bool insert();
    // The next automatic number of the file's auto key in a cleared buffer,
    // with the record added at once; the next insert() writes it back.
    bool prime();
    // Deletes the record prime() added, so its number is free again. A
    // primed record that a change (the relation manager) has written back in
    // its own transaction meanwhile, such as an operation posted from its
    // form, is kept (keep_primed() does the same for one written in the
    // thread's own transaction). The last close of the file cancels a primed
    // record nobody saved.
    void cancel_prime();
    bool primed() const { return primed_ != 0; }
    // The primed record has been written back inside the thread's own
    // transaction, which is now committed: cancel_prime() keeps it.
    void keep_primed() {
        if (primed_ != 0) primed_kept_ = true;
    }

    // Field checks: the number of the first failing field (0 when all
    // pass), after its message when `report` is set.
    int validate(bool report = true) const;
    bool validate_field(std::uint16_t number, bool report = true) const;

    // The engine's code of the last operation (0 success).
    int error() const { return error_; }
    // Row reads made through this manager so far, successful or not.
    std::uint64_t reads() const { return reads_; }

  private:
    friend class RelationManager;

    bool may_operate();
    // Asks the engine to watch the next read, or to skip its memos.
    void request_read(Memos memos);
    void load_buffer() { to_engine(); }
    void store_buffer() { from_engine(); }
    bool read(const std::function<tps::Status()>& op);
    void name_for_messages(const tps::Status& s);
    void report_duplicate(bool adding);
    bool after_write_failure(const tps::Status& s, int message, bool adding = false);
    bool refuse_when_limited();
    tps::Status add_row();
    tps::Status put_row();
    tps::Status erase_row();
    bool open_with(std::uint32_t mode, tps::Status& s);
    tps::Status make_current(std::uint32_t record);
    bool write_primed();
    tps::Status take_number(const KeyDef& key, bool priming);
    bool numbered_add(const KeyDef& key, bool priming);
    // The registered name of the first unique key from `from` on that the
    // engine's buffer would duplicate; empty when none.
    std::string_view duplicated_key(bool adding, std::size_t from);

    FileId file_;
    tps::OpenTable table_;
    int uses_ = 0;
    bool read_only_ = false;
    bool limit_reached_ = false;  // the engine's record limit: writes refused
    int error_ = 0;
    std::uint64_t reads_ = 0;
    std::uint32_t primed_ = 0;  // record number prime() added; 0 none
    bool primed_kept_ = false;  // the primed record was written back by a change
};

}  // namespace fb::dict
