// Lookups in key order; see key_lookup.h.
#include "tps/key_lookup.h"

namespace fb::tps {

// The counter record is found by its exact key part. A record that is present but does not parse
// is reported like a missing one: found is false, out stays zeroed and the status is success. So a
// caller never sees an error for either case.
Status read_key_counter(Pager& pager, std::uint32_t table, std::uint8_t key, CounterData& out,
                        bool& found) {
    out = {};
    // Read with every key kept: the cursor's buffer is kept between reads.
    thread_local Cursor at;
    FB_TRY(pager.find_exact(counter_key(table, key), at, found));
    if (!found) return Status::success();
    auto parsed = parse_counter_data(at.data_view());
    if (!parsed) {
        found = false;
        return Status::success();
    }
    out = *parsed;
    return Status::success();
}

Status write_key_counter(Pager& pager, std::uint32_t table, std::uint8_t key,
                         const CounterData& value) {
    const std::string k = counter_key(table, key);
    // The pager receives the whole record (key part followed by the counter data) and the key
    // part's length, which marks where the key part ends inside that string.
    return pager.overwrite(k + counter_data(value), k.size());
}

KeyLookup::KeyLookup(Pager& pager, std::uint32_t table, const KeyEncoder& encoder, std::uint8_t key)
    : pager_(pager), table_(table), encoder_(encoder), key_(key), prefix_(key_prefix(table, key)) {}

// Common end of every find and step. A record counts only if the pager found one, its key part
// starts with prefix_ and the encoder yields a record number for it. Otherwise found stays false
// and the status is still success. Key part and data are copied out, so the entry survives the
// cursor's next move.
Status KeyLookup::accept(bool found_record, KeyEntry& out, bool& found) const {
    found = false;
    if (!found_record) return Status::success();
    const Cursor& at = at_;
    std::string_view key = at.key_view();
    // A find can run past this key's block into a neighbour's records. For example, last() on a
    // key with no entries lands on whatever precedes key k+1's prefix, which fails this check.
    if (key.substr(0, prefix_.size()) != prefix_) return Status::success();
    auto record = encoder_.entry_record(key_, key, at.data_view());
    if (!record) return Status::success();
    out.key.assign(key);
    out.data.assign(at.data_view());
    out.record = *record;
    found = true;
    return Status::success();
}

Status KeyLookup::first(KeyEntry& out, bool& found) {
    bool f = false;
    FB_TRY(pager_.find_after(prefix_, at_, f));
    return accept(f, out, found);
}

Status KeyLookup::last(KeyEntry& out, bool& found) {
    bool f = false;
    // Every entry of key k sorts below key k+1's bare prefix, so the record just before that
    // prefix is k's last entry.
    FB_TRY(pager_.find_before(key_prefix(table_, static_cast<std::uint8_t>(key_ + 1)), at_, f));
    return accept(f, out, found);
}

Status KeyLookup::next(std::string_view from, KeyEntry& out, bool& found) {
    bool f = false;
    FB_TRY(pager_.find_after(from, at_, f));
    return accept(f, out, found);
}

Status KeyLookup::previous(std::string_view from, KeyEntry& out, bool& found) {
    bool f = false;
    FB_TRY(pager_.find_before(from, at_, f));
    return accept(f, out, found);
}

Status KeyLookup::step(bool forward, KeyEntry& out, bool& found) {
    bool f = false;
    // at_ is wherever the previous find or step left it, or the cursor a caller assigned through
    // cursor().
    if (forward)
        FB_TRY(pager_.next(at_, f));
    else
        FB_TRY(pager_.previous(at_, f));
    return accept(f, out, found);
}

Status KeyLookup::at_or_before(std::string_view key, KeyEntry& out, bool& found) {
    bool f = false;
    FB_TRY(pager_.find_exact(key, at_, f));
    // find_before is strict (previous() depends on that), so an exact match is tried first to let
    // the key part itself count as "at".
    if (!f) FB_TRY(pager_.find_before(key, at_, f));
    return accept(f, out, found);
}

Status KeyLookup::position(std::string_view record, bool forward, KeyEntry& out, bool& found) {
    std::string search = encoder_.search_key(table_, key_, record, forward);
    // Backward uses at-or-before and forward uses at-or-after; the encoder's search key for each
    // direction is what brings all entries of an equal duplicate value into range.
    if (!forward) return at_or_before(search, out, found);
    bool f = false;
    FB_TRY(pager_.find_at_or_after(search, at_, f));
    return accept(f, out, found);
}

std::string KeyLookup::key_from_position(std::string_view position) const {
    std::string key = prefix_;
    // A position shorter than the four R bytes leaves the bare prefix. Forward, that reaches the
    // key's first entry. Backward, nothing within the key lies at or before it.
    if (position.size() < 4) return key;
    key.append(position.substr(4));
    // Example: position "RRRR"+"abc" becomes prefix+"abc" for a unique key, and
    // prefix+"abc"+"RRRR" for a key with duplicates.
    if (!encoder_.layout().keys.at(key_).unique()) key.append(position.substr(0, 4));
    return key;
}

Status KeyLookup::position_at(std::string_view position, bool forward, KeyEntry& out, bool& found) {
    std::string key = key_from_position(position);
    if (!forward) return at_or_before(key, out, found);
    bool f = false;
    FB_TRY(pager_.find_at_or_after(key, at_, f));
    return accept(f, out, found);
}

Status KeyLookup::find_by_value(std::string_view record, KeyEntry& out, bool& found) {
    found = false;
    if (encoder_.layout().keys.at(key_).unique()) {
        bool f = false;
        FB_TRY(pager_.find_exact(encoder_.entry_key(table_, key_, record, 0), at_, f));
        return accept(f, out, found);
    }
    // The search key's last four bytes are dropped, leaving T, k and the components that every
    // entry of the same value begins with.
    std::string search = encoder_.search_key(table_, key_, record, true);
    std::string_view value = std::string_view(search).substr(0, search.size() - 4);
    bool f = false;
    FB_TRY(pager_.find_at_or_after(search, at_, f));
    FB_TRY(accept(f, out, found));
    // The first entry at or after the search may carry a greater value; in that case the image's
    // value has no entry.
    if (found && std::string_view(out.key).substr(0, value.size()) != value) found = false;
    return Status::success();
}

Status KeyLookup::count(std::uint32_t& entries, std::uint32_t& missing_from) {
    CounterData c;
    bool found = false;
    // read_key_counter zeroes c even when the counter is missing, so found is not needed here.
    FB_TRY(read_key_counter(pager_, table_, key_, c, found));
    entries = c.count;
    missing_from = c.second;
    return Status::success();
}

Status find_duplicate(Pager& pager, std::uint32_t table, const KeyEncoder& encoder,
                      std::string_view image, std::uint32_t record, bool& duplicate,
                      std::uint8_t& key) {
    duplicate = false;
    const auto& keys = encoder.layout().keys;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const KeyDecl& decl = keys[k];
        // Keys that allow duplicates, and keys with no components, cannot clash and are skipped.
        if (!decl.unique() || decl.components.empty()) continue;
        auto number = static_cast<std::uint8_t>(k);
        if (encoder.is_null(number, image)) continue;
        KeyLookup lookup(pager, table, encoder, number);
        KeyEntry entry;
        bool found = false;
        FB_TRY(lookup.find_by_value(image, entry, found));
        // An entry of the same value that belongs to `record` itself is not a duplicate, so
        // storing a row again with its value unchanged passes.
        if (found && entry.record != record) {
            duplicate = true;
            key = number;
            return Status::success();
        }
    }
    return Status::success();
}

}  // namespace fb::tps
