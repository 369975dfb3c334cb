// Rows in key order; see key_row_walk.h.
#include "tps/key_row_walk.h"

namespace fb::tps {

KeyRowWalk::KeyRowWalk(Table& table, const KeyEncoder& encoder, std::uint8_t key)
    : table_(table), lookup_(table.pager(), table.number(), encoder, key) {}

KeyRowWalk::KeyRowWalk(Table& table, Pager& entries, const KeyEncoder& encoder, std::uint8_t key)
    : table_(table), lookup_(entries, table.number(), encoder, key) {}

// Reads the row for the entry the lookup reached. Example (test data, key 1, forward): Борис's
// entry has no row, so the loop steps to Вера's entry and returns her row.
Status KeyRowWalk::settle(bool entry_found, bool forward, KeyRow& out, bool& found) {
    // The entry and the row are read into out's own strings, whose buffers a
    // caller that keeps out between steps reuses.
    found = false;
    while (entry_found) {
        Status s = table_.read(out.entry.record, out.image);
        if (s.ok()) {
            found = true;
            return s;
        }
        // Only a missing row counts as a stale entry; any other read error ends the walk with that
        // error.
        if (s.code != Error::RecordNotFound) return s;
        // Stepping from the lookup's cursor keeps the walk's direction and refills out.entry in
        // place.
        FB_TRY(lookup_.step(forward, out.entry, entry_found));
    }
    return Status::success();
}

Status KeyRowWalk::first(KeyRow& out, bool& found) {
    KeyEntry e;
    bool f = false;
    FB_TRY(lookup_.first(e, f));
    // The entry is moved into out only after the lookup finishes, so a key part that `from` views
    // inside out stays valid for the whole find.
    out.entry = std::move(e);
    return settle(f, true, out, found);
}

Status KeyRowWalk::last(KeyRow& out, bool& found) {
    KeyEntry e;
    bool f = false;
    FB_TRY(lookup_.last(e, f));
    out.entry = std::move(e);
    return settle(f, false, out, found);
}

Status KeyRowWalk::next(std::string_view from, KeyRow& out, bool& found) {
    // `from` may lie in out: it is read before out changes.
    KeyEntry e;
    bool f = false;
    FB_TRY(lookup_.next(from, e, f));
    out.entry = std::move(e);
    return settle(f, true, out, found);
}

Status KeyRowWalk::previous(std::string_view from, KeyRow& out, bool& found) {
    KeyEntry e;
    bool f = false;
    FB_TRY(lookup_.previous(from, e, f));
    out.entry = std::move(e);
    return settle(f, false, out, found);
}

Status KeyRowWalk::step(const Cursor& from, bool forward, KeyRow& out, bool& found) {
    // The lookup's own step works from its cursor, so the caller's saved cursor must be put back
    // first.
    lookup_.cursor() = from;
    bool f = false;
    FB_TRY(lookup_.step(forward, out.entry, f));
    return settle(f, forward, out, found);
}

Status KeyRowWalk::from_value(std::string_view image, bool forward, KeyRow& out, bool& found) {
    KeyEntry e;
    bool f = false;
    FB_TRY(lookup_.position(image, forward, e, f));
    out.entry = std::move(e);
    return settle(f, forward, out, found);
}

Status KeyRowWalk::from_position(std::string_view position, bool forward, KeyRow& out,
                                 bool& found) {
    KeyEntry e;
    bool f = false;
    FB_TRY(lookup_.position_at(position, forward, e, f));
    out.entry = std::move(e);
    return settle(f, forward, out, found);
}

}  // namespace fb::tps
