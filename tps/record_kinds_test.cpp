/*
 * Checks each kind's key part against literal bytes and the data encodings of counters, table
 * names and transaction references. It also checks that parsers round-trip their builders and
 * refuse keys of another kind or length. Finally it checks that byte-wise comparison of keys
 * follows numeric table and record order.
 */
#include "tps/record_kinds.h"

#include <gtest/gtest.h>

namespace fb::tps {
namespace {

// Each int is truncated to one char, so values such as 0xF3 give the raw byte.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s.push_back(static_cast<char>(c));
    return s;
}

TEST(RecordKinds, KeyPartsOfEveryKind) {
    const std::uint32_t t = 0x01020304;
    struct Case {
        const char* what;
        std::string built, expected;
    } cases[] = {
        {"row", row_key(t, 0x0A0B0C0D), bytes({1, 2, 3, 4, 0xF3, 0x0A, 0x0B, 0x0C, 0x0D})},
        {"rows counter", counter_key(t, kRowsCounter), bytes({1, 2, 3, 4, 0xF6, 0xF3})},
        {"key 2 counter", counter_key(t, 2), bytes({1, 2, 3, 4, 0xF6, 0x02})},
        {"definition block 0", definition_key(t, 0), bytes({1, 2, 3, 4, 0xFA, 0x00, 0x00})},
        {"definition block 1", definition_key(t, 1), bytes({1, 2, 3, 4, 0xFA, 0x01, 0x00})},
        // Block numbers are little-endian: block 256 has its low byte first.
        {"definition block 256", definition_key(t, 256), bytes({1, 2, 3, 4, 0xFA, 0x00, 0x01})},
        {"collation", collation_key(t), bytes({1, 2, 3, 4, 0xFB, 0x01})},
        {"memo segment", memo_key(t, 0x11223344, 2, 0x0102),
         bytes({1, 2, 3, 4, 0xFC, 0x11, 0x22, 0x33, 0x44, 0x02, 0x01, 0x02})},
        {"table name", table_name_key("sec.Tps"), bytes({0xFE, 'S', 'E', 'C', '.', 'T', 'P', 'S'})},
        {"transaction", transaction_key(), bytes({0xFF})},
    };
    // The case name is streamed into each failure so the mismatching kind is identified.
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.what;
}

TEST(RecordKinds, DataOfCountersNamesAndTransactionReferences) {
    EXPECT_EQ(counter_data({0x01020304, 7}), bytes({4, 3, 2, 1, 7, 0, 0, 0}));
    auto c = parse_counter_data(bytes({4, 3, 2, 1, 7, 0, 0, 0}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->count, 0x01020304u);
    EXPECT_EQ(c->second, 7u);
    EXPECT_FALSE(parse_counter_data(bytes({1, 2, 3})));

    EXPECT_EQ(table_name_data(0x00000102), bytes({0, 0, 1, 2}));
    EXPECT_EQ(parse_table_name_data(bytes({0, 0, 1, 2})), 0x102u);
    EXPECT_FALSE(parse_table_name_data(bytes({0, 1, 2})));

    const std::string tx = transaction_data({0x01020304, "C:\\tpS.TCF"});
    EXPECT_EQ(tx, bytes({4, 3, 2, 1}) + "C:\\tpS.TCF" + std::string(1, '\0'));
    auto ref = parse_transaction_data(tx);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->number, 0x01020304u);
    EXPECT_EQ(ref->control_file, kDefaultControlFileSentinel);
    // The last byte is not zero, so parsing fails even though the length reaches five.
    EXPECT_FALSE(parse_transaction_data(bytes({4, 3, 2, 1, 'a'})))  // no terminator
        << "unterminated name accepted";
    // Three bytes cannot hold the 4-byte number and terminator.
    EXPECT_FALSE(parse_transaction_data(bytes({4, 3, 2})));
}

TEST(RecordKinds, ParsersRoundTripAndRefuseOtherKinds) {
    auto row = parse_row_key(row_key(9, 0xFDFFFFFF));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->table, 9u);
    EXPECT_EQ(row->record, 0xFDFFFFFFu);
    // Padded to 9 bytes, the counter key has the row length but 0xF6 at offset 4, so it is refused
    // on kind alone.
    EXPECT_FALSE(parse_row_key(counter_key(9, kRowsCounter) + "xxx"));
    // Right kind byte, one byte short: refused on length.
    EXPECT_FALSE(parse_row_key(row_key(9, 1).substr(0, 8)));

    auto def = parse_definition_key(definition_key(9, 300));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->block, 300);
    // The first 7 bytes of a row key have the definition length but 0xF3 at offset 4.
    EXPECT_FALSE(parse_definition_key(row_key(9, 1).substr(0, 7)));

    auto memo = parse_memo_key(memo_key(9, 77, 3, 249));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->record, 77u);
    EXPECT_EQ(memo->memo, 3);
    EXPECT_EQ(memo->segment, 249);
    // Memo prefixes are leading substrings of the full key: 10 bytes for the memo, 9 for the row.
    EXPECT_EQ(memo_key(9, 77, 3, 249).substr(0, 10), memo_prefix(9, 77, 3));
    EXPECT_EQ(memo_key(9, 77, 3, 249).substr(0, 9), memo_row_prefix(9, 77));

    EXPECT_EQ(parse_table_name_key(table_name_key("unnamed")), "UNNAMED");
    EXPECT_FALSE(parse_table_name_key(row_key(1, 1)));
}

TEST(RecordKinds, BigEndianNumbersSortNumericallyAndTablesStayTogether) {
    // Record 256 must sort after record 255, and every record of table 1
    // before every record of table 2.
    EXPECT_LT(row_key(1, 255), row_key(1, 256));
    // Big-endian segments: 255 is 00 FF and 256 is 01 00.
    EXPECT_LT(memo_key(1, 5, 0, 255), memo_key(1, 5, 0, 256));
    // The record number precedes the memo byte, so record 5 memo 1 still sorts before record 6
    // memo 0.
    EXPECT_LT(memo_key(1, 5, 1, 0), memo_key(1, 6, 0, 0));
    // The highest-kind table-scoped key of table 1 still sorts before anything of table 2.
    EXPECT_LT(collation_key(1), table_prefix(2));
    // The first byte of the table number, 0xFD, is below the 0xFE name kind.
    EXPECT_LT(table_prefix(0xFDFFFFFF), table_name_key("A"));
    // Name keys (0xFE) sort before the lone transaction key (0xFF), whatever the name.
    EXPECT_LT(table_name_key("ZZZ"), transaction_key());
}

}  // namespace
}  // namespace fb::tps
