// One table of an open physical file: its number, name, layout and
// collation record, its counters and its rows.
//
// Rows are the records T F3 R whose data is the record image, exactly the
// table's record length, with its text in the OEM code page when the table's
// OEM flag is set (field_types.h). Record numbers come from the file's number
// counter, so a new row always has a larger number than every row before it.
// The rows' counter record (T F6 F3) counts the rows; one counter record per
// key (T F6 k) counts its entries. Deleting a row also removes its memo
// segments (T FC R ...).
//
// Every operation here works inside the pager's current access and does not
// commit. The keys and the memos of a row are kept by hooks that the
// operations layer installs (RowHooks): keys before the row record changes,
// memos after it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tps/collation.h"
#include "tps/error.h"
#include "tps/layout.h"
#include "tps/pager.h"
#include "tps/record_kinds.h"

namespace fb::tps {

// Internal checks: a walk met records out of order (a damaged record tree).
inline constexpr int kOutOfOrderCheck = 3211;

struct RowHooks {
    // Keeps the table's keys current for a row about to be added (old image
    // absent), changed, or deleted (new image absent). Images are the
    // program's record images, before any OEM conversion. An error (40) ends
    // the operation with nothing stored.
    std::function<Status(std::uint32_t record, const std::string* old_image,
                         const std::string* new_image)>
        keep_keys;
    // Stores (new row) or rewrites (changed row) the memos and blobs of a row
    // after its row record was written.
    std::function<Status(std::uint32_t record, bool new_row)> store_memos;
};

class Table {
  public:
    Table(Pager& pager, std::uint32_t number, std::string name, TableLayout layout,
          CollationRecord collation, bool has_collation_record);

    std::uint32_t number() const { return number_; }
    const std::string& name() const { return name_; }
    const TableLayout& layout() const { return layout_; }
    // The table's text is stored in the OEM code page.
    bool oem() const { return collation_.oem; }
    const CollationRecord& collation() const { return collation_; }
    // False when the table has no collation record of its own and follows the
    // running program's settings.
    bool has_collation_record() const { return has_collation_record_; }
    Pager& pager() { return pager_; }
    RowHooks& hooks() { return hooks_; }

    // Counter records: found is false when the record is missing.
    Status read_counter(std::uint8_t about, CounterData& out, bool& found);
    Status write_counter(std::uint8_t about, const CounterData& value);
    // The row count of the rows' counter record (error 5 when it is missing).
    Status row_count(std::uint32_t& out);

    // Adds a row: a new record number, keys kept current, the row record, the
    // row count raised (error 5, and nothing changed, when the rows' counter
    // record is missing), the memos stored.
    Status add(std::string_view image, std::uint32_t& record);
    // Replaces the row record of a row (error 33 when it is gone). An image
    // equal to the stored row writes no key entry and no row record.
    Status change(std::uint32_t record, std::string_view image);
    // As change, for a row whose stored record the caller has just read with
    // read_stored (`stored`) and converted (`current`, its from_stored), so
    // that it is neither found nor converted again.
    Status change_read(std::uint32_t record, const std::string& image, std::string_view stored,
                       const std::string& current);
    // The stored record of a row as it is in the file (found false when the
    // row is gone).
    Status read_stored(std::uint32_t record, std::string& stored, bool& found);
    // Removes a row, its key entries (hook), its memo segments, and lowers
    // the row count (error 33 when the row is gone).
    Status remove(std::uint32_t record);
    // Reads a row into image, text converted back (error 35 when there is
    // none); with `stored`, also the row record as it is in the file.
    Status read(std::uint32_t record, std::string& image, std::string* stored = nullptr);
    // The row after record number `after` (or before `before`) in record
    // number order; found is false past the last (first) row. next(0) is the
    // first row, previous(kAfterLastRecord) the last.
    static constexpr std::uint32_t kAfterLastRecord = 0xFFFFFFFF;
    Status next(std::uint32_t after, std::uint32_t& record, std::string& image, bool& found);
    Status previous(std::uint32_t before, std::uint32_t& record, std::string& image, bool& found);

    // The stored form of a record image and back (OEM conversion when set).
    std::string to_stored(std::string_view image) const;
    std::string from_stored(std::string_view stored) const;
    // The same into image, whose buffer is reused.
    void from_stored(std::string_view stored, std::string& image) const;

  private:
    Status change_stored(std::uint32_t record, const std::string& image, std::string_view stored,
                         const std::string* current);
    Status add_to_row_count(int delta);
    Status walk(bool forward, std::uint32_t from, std::uint32_t& record, std::string& image,
                bool& found);

    Pager& pager_;
    std::uint32_t number_;
    std::string name_;
    TableLayout layout_;
    CollationRecord collation_;
    bool has_collation_record_;
    // The stored form of a changed row may be built from the stored row's
    // bytes where its text did not change (record_to_oem_reusing).
    bool oem_reuse_exact_;
    RowHooks hooks_;
};

// Deletes every record whose key part begins with prefix.
Status erase_records_with_prefix(Pager& pager, std::string_view prefix);

}  // namespace fb::tps
