// Collation tables of a table and the collation record that keeps them.
//
// The tables (1152 bytes, in this order):
//   0..255     ANSI weights: sort weight of each Windows-1251 byte
//   256..511   OEM weights: sort weight of each CP866 byte
//   512..767   case partners: for a letter the same letter in the other case, 0 otherwise
//   768..1023  character classes: 0x01 upper-case letter, 0x02 lower-case letter, 0x04 digit
//   1024..1087 ANSI double characters: up to 16 entries of 4 bytes (character, first
//              replacement, second replacement, 0); an entry with character 0 ends the list
//   1088..1151 OEM double characters: the same list in CP866
//
// The collation record's data (1153 bytes) is one byte, the table's OEM flag (1 when the
// table stores its text in CP866), followed by the tables above.
//
// A table copies the process-wide current tables when it is created; from then on its own
// collation record governs its keys, whatever the running program's settings are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace fb::tps {

namespace char_class {
inline constexpr std::uint8_t kUpper = 0x01;
inline constexpr std::uint8_t kLower = 0x02;
inline constexpr std::uint8_t kDigit = 0x04;
}  // namespace char_class

inline constexpr std::size_t kCollationTablesSize = 1152;
inline constexpr std::size_t kCollationRecordSize = 1153;
inline constexpr std::size_t kDoubleCharEntries = 16;

// One entry of a double-character list: `character` sorts as `first` followed by `second`.
struct DoubleChar {
    std::uint8_t character = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
};

struct CollationTables {
    std::array<std::uint8_t, 256> ansi_weights{};
    std::array<std::uint8_t, 256> oem_weights{};
    std::array<std::uint8_t, 256> case_partners{};
    std::array<std::uint8_t, 256> classes{};
    std::array<std::uint8_t, 64> ansi_doubles{};
    std::array<std::uint8_t, 64> oem_doubles{};

    // Identity weights, partners A-Z/a-z, classes for A-Z, a-z and 0-9, no double characters.
    static CollationTables defaults();

    // Applies a collating sequence setting (Windows-1251 bytes). "WINDOWS" orders the byte
    // values 2..254 by the built-in Windows-1251 string order (see collation.cpp).
    void apply_sequence(std::string_view sequence);

    // Applies a case setting: upper-case letters, a comma, their lower-case partners in the
    // same order. Only pairs whose two characters are both at or above 0x80 change anything.
    void apply_case_table(std::string_view setting);

    // Appends an entry to both double-character lists (the OEM one converted to CP866).
    // False when the lists are full or `character` is 0.
    bool add_double(DoubleChar entry);

    // The double-character entries of a list, up to the terminating entry.
    static std::size_t double_count(const std::array<std::uint8_t, 64>& list);
    static DoubleChar double_at(const std::array<std::uint8_t, 64>& list, std::size_t i);

    std::array<std::uint8_t, kCollationTablesSize> encode() const;
    static CollationTables parse(std::span<const std::uint8_t, kCollationTablesSize> bytes);

    bool operator==(const CollationTables&) const = default;
};

// Data of a table's collation record.
struct CollationRecord {
    bool oem = false;
    CollationTables tables = CollationTables::defaults();

    std::array<std::uint8_t, kCollationRecordSize> encode() const;
    // Nothing when the data is shorter than 1153 bytes; bytes beyond 1153 are ignored.
    static std::optional<CollationRecord> parse(std::span<const std::uint8_t> data);

    bool operator==(const CollationRecord&) const = default;
};

// The process-wide current settings that a table's collation record copies when the table is
// created. The program sets them from its locale at start-up; they start as the defaults.
// Safe to call from any thread.
CollationTables current_collation();
void set_current_collation(const CollationTables& tables);
void apply_current_sequence(std::string_view sequence);
void apply_current_case_table(std::string_view setting);

}  // namespace fb::tps
