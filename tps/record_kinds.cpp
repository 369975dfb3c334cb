/*
 * Builds and parses the byte strings of each TPS record kind: a key part that orders the record in
 * the file, and for some kinds its data. Table-scoped key parts begin with the table number
 * big-endian and then a kind byte, so byte-wise comparison keeps each table's records together and
 * numbers in numeric order. The name and transaction keys have no table number and begin with
 * their kind byte alone. The prefix builders nest (kind_prefix, memo_row_prefix, memo_prefix,
 * memo_key), so each is a leading part of the next. Each parser checks the exact length and the
 * kind byte and returns nothing on any mismatch.
 */
#include "tps/record_kinds.h"

namespace fb::tps {

// Each appends its bytes at once: these build every key of every operation.
void put_be32(std::string& out, std::uint32_t v) {
    // Most significant byte first: 0x01020304 appends 01 02 03 04; each cast to char keeps only
    // the low 8 bits of its shift.
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
    out.append(b, 4);
}

void put_be16(std::string& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v >> 8), static_cast<char>(v)};
    out.append(b, 2);
}

// Least significant byte first: 0x01020304 appends 04 03 02 01.
void put_le32(std::string& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.append(b, 4);
}

void put_le16(std::string& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.append(b, 2);
}

namespace {
// Going through uint8_t before widening stops bytes 0x80..0xFF from sign-extending where char is
// signed. There is no bounds check, so callers must ensure the whole field lies inside b.
std::uint32_t byte_at(std::string_view b, std::size_t i) {
    return static_cast<std::uint8_t>(b[i]);
}
}  // namespace

std::uint32_t get_be32(std::string_view b, std::size_t at) {
    return byte_at(b, at) << 24 | byte_at(b, at + 1) << 16 | byte_at(b, at + 2) << 8 |
           byte_at(b, at + 3);
}

std::uint16_t get_be16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(byte_at(b, at) << 8 | byte_at(b, at + 1));
}

std::uint32_t get_le32(std::string_view b, std::size_t at) {
    return byte_at(b, at) | byte_at(b, at + 1) << 8 | byte_at(b, at + 2) << 16 |
           byte_at(b, at + 3) << 24;
}

std::uint16_t get_le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(byte_at(b, at) | byte_at(b, at + 1) << 8);
}

std::string table_prefix(std::uint32_t table) {
    std::string k;
    put_be32(k, table);
    return k;
}

std::string kind_prefix(std::uint32_t table, std::uint8_t kind) {
    std::string k = table_prefix(table);
    k.push_back(static_cast<char>(kind));
    return k;
}

namespace {
// The size test comes first, so key[4] is only read from keys of the given length; every length
// passed here (7, 9, 12) exceeds 4.
bool has_kind(std::string_view key, std::size_t length, std::uint8_t kind) {
    return key.size() == length && static_cast<std::uint8_t>(key[4]) == kind;
}
}  // namespace

std::string row_key(std::uint32_t table, std::uint32_t record) {
    // Writes table, kind and record in one array; the bytes match kind_prefix followed by put_be32
    // of the record.
    const char k[9] = {static_cast<char>(table >> 24),
                       static_cast<char>(table >> 16),
                       static_cast<char>(table >> 8),
                       static_cast<char>(table),
                       static_cast<char>(record_kind::kRow),
                       static_cast<char>(record >> 24),
                       static_cast<char>(record >> 16),
                       static_cast<char>(record >> 8),
                       static_cast<char>(record)};
    return std::string(k, 9);
}

std::optional<RowKey> parse_row_key(std::string_view key) {
    // Both length and kind must match: an 8-byte row key fails on length, and a 9-byte key with
    // 0xF6 at offset 4 fails on kind.
    if (!has_kind(key, 9, record_kind::kRow)) return std::nullopt;
    return RowKey{get_be32(key, 0), get_be32(key, 5)};
}

std::string counter_key(std::uint32_t table, std::uint8_t about) {
    const char k[6] = {static_cast<char>(table >> 24),
                       static_cast<char>(table >> 16),
                       static_cast<char>(table >> 8),
                       static_cast<char>(table),
                       static_cast<char>(record_kind::kCounter),
                       static_cast<char>(about)};
    return std::string(k, 6);
}

// Both fields are little-endian, unlike the key parts: count 0x01020304 with second 7 gives 04 03
// 02 01 07 00 00 00.
std::string counter_data(const CounterData& c) {
    const char d[8] = {static_cast<char>(c.count),        static_cast<char>(c.count >> 8),
                       static_cast<char>(c.count >> 16),  static_cast<char>(c.count >> 24),
                       static_cast<char>(c.second),       static_cast<char>(c.second >> 8),
                       static_cast<char>(c.second >> 16), static_cast<char>(c.second >> 24)};
    return std::string(d, 8);
}

std::optional<CounterData> parse_counter_data(std::string_view data) {
    if (data.size() != 8) return std::nullopt;
    return CounterData{get_le32(data, 0), get_le32(data, 4)};
}

std::string definition_key(std::uint32_t table, std::uint16_t block) {
    // The block number is little-endian, so block 256 is 00 01 and sorts before block 1 (01 00);
    // byte order here does not follow block order.
    std::string k = kind_prefix(table, record_kind::kDefinition);
    put_le16(k, block);
    return k;
}

std::optional<DefinitionKey> parse_definition_key(std::string_view key) {
    if (!has_kind(key, 7, record_kind::kDefinition)) return std::nullopt;
    return DefinitionKey{get_be32(key, 0), get_le16(key, 5)};
}

std::string collation_key(std::uint32_t table) {
    std::string k = kind_prefix(table, record_kind::kCollation);
    // The fixed sub-kind byte makes the key exactly 6 bytes, T FB 01.
    k.push_back(static_cast<char>(kCollationId));
    return k;
}

std::string memo_row_prefix(std::uint32_t table, std::uint32_t record) {
    std::string k = kind_prefix(table, record_kind::kMemo);
    put_be32(k, record);
    return k;
}

std::string memo_prefix(std::uint32_t table, std::uint32_t record, std::uint8_t memo) {
    std::string k = memo_row_prefix(table, record);
    k.push_back(static_cast<char>(memo));
    return k;
}

std::string memo_key(std::uint32_t table, std::uint32_t record, std::uint8_t memo,
                     std::uint16_t segment) {
    std::string k = memo_prefix(table, record, memo);
    // The segment is big-endian, so segment 256 (01 00) sorts after segment 255 (00 FF).
    put_be16(k, segment);
    return k;
}

std::optional<MemoKey> parse_memo_key(std::string_view key) {
    // Offsets: table 0..3, kind 4, record 5..8, memo 9, segment 10..11.
    if (!has_kind(key, 12, record_kind::kMemo)) return std::nullopt;
    return MemoKey{get_be32(key, 0), get_be32(key, 5), static_cast<std::uint8_t>(key[9]),
                   get_be16(key, 10)};
}

std::string upper_table_name(std::string_view name) {
    std::string up(name);
    for (char& c : up) {
        // Only ASCII a..z change. Other bytes, including those at 0x80 and above, are kept, and no
        // locale is consulted.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return up;
}

std::string table_name_key(std::string_view name) {
    // No table number: the key starts with 0xFE, so it sorts after the records of every table
    // whose number begins with a byte below 0xFE.
    std::string k(1, static_cast<char>(record_kind::kTableName));
    k += upper_table_name(name);
    return k;
}

std::string table_name_data(std::uint32_t table) {
    return table_prefix(table);
}

std::optional<std::string> parse_table_name_key(std::string_view key) {
    // Only the first byte is checked. Any length is accepted, and a lone 0xFE yields an empty
    // name.
    if (key.empty() || static_cast<std::uint8_t>(key[0]) != record_kind::kTableName) {
        return std::nullopt;
    }
    return std::string(key.substr(1));
}

std::optional<std::uint32_t> parse_table_name_data(std::string_view data) {
    if (data.size() != 4) return std::nullopt;
    return get_be32(data, 0);
}

std::string transaction_key() {
    // A single byte, so a file has at most one transaction reference key.
    return std::string(1, static_cast<char>(record_kind::kTransaction));
}

std::string transaction_data(const TransactionRef& ref) {
    std::string d;
    // Layout: 4 number bytes, then the name, then a zero byte, so a 10-byte name gives 15 bytes of
    // data.
    put_le32(d, ref.number);
    d += ref.control_file;
    d.push_back('\0');
    return d;
}

std::optional<TransactionRef> parse_transaction_data(std::string_view data) {
    // Five bytes is the minimum: four for the number plus the terminator, which leaves an empty
    // name.
    if (data.size() < 5 || data.back() != '\0') return std::nullopt;
    std::string_view name = data.substr(4, data.size() - 5);
    // A zero inside the name is refused, so only data that transaction_data could have built
    // parses back.
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    return TransactionRef{get_le32(data, 0), std::string(name)};
}

}  // namespace fb::tps
