// Memo and blob segment records of a row; see memo_store.h.
#include "tps/memo_store.h"

#include "tps/record_kinds.h"

namespace fb::tps {

// Seeks the first key at or after the (table, record, memo) prefix and walks forward while keys
// still start with it, so `out` holds just this memo's segments in key order. Keys that
// parse_memo_key rejects are skipped, and a row with no segments leaves `out` empty.
Status read_stored_segments(Pager& pager, std::uint32_t table, std::uint32_t record,
                            std::uint8_t memo, std::vector<StoredSegment>& out) {
    out.clear();
    const std::string prefix = memo_prefix(table, record, memo);
    Cursor at;
    bool found = false;
    FB_TRY(pager.find_at_or_after(prefix, at, found));
    // The loop stops at the end of the file or at the first key outside the prefix, such as the
    // next memo or the next record.
    while (found && at.key_view().substr(0, prefix.size()) == prefix) {
        auto key = parse_memo_key(at.key_view());
        if (key) out.push_back({key->segment, std::string(at.data_view())});
        FB_TRY(pager.next(at, found));
    }
    return Status::success();
}

RowMemos::RowMemos(Pager& pager, std::uint32_t table, const TableLayout& layout, bool oem)
    : pager_(pager), table_(table), layout_(layout), oem_(oem) {}

Status RowMemos::segments_of(std::size_t memo, const std::string& contents,
                             std::vector<std::string>& out) const {
    // `at` throws std::out_of_range for a memo index past the layout.
    const MemoDecl& decl = layout_.memos.at(memo);
    const bool convert = memo_converts_text(decl, oem_);
    if (decl.is_blob()) return cut_blob(contents, convert, out);
    std::string buffer = contents;
    // A memo is padded with spaces, or cut, to its declared size before it is cut into segments,
    // so "before" and its 64000-byte space-padded form give the same segments.
    buffer.resize(decl.size, ' ');
    out = cut_memo(buffer, convert);
    return Status::success();
}

Status RowMemos::store(std::uint32_t record, const std::vector<std::string>& contents) {
    // Every memo is cut before anything is inserted, so a cut_blob error returns while the file is
    // still unchanged. Missing trailing entries of `contents` count as empty.
    std::vector<std::vector<std::string>> all(layout_.memos.size());
    for (std::size_t m = 0; m < all.size(); ++m) {
        static const std::string kEmpty;
        FB_TRY(segments_of(m, m < contents.size() ? contents[m] : kEmpty, all[m]));
    }
    for (std::size_t m = 0; m < all.size(); ++m) {
        for (std::size_t i = 0; i < all[m].size(); ++i) {
            std::string key = memo_key(table_, record, static_cast<std::uint8_t>(m),
                                       static_cast<std::uint16_t>(i));
            // The insert takes key and data joined, with the key length marking where the data
            // begins.
            FB_TRY(pager_.insert(key + all[m][i], key.size()));
        }
    }
    return Status::success();
}

Status RowMemos::rewrite(std::uint32_t record, const std::vector<std::string>& contents) {
    // As in store, all cuts come first, so a failing cut leaves every stored memo as it was.
    std::vector<std::vector<std::string>> all(layout_.memos.size());
    for (std::size_t m = 0; m < all.size(); ++m) {
        static const std::string kEmpty;
        FB_TRY(segments_of(m, m < contents.size() ? contents[m] : kEmpty, all[m]));
    }
    for (std::size_t m = 0; m < all.size(); ++m) {
        const auto memo = static_cast<std::uint8_t>(m);
        std::vector<StoredSegment> stored;
        FB_TRY(read_stored_segments(pager_, table_, record, memo, stored));
        // plan_rewrite compares the stored segments with the new cut. Each change either erases
        // one segment's key or inserts its new bytes under the same key.
        for (const SegmentChange& change : plan_rewrite(stored, all[m])) {
            std::string key = memo_key(table_, record, memo, change.number);
            if (change.kind == SegmentChange::Kind::Delete)
                FB_TRY(pager_.erase(key));
            else
                FB_TRY(pager_.insert(key + change.bytes, key.size()));
        }
    }
    return Status::success();
}

Status RowMemos::read(std::uint32_t record, std::vector<std::string>& contents,
                      std::vector<std::string>* copies) {
    // Both vectors are reset to one empty string per memo, so nothing from the caller's earlier
    // contents survives (the test passes "junk").
    contents.assign(layout_.memos.size(), std::string());
    if (copies) copies->assign(layout_.memos.size(), std::string());
    for (std::size_t m = 0; m < layout_.memos.size(); ++m) {
        const MemoDecl& decl = layout_.memos[m];
        std::vector<StoredSegment> stored;
        FB_TRY(read_stored_segments(pager_, table_, record, static_cast<std::uint8_t>(m), stored));
        const bool convert = memo_converts_text(decl, oem_);
        if (decl.is_blob()) {
            FB_TRY(read_blob(stored, convert, contents[m]));
        } else {
            contents[m] = read_memo(stored, decl.size, convert);
            // Copies are kept only for memos, so a blob's entry stays empty and changed_since
            // never compares it.
            if (copies) (*copies)[m] = stored_bytes(stored);
        }
    }
    return Status::success();
}

Status RowMemos::changed_since(std::uint32_t record, const std::vector<std::string>& copies,
                               bool& changed) {
    // Returns at the first memo that differs, so `changed` only says whether any memo changed, not
    // which one. A missing entry in `copies` is compared as empty.
    changed = false;
    for (std::size_t m = 0; m < layout_.memos.size(); ++m) {
        if (layout_.memos[m].is_blob()) continue;
        std::vector<StoredSegment> stored;
        FB_TRY(read_stored_segments(pager_, table_, record, static_cast<std::uint8_t>(m), stored));
        static const std::string kEmpty;
        if (stored_memo_changed(stored, m < copies.size() ? copies[m] : kEmpty)) {
            changed = true;
            return Status::success();
        }
    }
    return Status::success();
}

}  // namespace fb::tps
