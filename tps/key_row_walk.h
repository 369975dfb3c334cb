// Rows of a table in the order of one of its keys.
//
// Each key entry (key_encoder.h) leads to its row by the record number it carries; an entry
// whose row cannot be found (T F3 R missing) is passed over, in the direction of the walk, so
// a walk only ever returns rows that exist. A walk that keeps the entry cursor of its last row
// steps on from it (step) and gets exactly what a find after that entry's key part gets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tps/error.h"
#include "tps/key_encoder.h"
#include "tps/key_lookup.h"
#include "tps/table.h"

namespace fb::tps {

// A row reached through a key: its entry and its record image (text converted back).
struct KeyRow {
    KeyEntry entry;
    std::string image;
};

class KeyRowWalk {
  public:
    // `table` and `encoder` must outlive the walk; the encoder is built for the table.
    KeyRowWalk(Table& table, const KeyEncoder& encoder, std::uint8_t key);
    // The same with the key's entries in a store of their own (an index built on request).
    KeyRowWalk(Table& table, Pager& entries, const KeyEncoder& encoder, std::uint8_t key);

    // Each call leaves out as it finds it only when found; otherwise out is unspecified.
    Status first(KeyRow& out, bool& found);
    Status last(KeyRow& out, bool& found);
    // The row of the entry strictly after (before) the key part `from`.
    Status next(std::string_view from, KeyRow& out, bool& found);
    Status previous(std::string_view from, KeyRow& out, bool& found);
    // The row at or after (forward) or at or before (backward) a record image's key value.
    Status from_value(std::string_view image, bool forward, KeyRow& out, bool& found);
    // The row at or after (forward) or at or before (backward) a position string.
    Status from_position(std::string_view position, bool forward, KeyRow& out, bool& found);
    // The row of the entry after (before) the one `from` stands on: `from` is the entry
    // cursor a call before found (cursor()), kept by the caller between operations. While
    // the entries' tree is unchanged this steps within the entry's leaf; otherwise it finds
    // afresh after (before) the entry's key part, as next (previous) would.
    Status step(const Cursor& from, bool forward, KeyRow& out, bool& found);

    // The entry cursor of the row last found.
    Cursor& cursor() { return lookup_.cursor(); }

  private:
    // Reads the row of out.entry (the lookup's cursor stands on it), stepping on in the
    // walk's direction past entries whose row is gone.
    Status settle(bool entry_found, bool forward, KeyRow& out, bool& found);

    Table& table_;
    KeyLookup lookup_;
};

}  // namespace fb::tps
