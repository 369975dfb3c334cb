/*
 * Keeps one table's rows and counter records in the file through the pager, converting record
 * images to and from their stored form when the table's collation sets the OEM flag. add, change
 * and remove each build the row record in one buffer, the row key followed by the stored image,
 * and call the installed RowHooks around it: keep_keys before the row record is written or erased,
 * store_memos after it is written. The row count lives in the rows' counter record, read and
 * written through read_counter and write_counter. next and previous share walk, which steps from
 * one row key to its neighbour and stops at the first key that is not a row of this table.
 */
#include "tps/table.h"

#include "tps/field_types.h"

namespace fb::tps {

// oem_reuse_exact_ is derived from layout_, which is declared before it in the class, so layout_
// already holds the moved-in layout when this initialiser runs.
Table::Table(Pager& pager, std::uint32_t number, std::string name, TableLayout layout,
             CollationRecord collation, bool has_collation_record)
    : pager_(pager),
      number_(number),
      name_(std::move(name)),
      layout_(std::move(layout)),
      collation_(collation),
      has_collation_record_(has_collation_record),
      oem_reuse_exact_(oem_reuse_exact(layout_)) {}

// Searches afresh from prefix after each erase instead of stepping one cursor over records being
// erased. Stops when nothing is at or after prefix, or when the first key found falls outside
// prefix.
Status erase_records_with_prefix(Pager& pager, std::string_view prefix) {
    for (;;) {
        Cursor at;
        bool found = false;
        FB_TRY(pager.find_at_or_after(prefix, at, found));
        if (!found || !at.key_view().starts_with(prefix)) return Status::success();
        // The key is copied out of the cursor so that erase is given bytes that do not depend on
        // the cursor's buffer.
        const std::string key(at.key_view());
        FB_TRY(pager.erase(key));
    }
}

Status Table::read_counter(std::uint8_t about, CounterData& out, bool& found) {
    // Read with every row added: the cursor's buffer is kept between reads.
    thread_local Cursor at;
    FB_TRY(pager_.find_exact(counter_key(number_, about), at, found));
    if (!found) return Status::success();
    auto parsed = parse_counter_data(at.data_view());
    if (!parsed) {
        // A counter record of another length: keep its leading bytes.
        std::string padded(at.data_view().substr(0, 8));
        // A 4-byte record gains four zero bytes here; a 12-byte record was already cut to its
        // first 8 by substr.
        padded.resize(8, '\0');
        parsed = parse_counter_data(padded);
    }
    out = *parsed;
    return Status::success();
}

Status Table::write_counter(std::uint8_t about, const CounterData& value) {
    const std::string key = counter_key(number_, about);
    // overwrite is given the whole record, key then data, with the key length so the pager can
    // tell them apart. The key is built once for both uses.
    return pager_.overwrite(key + counter_data(value), key.size());
}

Status Table::row_count(std::uint32_t& out) {
    CounterData c;
    bool found = false;
    FB_TRY(read_counter(kRowsCounter, c, found));
    // A missing rows' counter record is reported as AccessDenied here, as in add_to_row_count and
    // add.
    if (!found) return Status::error(Error::AccessDenied);
    out = c.count;
    return Status::success();
}

Status Table::add_to_row_count(int delta) {
    CounterData c;
    bool found = false;
    FB_TRY(read_counter(kRowsCounter, c, found));
    if (!found) return Status::error(Error::AccessDenied);
    // The sum is formed in 64 bits and narrowed back to 32: count 5 with delta -1 stores 4.
    c.count = static_cast<std::uint32_t>(static_cast<std::int64_t>(c.count) + delta);
    return write_counter(kRowsCounter, c);
}

std::string Table::to_stored(std::string_view image) const {
    std::string stored(image);
    // Without the OEM flag the stored form is a byte-for-byte copy of the image.
    if (collation_.oem) record_to_oem(layout_, stored);
    return stored;
}

std::string Table::from_stored(std::string_view stored) const {
    std::string image;
    from_stored(stored, image);
    return image;
}

void Table::from_stored(std::string_view stored, std::string& image) const {
    // The image is made exactly record_length long whatever the stored length. With a 12-byte
    // layout, a 10-byte stored record gets two zero bytes and a 14-byte one loses its last two.
    // assign reuses image's buffer.
    image.assign(stored.substr(0, layout_.record_length));
    image.resize(layout_.record_length, '\0');
    if (collation_.oem) record_from_oem(layout_, image);
}

Status Table::read_stored(std::uint32_t record, std::string& stored, bool& found) {
    Cursor at;
    FB_TRY(pager_.find_exact(row_key(number_, record), at, found));
    // stored is left as it was when the row is not found.
    if (found) stored.assign(at.data_view());
    return Status::success();
}

Status Table::add(std::string_view image, std::uint32_t& record) {
    // Both the length check and the counter check come before issue_number, so a call that fails
    // them consumes no record number and writes nothing.
    if (image.size() != layout_.record_length) {
        return Status::error(Error::InvalidRecordDeclaration);
    }
    // The rows' counter record must be there before anything changes.
    CounterData rows;
    bool found = false;
    FB_TRY(read_counter(kRowsCounter, rows, found));
    if (!found) return Status::error(Error::AccessDenied);

    std::uint32_t r = 0;
    FB_TRY(pager_.issue_number(r));
    const std::string new_image(image);
    // A keep_keys error returns with the number already issued, but with no row record inserted
    // and the count unchanged.
    if (hooks_.keep_keys) FB_TRY(hooks_.keep_keys(r, nullptr, &new_image));
    // The row record built in one buffer: its key, then the stored image.
    std::string row = row_key(number_, r);
    const std::size_t key_length = row.size();
    row.append(image);
    // Only the bytes after key_length are converted, in place, so the key part is never passed
    // through OEM conversion.
    if (collation_.oem) record_to_oem(layout_, std::span<char>(row).subspan(key_length));
    FB_TRY(pager_.insert(row, key_length));
    // The count read before the insert is raised and written only after the row record is in; a
    // failed insert leaves the count as it was.
    ++rows.count;
    FB_TRY(write_counter(kRowsCounter, rows));
    if (hooks_.store_memos) FB_TRY(hooks_.store_memos(r, true));
    // record is set only once every step has succeeded.
    record = r;
    return Status::success();
}

Status Table::change(std::uint32_t record, std::string_view image) {
    if (image.size() != layout_.record_length) {
        return Status::error(Error::InvalidRecordDeclaration);
    }
    std::string stored;
    bool found = false;
    // The stored row is read first, both to report a missing row as RecordNotAvailable and to
    // compare against the new stored form. current is passed as null, so change_stored converts
    // the stored row back itself when keep_keys needs the old image.
    FB_TRY(read_stored(record, stored, found));
    if (!found) return Status::error(Error::RecordNotAvailable);
    return change_stored(record, std::string(image), stored, nullptr);
}

Status Table::change_read(std::uint32_t record, const std::string& image, std::string_view stored,
                          const std::string& current) {
    if (image.size() != layout_.record_length) {
        return Status::error(Error::InvalidRecordDeclaration);
    }
    // Only the image length is checked; stored and current are taken as the caller's read of this
    // record.
    return change_stored(record, image, stored, &current);
}

Status Table::change_stored(std::uint32_t record, const std::string& image, std::string_view stored,
                            const std::string* current) {
    std::string row = row_key(number_, record);
    const std::size_t key_length = row.size();
    row.append(image);
    if (collation_.oem) {
        // A row read before the change converts only the text that changed.
        const std::span<char> body = std::span<char>(row).subspan(key_length);
        const std::size_t n = layout_.record_length;
        // The reusing conversion is chosen only when the layout permits it and both the caller's
        // converted row and the stored row are exactly record_length long. Otherwise the whole
        // body is converted.
        if (current != nullptr && oem_reuse_exact_ && current->size() == n && stored.size() == n)
            record_to_oem_reusing(layout_, body, *current, stored);
        else
            record_to_oem(layout_, body);
    }
    // The comparison is made in stored form. When the new bytes equal those in the file, keep_keys
    // and store are both skipped, but store_memos below still runs with new_row false.
    if (std::string_view(row).substr(key_length) != stored) {
        if (hooks_.keep_keys) {
            std::string old_image;
            // old_image is filled only when no converted current image was passed in.
            if (current == nullptr) old_image = from_stored(stored);
            FB_TRY(hooks_.keep_keys(record, current != nullptr ? current : &old_image, &image));
        }
        FB_TRY(pager_.store(row, key_length));
    }
    if (hooks_.store_memos) FB_TRY(hooks_.store_memos(record, false));
    return Status::success();
}

Status Table::remove(std::uint32_t record) {
    std::string stored;
    bool found = false;
    FB_TRY(read_stored(record, stored, found));
    if (!found) return Status::error(Error::RecordNotAvailable);
    // Key entries are dropped before the row record is erased. A keep_keys error returns with the
    // row, its count and its memo segments untouched.
    if (hooks_.keep_keys) {
        const std::string old_image = from_stored(stored);
        FB_TRY(hooks_.keep_keys(record, &old_image, nullptr));
    }
    FB_TRY(pager_.erase(row_key(number_, record)));
    FB_TRY(add_to_row_count(-1));
    // Memo segments are erased last, after the count has been lowered.
    return erase_records_with_prefix(pager_, memo_row_prefix(number_, record));
}

Status Table::read(std::uint32_t record, std::string& image, std::string* stored) {
    // The cursor's buffer is kept between reads.
    thread_local Cursor at;
    bool found = false;
    FB_TRY(pager_.find_exact(row_key(number_, record), at, found));
    // A missing row here is RecordNotFound, unlike RecordNotAvailable from change and remove.
    if (!found) return Status::error(Error::RecordNotFound);
    from_stored(at.data_view(), image);
    if (stored) stored->assign(at.data_view());
    return Status::success();
}

Status Table::walk(bool forward, std::uint32_t from, std::uint32_t& record, std::string& image,
                   bool& found) {
    Cursor at;
    const std::string key = row_key(number_, from);
    if (forward) {
        // The search starts from the row key of from itself, so from need not be an existing row:
        // next(0) finds the first row numbered above 0.
        FB_TRY(pager_.find_after(key, at, found));
    } else {
        FB_TRY(pager_.find_before(key, at, found));
    }
    if (!found) return Status::success();
    const auto row = parse_row_key(at.key_view());
    // A neighbour key that is not a row key, or that belongs to another table, means the walk has
    // passed this table's rows; it is reported as not found.
    if (!row || row->table != number_) {
        found = false;
        return Status::success();
    }
    // A forward step must land on a larger record number and a backward one on a smaller number.
    // Going forward from 5, landing on 5 or 3 is reported as kOutOfOrderCheck.
    if (forward ? row->record <= from : row->record >= from) {
        return Status::check(kOutOfOrderCheck);
    }
    record = row->record;
    from_stored(at.data_view(), image);
    return Status::success();
}

Status Table::next(std::uint32_t after, std::uint32_t& record, std::string& image, bool& found) {
    return walk(true, after, record, image, found);
}

Status Table::previous(std::uint32_t before, std::uint32_t& record, std::string& image,
                       bool& found) {
    return walk(false, before, record, image, found);
}

}  // namespace fb::tps
