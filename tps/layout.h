// The declared layout of a table: what a program tells the engine about the
// record it reads and writes. The engine writes it as the table definition
// when it creates a table, checks a stored definition against it when it
// opens one, and loads one from a stored definition when the program declares
// nothing. Field type codes are the one-byte codes the definition stores.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fb::tps {

enum class FieldType : std::uint8_t {
    Byte = 1,
    Short = 2,
    UShort = 3,
    Date = 4,
    Time = 5,
    Long = 6,
    ULong = 7,
    SReal = 8,
    Real = 9,
    Decimal = 10,
    String = 18,
    CString = 19,
    PString = 20,
    Group = 22,
};

struct FieldDecl {
    FieldType type = FieldType::Byte;
    std::uint16_t offset = 0;       // byte offset in the record
    std::string label;              // "JOP:SUMMA"
    std::optional<std::string> external_name;
    std::uint16_t elements = 1;     // product of the array dimensions, 1 for a plain field
    std::uint16_t size = 0;         // bytes: elements x element size
    bool over = false;              // lies over an earlier field (or belongs to a group that does)
    std::uint8_t decimal_places = 0;        // DECIMAL only
    std::uint8_t decimal_element_size = 0;  // DECIMAL only
    std::string picture;            // display picture, string types only

    // The name the definition records: the external name when there is one.
    const std::string& stored_name() const { return external_name ? *external_name : label; }
};

namespace memo_flags {
inline constexpr std::uint16_t kBinary = 0x02;
inline constexpr std::uint16_t kBlob = 0x04;
}  // namespace memo_flags

struct MemoDecl {
    std::optional<std::string> external_name;
    std::string label;        // "FBD:TDK"
    std::uint16_t size = 0;   // declared size; 0 for a blob
    std::uint16_t flags = 0;  // memo_flags

    bool is_blob() const { return (flags & memo_flags::kBlob) != 0; }
    bool is_binary() const { return (flags & memo_flags::kBinary) != 0; }
};

namespace key_attr {
inline constexpr std::uint8_t kDuplicates = 0x01;
inline constexpr std::uint8_t kExcludeNulls = 0x02;
inline constexpr std::uint8_t kIgnoreCase = 0x04;
inline constexpr std::uint8_t kOther = 0x08;
inline constexpr std::uint8_t kPrimary = 0x10;
inline constexpr std::uint8_t kIndex = 0x20;          // not kept current automatically
inline constexpr std::uint8_t kDynamicIndex = 0x40;   // declared without components
}  // namespace key_attr

struct KeyComponent {
    std::uint16_t field = 0;  // position of the field in the field list, from 0
    bool descending = false;
};

struct KeyDecl {
    std::optional<std::string> external_name;
    std::string label;  // "JOP:KEY2"
    std::uint8_t attributes = 0;
    std::vector<KeyComponent> components;

    bool unique() const { return (attributes & key_attr::kDuplicates) == 0; }
};

struct TableLayout {
    std::uint16_t record_length = 0;
    std::vector<FieldDecl> fields;
    std::vector<MemoDecl> memos;
    std::vector<KeyDecl> keys;
    bool oem = false;  // the declaration carries the OEM attribute
};

}  // namespace fb::tps
