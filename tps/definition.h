// A table's definition: the description of its record that the table keeps
// in its own file, as one byte stream cut into 512-byte blocks (definition
// records T FA block, see record_kinds.h). u16 is little-endian; a string is
// its bytes and a zero byte, an absent string the two bytes 00 01, an empty
// one 00 00.
//
//   u16 version (1; 2 when a memo is a blob)  u16 record length
//   u16 field count  u16 memo count  u16 key count
//   per field:  type byte, u16 offset, name (external name, else label),
//               u16 elements, u16 size, u16 over (0/1), u16 position,
//               DECIMAL: places byte, element size byte;
//               STRING/CSTRING/PSTRING: u16 element length, picture
//   per memo:   external name, label, u16 size, u16 flags (0x04 blob, 0x02 binary)
//   per key:    external name, label, attribute byte, u16 component count,
//               per component u16 field position and u16 direction (1 descending)
//
// A block is stored when a byte would overflow it, and the last one at the
// end, so a 512-byte stream is one block and a 513-byte one two (512 + 1).
// A block that cannot be found reads as 512 zero bytes.
//
// Errors of a declaration and differences from a stored definition are error
// 47 with the extended text "KIND : number : ATTRIBUTE : Dnnnnn" (kind FILE,
// FIELD, MEMO/BLOB, KEY or COMPONENT; number from 1 within its list, 0 for the
// file; nnnnn the error's number within its kind plus one). Gaps between
// fields, misplaced fields that lie over others and array key components are
// error 75.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tps/error.h"
#include "tps/layout.h"

namespace fb::tps {

inline constexpr std::size_t kDefinitionBlockSize = 512;

// Limits of a declaration.
inline constexpr std::size_t kMaxFieldBytes = 15000;
inline constexpr std::size_t kMaxKeys = 240;
inline constexpr std::size_t kMaxMemos = 255;
inline constexpr std::size_t kMaxMemoSize = 64000;
inline constexpr std::size_t kMaxKeyBytes = 7526;

// The error numbers within each kind.
namespace definition_error {
// A declaration that cannot be a table.
inline constexpr int kNoName = 1;        // any kind: neither label nor external name
inline constexpr int kFieldType = 2;     // FIELD: unsupported type
inline constexpr int kTooManyKeys = 2;   // KEY
inline constexpr int kTooManyMemos = 2;  // MEMO/BLOB
inline constexpr int kMemoSize = 3;      // MEMO/BLOB: larger than 64000 bytes
inline constexpr int kStringSize = 4;    // FIELD: STRING/CSTRING element size
inline constexpr int kFieldSize = 5;     // FIELD: "DIM" one field, "SIZE" all fields
inline constexpr int kKeySize = 100;     // KEY: components above 7526 bytes
// A declaration that differs from the stored definition (each in its kind).
inline constexpr int kVersion = 10;         // FILE
inline constexpr int kFieldCount = 11;      // FILE "FIELDS"
inline constexpr int kMemoCount = 12;       // FILE "MEMOS"
inline constexpr int kKeyCount = 13;        // FILE "KEYS"
inline constexpr int kType = 10;            // FIELD
inline constexpr int kDim = 11;             // FIELD
inline constexpr int kSize = 12;            // FIELD
inline constexpr int kOver = 13;            // FIELD
inline constexpr int kDecimalFirst = 14;    // FIELD "SIZE": first DECIMAL byte
inline constexpr int kDecimalSecond = 15;   // FIELD "PLACES": second DECIMAL byte
inline constexpr int kMemoStoredSize = 10;  // MEMO/BLOB "SIZE"
inline constexpr int kBinary = 11;          // MEMO/BLOB
inline constexpr int kAttribute = 10;       // KEY
inline constexpr int kComponents = 11;      // KEY "FIELDS"
inline constexpr int kComponentField = 10;  // COMPONENT "FIELD"
inline constexpr int kDirection = 11;       // COMPONENT "ASCENDING"
}  // namespace definition_error

inline constexpr std::string_view kNewerFormatMessage =
    "You are attempting to open a newer TPS file format than the driver supports";
inline constexpr std::string_view kKeyTooLongMessage =
    "Key components are more than a total of 7526 bytes long";

// One definition error, with what its extended text is built from.
struct DefinitionError {
    std::string kind;       // "FILE", "FIELD", "MEMO/BLOB", "KEY", "COMPONENT"
    int number = 0;         // from 1 within its list; 0 for the file
    std::string attribute;  // "TYPE", "SIZE", ...
    int error = 0;          // number within its kind (definition_error)
    std::string message;    // the standard message, where there is one

    // "FIELD : 3 : TYPE : D00011"
    std::string text() const;
    // Error 47 carrying text() as its extended text.
    Status status() const;
};

// Checks a declared layout before a table is created or opened. With
// may_create, every field, memo and key needs a label or an external name.
Status validate_layout(const TableLayout& layout, bool may_create);

// The definition stream of a declared layout (validate it first).
Status definition_stream(const TableLayout& layout, std::string& stream);
// The stream cut into blocks 0, 1, ...
std::vector<std::string> definition_blocks(std::string_view stream);

// Fetches stored definition block n: out is empty when there is none.
using DefinitionBlockReader =
    std::function<Status(std::uint16_t block, std::optional<std::string>& out)>;

// Compares the stored definition with a declaration; the first difference is
// error 47. decimal_check false skips the DECIMAL size and places.
Status check_definition(const DefinitionBlockReader& blocks, const TableLayout& declared,
                        bool decimal_check = true);

// Reads a stored definition into a layout (names as stored go into the
// labels). A definition that cannot describe rows (a field outside the
// record, a key on an unknown field, a newer version) is error 47.
Status load_definition(const DefinitionBlockReader& blocks, TableLayout& layout);

}  // namespace fb::tps
