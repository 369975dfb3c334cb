/*
 * Checks one table's stored records for consistency and reports the first fault it finds as text,
 * while the returned Status carries only errors that stopped the check itself. check_table opens
 * the table, and a failed open becomes the fault. TableCheck then checks the rows, then each key
 * that is not a dynamic index, then the memo segments, and skips the later steps once a fault is
 * set. for_each_with_prefix walks records in pager key order; when two keys there are not strictly
 * ascending, it returns a check status rather than a fault.
 */
#include "tps/tpsutil/check.h"

#include <functional>
#include <memory>

#include "platform/codepage.h"
#include "tps/key_encoder.h"
#include "tps/record_kinds.h"
#include "tps/table.h"
#include "tps/table_catalog.h"

namespace fb::tps::tpsutil {

// A FileSystemError with extended code 5 and text "x" reads "<its error text> (error <code>, check
// 5): x". Other codes never show their extended code, but any extended text is appended.
std::string describe(const Status& s) {
    std::string m = std::string(error_text(static_cast<int>(s.code))) + " (error " +
                    std::to_string(static_cast<int>(s.code));
    if (s.code == Error::FileSystemError && s.extended_code != 0) {
        m += ", check " + std::to_string(s.extended_code);
    }
    m += ")";
    if (!s.extended_text.empty()) m += ": " + s.extended_text;
    return m;
}

namespace {

// Calls visit for every record whose key part begins with prefix, in order;
// visit returns false to stop.
Status for_each_with_prefix(Pager& pager, const std::string& prefix,
                            const std::function<Status(const Cursor&, bool&)>& visit) {
    Cursor at;
    bool found = false;
    // The walk starts at the first key at or after the prefix. It ends at the end of the file or
    // at the first key that no longer begins with the prefix.
    FB_TRY(pager.find_at_or_after(prefix, at, found));
    std::string previous;
    while (found && at.key_view().starts_with(prefix)) {
        // The empty previous marks the first record. A key equal to or below the one before it is
        // out of order, and that ends the walk with an error, not a fault.
        if (!previous.empty() && at.key_view() <= std::string_view(previous)) {
            return Status::check(kOutOfOrderCheck);
        }
        previous.assign(at.key_view());
        bool go_on = true;
        // An error from visit aborts the walk. A visit that clears go_on stops it after the
        // current record.
        FB_TRY(visit(at, go_on));
        if (!go_on) break;
        FB_TRY(pager.next(at, found));
    }
    return Status::success();
}

// Writes two uppercase digits per byte, high half first: the byte 0xA5 becomes "A5".
std::string hex(std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        out += kDigits[static_cast<std::uint8_t>(c) >> 4];
        out += kDigits[static_cast<std::uint8_t>(c) & 15];
    }
    return out;
}

class TableCheck {
  public:
    // fault is the caller's string and is written only through fail. where_ prefixes every message
    // with the table's name converted to UTF-8.
    TableCheck(Pager& pager, Table& table, std::string& fault)
        : pager_(pager),
          table_(table),
          encoder_(table.layout(), table.collation()),
          fault_(fault),
          where_("table " + platform::ansi_to_utf8(table.name()) + ": ") {}

    Status run() {
        FB_TRY(check_rows());
        // A row fault skips the key and memo checks, since they read the same rows.
        if (!fault_.empty()) return Status::success();
        const auto& keys = table_.layout().keys;
        for (std::size_t k = 0; k < keys.size() && fault_.empty(); ++k) {
            // Dynamic-index keys are left out of the check.
            if (keys[k].attributes & key_attr::kDynamicIndex) continue;
            FB_TRY(check_key(static_cast<std::uint8_t>(k)));
        }
        if (fault_.empty()) FB_TRY(check_memos());
        return Status::success();
    }

  private:
    void fail(const std::string& what) {
        // Only the first fault is kept; later calls change nothing.
        if (fault_.empty()) fault_ = where_ + what;
    }

    // Messages number keys from 1, so k = 0 prints as "key 1 (label)".
    std::string key_name(std::uint8_t k) const {
        return "key " + std::to_string(k + 1) + " (" +
               platform::ansi_to_utf8(table_.layout().keys[k].label) + ")";
    }

    // Counts the row records and checks that each key part parses and each data part has the
    // record length. It then compares the total with the rows counter, so a counter of 3 with two
    // rows gives "row count 3 but 2 rows".
    Status check_rows() {
        CounterData rows;
        bool found = false;
        FB_TRY(table_.read_counter(kRowsCounter, rows, found));
        if (!found) {
            fail("the rows' counter record is missing");
            return Status::success();
        }
        std::uint64_t n = 0;
        FB_TRY(for_each_with_prefix(
            pager_, kind_prefix(table_.number(), record_kind::kRow),
            [&](const Cursor& at, bool& go_on) {
                const auto row = parse_row_key(at.key_view());
                if (!row) {
                    fail("a row record with a key part of " + std::to_string(at.key_view().size()) +
                         " bytes");
                } else if (at.data_view().size() != table_.layout().record_length) {
                    fail("row " + std::to_string(row->record) + " holds " +
                         std::to_string(at.data_view().size()) + " bytes, the record length is " +
                         std::to_string(table_.layout().record_length));
                }
                ++n;
                go_on = fault_.empty();
                return Status::success();
            }));
        // The count is compared only after a full walk; after an early stop, n is partial.
        if (fault_.empty() && n != rows.count) {
            fail("row count " + std::to_string(rows.count) + " but " + std::to_string(n) + " rows");
        }
        return Status::success();
    }

    // Checks both directions: each entry must lead to a row that encodes back to that entry, and
    // each row must have its entry.
    Status check_key(std::uint8_t k) {
        CounterData counter;
        bool found = false;
        FB_TRY(table_.read_counter(k, counter, found));
        if (!found) {
            fail(key_name(k) + ": the counter record is missing");
            return Status::success();
        }
        // Every entry leads to its row, whose entry it is.
        std::uint64_t n = 0;
        FB_TRY(for_each_with_prefix(
            pager_, key_prefix(table_.number(), k), [&](const Cursor& at, bool& go_on) {
                ++n;
                const auto rec = encoder_.entry_record(k, at.key_view(), at.data_view());
                std::string image;
                // An entry that maps to no record number is reported like one whose row is
                // missing.
                Status s = rec ? table_.read(*rec, image) : Status::error(Error::RecordNotFound);
                if (s.code == Error::RecordNotFound) {
                    fail(key_name(k) + ": entry " + hex(at.key_view()) + " has no row");
                } else {
                    // Read errors other than a missing row abort the check.
                    FB_TRY(s);
                    // The row image is re-encoded for key k. A null key value, or an encoding that
                    // differs from the stored entry, means the entry does not belong to that row.
                    if (encoder_.is_null(k, image) ||
                        encoder_.entry_key(table_.number(), k, image, *rec) != at.key_view()) {
                        fail(key_name(k) + ": entry " + hex(at.key_view()) +
                             " does not match row " + std::to_string(*rec));
                    }
                }
                go_on = fault_.empty();
                return Status::success();
            }));
        if (!fault_.empty()) return Status::success();
        // The reverse walk runs only when the entry count matches the counter.
        if (n != counter.count) {
            fail(key_name(k) + ": entry count " + std::to_string(counter.count) + " but " +
                 std::to_string(n) + " entries");
            return Status::success();
        }
        // Every row has its entry, up to where the key is incomplete.
        const std::uint32_t missing_from = counter.second;
        std::uint32_t record = 0;
        std::string image;
        for (;;) {
            FB_TRY(table_.next(record, record, image, found));
            if (!found || (missing_from != 0 && record >= missing_from)) break;
            // Rows whose key value is null have no entry and are skipped.
            if (encoder_.is_null(k, image)) continue;
            Cursor at;
            bool exists = false;
            FB_TRY(pager_.find_exact(encoder_.entry_key(table_.number(), k, image, record), at,
                                     exists));
            if (!exists) {
                fail(key_name(k) + ": row " + std::to_string(record) + " has no entry");
                // The walk stops at the first row that has no entry.
                break;
            }
        }
        return Status::success();
    }

    // Each memo segment's key must parse, its memo index must be below the declared count, and its
    // row must exist. With one declared memo, a segment of index 1 reads "has segments of memo 2,
    // the table declares 1".
    Status check_memos() {
        const std::size_t memos = table_.layout().memos.size();
        return for_each_with_prefix(
            pager_, kind_prefix(table_.number(), record_kind::kMemo),
            [&](const Cursor& at, bool& go_on) {
                const auto key = parse_memo_key(at.key_view());
                if (!key) {
                    fail("a memo segment with a key part of " +
                         std::to_string(at.key_view().size()) + " bytes");
                } else if (key->memo >= memos) {
                    fail("row " + std::to_string(key->record) + " has segments of memo " +
                         std::to_string(key->memo + 1) + ", the table declares " +
                         std::to_string(memos));
                } else {
                    Cursor row;
                    bool exists = false;
                    FB_TRY(pager_.find_exact(row_key(table_.number(), key->record), row, exists));
                    if (!exists) {
                        fail("memo segment " + hex(at.key_view()) + " belongs to no row");
                    }
                }
                go_on = fault_.empty();
                return Status::success();
            });
    }

    Pager& pager_;
    Table& table_;
    // Built from the table's layout and collation, so re-encoded entry keys can be compared byte
    // for byte with the stored ones.
    KeyEncoder encoder_;
    // A reference to the caller's string, which must outlive the check.
    std::string& fault_;
    std::string where_;
};

}  // namespace

// On return, an empty fault means none was found. A table that fails to open is reported as a
// fault with a success status.
Status check_table(Pager& pager, const std::string& name, std::string& fault) {
    fault.clear();
    std::unique_ptr<Table> t;
    const Status s = open_table(pager, name, {}, t);
    if (!s.ok()) {
        fault = "table " + platform::ansi_to_utf8(name) + ": " + describe(s);
        return Status::success();
    }
    return TableCheck(pager, *t, fault).run();
}

}  // namespace fb::tps::tpsutil
