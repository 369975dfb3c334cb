// Key entries: the bytes that put a table's rows in the order of one of its keys.
//
// Entry of key k (0..239) of table T for the row with record number R:
//   key part  T (u32 big-endian), k (1 byte), the encoded components in declaration order,
//             then R (u32 big-endian) when the key allows duplicates
//   data      R (u32 big-endian) for a unique key; nothing for a key that allows duplicates
// Each component takes exactly its field's size, so all entries of one key have one length,
// and plain unsigned byte comparison of key parts is the key's order:
//   SHORT, LONG                 big-endian, top bit of the first byte inverted
//   USHORT, ULONG, DATE, TIME   big-endian (a DATE becomes year, month, day)
//   SREAL, REAL                 big-endian; sign clear: sign set; sign set: every byte inverted
//   DECIMAL                     sign half of the first byte cleared, top bit inverted, and for a
//                               negative value every byte inverted
//   STRING, GROUP               the bytes, then the text steps
//   CSTRING                     the text up to its zero byte, zero-filled, then the text steps
//   PSTRING                     the text of the stated length, zero-filled, then the text steps
//   BYTE and others             the bytes unchanged
// Text steps, through the table's collation tables: capitals turned to their case partners
// when the key ignores case; with the table's OEM flag the text converted to CP866, expanded
// by the OEM double-character list and mapped through the OEM weights, otherwise expanded by
// the ANSI list and mapped through the ANSI weights. A descending component has every byte
// inverted after encoding (so a negative REAL, SREAL or DECIMAL ends up uninverted).
//
// Position string of a row in key order: R (u32 big-endian) followed by the encoded
// components of the row as last read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tps/collation.h"
#include "tps/layout.h"

namespace fb::tps {

// Encodes one field of a record image as a key component into `out` (field.size bytes).
// `field_bytes` is the field's bytes in the record image (missing bytes read as zero).
void encode_component(const FieldDecl& field, std::string_view field_bytes, bool ignore_case,
                      bool descending, const CollationTables& tables, bool oem, char* out);

// Whether a field's bytes are null for a key that leaves out nulls: STRING and GROUP all
// spaces, CSTRING and PSTRING empty (first byte zero), any other type all zero bytes.
bool field_is_null(const FieldDecl& field, std::string_view field_bytes);

class KeyEncoder {
  public:
    // `layout` must outlive the encoder.
    KeyEncoder(const TableLayout& layout, const CollationTables& tables, bool oem);
    KeyEncoder(const TableLayout& layout, const CollationRecord& collation);

    const TableLayout& layout() const { return *layout_; }
    const CollationTables& tables() const { return tables_; }
    bool oem() const { return oem_; }

    // Total size of the key's encoded components.
    std::size_t components_size(std::uint8_t key) const;
    // The encoded components of key number `key` for a record image.
    std::string components(std::uint8_t key, std::string_view record) const;

    // True when every field of the key's components has the same bytes in both record
    // images: their entries (and whether they are null) are then the same, without
    // encoding them.
    bool same_fields(std::uint8_t key, std::string_view a, std::string_view b) const;

    // True when the key leaves out nulls and every component of the record is null.
    bool is_null(std::uint8_t key, std::string_view record) const;

    // Key part of the entry of `record` (record number `rec`) in key `key` of table `table`.
    std::string entry_key(std::uint32_t table, std::uint8_t key, std::string_view record,
                          std::uint32_t rec) const;
    // Data of that entry: R for a unique key, empty for a key that allows duplicates.
    std::string entry_data(std::uint8_t key, std::uint32_t rec) const;
    // The whole entry record (key part, then data) into out, reusing its
    // storage; returns the length of the key part.
    std::size_t entry(std::uint32_t table, std::uint8_t key, std::string_view record,
                      std::uint32_t rec, std::string& out) const;

    // Key part to position at the record's value: for a key that allows duplicates R is 0 when
    // moving forward and 0xFFFFFFFF when moving backward, so every entry of that value is
    // included; a unique key has no R.
    std::string search_key(std::uint32_t table, std::uint8_t key, std::string_view record,
                           bool forward) const;

    // Position string of a row in key order: R then the encoded components.
    std::string position(std::uint8_t key, std::string_view record, std::uint32_t rec) const;

    // The record number an entry belongs to: from the key part for a key that allows
    // duplicates, from the data for a unique key; nothing when the entry is too short.
    std::optional<std::uint32_t> entry_record(std::uint8_t key, std::string_view entry_key,
                                              std::string_view entry_data) const;

  private:
    const KeyDecl& decl(std::uint8_t key) const { return layout_->keys.at(key); }

    const TableLayout* layout_;
    CollationTables tables_;
    bool oem_;
};

// T and k: the 5-byte prefix of every entry of key k of table T.
std::string key_prefix(std::uint32_t table, std::uint8_t key);

}  // namespace fb::tps
