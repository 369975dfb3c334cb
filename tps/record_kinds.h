// The kinds of records a TPS file holds, and the bytes of each kind.
//
// Every record is a key part (which orders it in the file) and data. T is a
// table number and R a record number, both 4 bytes big-endian in key parts so
// that byte-wise comparison is numeric order.
//
//   kind  key part                                      data
//   row   T F3 R                     (9 bytes)          the row's record image
//   count T F6 about                 (6 bytes)          u32 LE count, u32 LE second value
//                                                       (about = F3: rows / table flags;
//                                                        about = k: entries / missing-from)
//   def   T FA block                 (7 bytes)          up to 512 bytes of the definition
//                                                       stream; block is u16 LITTLE-endian
//   coll  T FB 01                    (6 bytes)          1153 bytes: OEM flag, tables
//   memo  T FC R memo seg            (12 bytes)         segment bytes; seg is u16 big-endian
//   name  FE NAME                    (1 + name)         T, 4 bytes big-endian
//   txref FF                         (1 byte)           u32 LE transaction number, control
//                                                       file name, zero byte
//
// Key entries (kind 0x00-0xEF, the key number) are built by the key encoder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fb::tps {

namespace record_kind {
inline constexpr std::uint8_t kRow = 0xF3;
inline constexpr std::uint8_t kCounter = 0xF6;
inline constexpr std::uint8_t kDefinition = 0xFA;
inline constexpr std::uint8_t kCollation = 0xFB;
inline constexpr std::uint8_t kMemo = 0xFC;
inline constexpr std::uint8_t kTableName = 0xFE;
inline constexpr std::uint8_t kTransaction = 0xFF;
inline constexpr std::uint8_t kLastKey = 0xEF;  // key numbers 0..239
}  // namespace record_kind

// The "about" byte of the rows' counter record.
inline constexpr std::uint8_t kRowsCounter = record_kind::kRow;
// Sub-kind byte of the collation record's key part.
inline constexpr std::uint8_t kCollationId = 0x01;

// A record as the layers above the pager build it: key part, then data.
struct RecordBytes {
    std::string key;
    std::string data;

    std::string joined() const { return key + data; }
};

// Big-endian and little-endian integers in byte strings.
void put_be32(std::string& out, std::uint32_t v);
void put_be16(std::string& out, std::uint16_t v);
void put_le32(std::string& out, std::uint32_t v);
void put_le16(std::string& out, std::uint16_t v);
std::uint32_t get_be32(std::string_view bytes, std::size_t at);
std::uint16_t get_be16(std::string_view bytes, std::size_t at);
std::uint32_t get_le32(std::string_view bytes, std::size_t at);
std::uint16_t get_le16(std::string_view bytes, std::size_t at);

// T alone: the prefix shared by every record of table T.
std::string table_prefix(std::uint32_t table);
// T and a kind byte: the prefix of every record of one kind of table T.
std::string kind_prefix(std::uint32_t table, std::uint8_t kind);

// Rows.
std::string row_key(std::uint32_t table, std::uint32_t record);
struct RowKey {
    std::uint32_t table = 0;
    std::uint32_t record = 0;
};
std::optional<RowKey> parse_row_key(std::string_view key);

// Counter records.
std::string counter_key(std::uint32_t table, std::uint8_t about);
struct CounterData {
    std::uint32_t count = 0;
    // Rows: the table's stored flags value. Key k: the lowest record number
    // from which its entries are missing (0 when complete).
    std::uint32_t second = 0;
};
std::string counter_data(const CounterData& c);
// Data of any other length than 8 bytes is not a counter.
std::optional<CounterData> parse_counter_data(std::string_view data);

// Table definition blocks.
std::string definition_key(std::uint32_t table, std::uint16_t block);
struct DefinitionKey {
    std::uint32_t table = 0;
    std::uint16_t block = 0;
};
std::optional<DefinitionKey> parse_definition_key(std::string_view key);

// The collation record.
std::string collation_key(std::uint32_t table);

// Memo and blob segments.
std::string memo_key(std::uint32_t table, std::uint32_t record, std::uint8_t memo,
                     std::uint16_t segment);
// Prefix of every segment of one row (T FC R) and of one memo of it (T FC R memo).
std::string memo_row_prefix(std::uint32_t table, std::uint32_t record);
std::string memo_prefix(std::uint32_t table, std::uint32_t record, std::uint8_t memo);
struct MemoKey {
    std::uint32_t table = 0;
    std::uint32_t record = 0;
    std::uint8_t memo = 0;
    std::uint16_t segment = 0;
};
std::optional<MemoKey> parse_memo_key(std::string_view key);

// Table names. The name is stored in upper case (ASCII letters; other bytes
// are kept as given).
std::string upper_table_name(std::string_view name);
std::string table_name_key(std::string_view name);
std::string table_name_data(std::uint32_t table);
// The name of a table-name record's key part, or nothing for another kind.
std::optional<std::string> parse_table_name_key(std::string_view key);
std::optional<std::uint32_t> parse_table_name_data(std::string_view data);

// The transaction reference.
std::string transaction_key();
struct TransactionRef {
    std::uint32_t number = 0;
    std::string control_file;  // "C:\tpS.TCF" stands for the default control file
};
inline constexpr std::string_view kDefaultControlFileSentinel = "C:\\tpS.TCF";
std::string transaction_data(const TransactionRef& ref);
// Data without a terminating zero after the name is not a transaction reference.
std::optional<TransactionRef> parse_transaction_data(std::string_view data);

}  // namespace fb::tps
