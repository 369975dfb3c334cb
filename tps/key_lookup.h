// Lookups and walks in the order of one key, over the key entry records of a table.
//
// The entries of key k of table T are the records whose key part starts with T (u32
// big-endian) and k (key_encoder.h); they lie together in the file, in key order. A lookup
// accepts a record only while its first five bytes are T and k. The key counter record
// (T F6 k) holds the key's entry count and the lowest record number from which its entries
// are missing (0 when the key is complete).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tps/error.h"
#include "tps/key_encoder.h"
#include "tps/pager.h"
#include "tps/record_kinds.h"

namespace fb::tps {

// One key entry as found: key part, data and the record number it leads to.
struct KeyEntry {
    std::string key;
    std::string data;
    std::uint32_t record = 0;
};

// The counter record of key k; found is false when it is missing.
Status read_key_counter(Pager& pager, std::uint32_t table, std::uint8_t key, CounterData& out,
                        bool& found);
Status write_key_counter(Pager& pager, std::uint32_t table, std::uint8_t key,
                         const CounterData& value);

class KeyLookup {
  public:
    // `encoder` must outlive the lookup.
    KeyLookup(Pager& pager, std::uint32_t table, const KeyEncoder& encoder, std::uint8_t key);

    std::uint8_t key() const { return key_; }

    // The first or last entry of the key.
    Status first(KeyEntry& out, bool& found);
    Status last(KeyEntry& out, bool& found);
    // The entry strictly after or before the key part `from` (an entry's key part or a
    // search key).
    Status next(std::string_view from, KeyEntry& out, bool& found);
    Status previous(std::string_view from, KeyEntry& out, bool& found);

    // Positions at the value of a record image: moving forward, the first entry at or after
    // the value; moving backward, the last entry at or before it. Every entry of a value of a
    // key that allows duplicates is included either way.
    Status position(std::string_view record, bool forward, KeyEntry& out, bool& found);

    // The key part a position string (R then the encoded components) stands for: T, k, the
    // components, and R for a key that allows duplicates.
    std::string key_from_position(std::string_view position) const;
    // Positions at a position string: the entry at or after it (forward) or at or before it.
    Status position_at(std::string_view position, bool forward, KeyEntry& out, bool& found);

    // The entry of the record image's value: for a key that allows duplicates the first entry
    // whose components equal the image's, for a unique key the entry with the same key part.
    Status find_by_value(std::string_view record, KeyEntry& out, bool& found);

    // Entry count and missing-from number from the key counter (zeros when it is missing).
    Status count(std::uint32_t& entries, std::uint32_t& missing_from);

    // Where the last find or step left the lookup: the record it reached (an entry when that
    // call found one). A caller may keep it and put it back to step on from there later.
    Cursor& cursor() { return at_; }
    // The entry after (before) the cursor's, as next (previous) from its key part would find
    // it: the pager steps within the cursor's leaf while its tree is unchanged.
    Status step(bool forward, KeyEntry& out, bool& found);

  private:
    Status accept(bool found_record, KeyEntry& out, bool& found) const;
    Status at_or_before(std::string_view key, KeyEntry& out, bool& found);

    Pager& pager_;
    std::uint32_t table_;
    const KeyEncoder& encoder_;
    std::uint8_t key_;
    std::string prefix_;
    Cursor at_;
};

// The duplicate check of a row about to be stored: for each unique key that the row is not
// null for, whether an entry of its value belongs to another record than `record` (0 for a
// row not yet added). `key` receives the first such key number.
Status find_duplicate(Pager& pager, std::uint32_t table, const KeyEncoder& encoder,
                      std::string_view image, std::uint32_t record, bool& duplicate,
                      std::uint8_t& key);

}  // namespace fb::tps
