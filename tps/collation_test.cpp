/*
 * Checks the collation tables against the program's own locale strings and against small built-up
 * sequences, all written as UTF-8 and turned into Windows-1251 bytes before use. The cases cover
 * the defaults, a partial reorder by the program's capitals, the 222-character complete order, the
 * built-in WINDOWS order, the case table, the 1153-byte record layout and its round trip, the
 * 16-entry double list, and the process-wide current tables. Expected weights follow from the rule
 * that listed characters trade their own codes in sequence order.
 */
#include "tps/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace fb::tps {
namespace {

// Gives the single Windows-1251 byte of one UTF-8 character; if the conversion does not yield
// exactly one byte the test fails, and an empty result reads as byte 0.
std::uint8_t ansi(const char* utf8) {
    std::string s = platform::utf8_to_ansi(utf8);
    EXPECT_EQ(s.size(), 1u) << utf8;
    return static_cast<std::uint8_t>(s[0]);
}

// The program's locale strings, as Windows-1251 bytes.
std::string program_sequence() {
    // Only 59 distinct capitals, far below 222, so this is a partial reorder; the Latin capitals
    // are already in code order and so keep their own weights.
    return platform::utf8_to_ansi("ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
}
std::string program_case_table() {
    // Ь and Ъ swap places in both halves alike, so position-by-position pairing still matches each
    // capital with its own small letter.
    return platform::utf8_to_ansi(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ,"
        "abcdefghijklmnopqrstuvwxyzабвгдеёжзийклмнопрстуфхцчшщьыъэюя");
}

TEST(CollationTables, DefaultsAreIdentityWithLatinCaseAndDigits) {
    CollationTables t = CollationTables::defaults();
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(t.ansi_weights[c], c);
        EXPECT_EQ(t.oem_weights[c], c);
    }
    EXPECT_EQ(t.case_partners['A'], 'a');
    EXPECT_EQ(t.case_partners['z'], 'Z');
    EXPECT_EQ(t.case_partners['0'], 0);
    EXPECT_EQ(t.case_partners[0xC0], 0);
    EXPECT_EQ(t.classes['Q'], char_class::kUpper);
    EXPECT_EQ(t.classes['q'], char_class::kLower);
    EXPECT_EQ(t.classes['7'], char_class::kDigit);
    EXPECT_EQ(t.classes[' '], 0);
    EXPECT_EQ(t.classes[0xC0], 0);
    EXPECT_EQ(CollationTables::double_count(t.ansi_doubles), 0u);
}

TEST(CollationTables, ProgramSequenceReordersOnlyCapitals) {
    CollationTables t = CollationTables::defaults();
    t.apply_sequence(program_sequence());
    // Among capitals Ё comes between Е and Ж; Ъ Ы Ь keep their order.
    EXPECT_LT(t.ansi_weights[ansi("Е")], t.ansi_weights[ansi("Ё")]);
    EXPECT_LT(t.ansi_weights[ansi("Ё")], t.ansi_weights[ansi("Ж")]);
    EXPECT_LT(t.ansi_weights[ansi("Ъ")], t.ansi_weights[ansi("Ы")]);
    EXPECT_LT(t.ansi_weights[ansi("Ы")], t.ansi_weights[ansi("Ь")]);
    // The listed codes, sorted, are handed out in sequence order: Ё's own 0xA8 goes to А.
    EXPECT_EQ(t.ansi_weights['A'], 'A');
    // The sorted Cyrillic codes are 0xA8 (Ё) then 0xC0..0xDF; handed out in sequence order, А gets
    // 0xA8, Б 0xC0, Е 0xC4, Ё as the 7th 0xC5 and Я as the 33rd 0xDF.
    EXPECT_EQ(t.ansi_weights[ansi("А")], 0xA8);
    EXPECT_EQ(t.ansi_weights[ansi("Б")], 0xC0);
    EXPECT_EQ(t.ansi_weights[ansi("Ё")], 0xC5);
    EXPECT_EQ(t.ansi_weights[ansi("Я")], 0xDF);
    // Everything that is not a capital keeps its own code.
    for (std::uint8_t c : {ansi("а"), ansi("ё"), ansi("я"), std::uint8_t{'a'}, std::uint8_t{' '}})
        EXPECT_EQ(t.ansi_weights[c], c);
    // OEM weights come from the same sequence in CP866.
    auto oem = [](const char* utf8) { return platform::ansi_to_oem(ansi(utf8)); };
    // In CP866 the capitals А..Я sit at 0x80..0x9F with Ё above them at 0xF0, so А..Е get
    // 0x80..0x85, Ё gets 0x86 and Я takes 0xF0; small letters are unlisted and keep theirs.
    EXPECT_EQ(t.oem_weights[oem("А")], 0x80);
    EXPECT_EQ(t.oem_weights[oem("Е")], 0x85);
    EXPECT_EQ(t.oem_weights[oem("Ё")], 0x86);
    EXPECT_EQ(t.oem_weights[oem("Ж")], 0x87);
    EXPECT_EQ(t.oem_weights[oem("Я")], 0xF0);
    EXPECT_EQ(t.oem_weights[oem("я")], 0xEF);
    EXPECT_EQ(t.oem_weights[oem("ё")], 0xF1);
}

// A sequence of 222 distinct characters: 0xFE down to 0x80, then 0x7E down to 0x20.
std::string reversed_printables(std::size_t count) {
    // 127 bytes 0xFE..0x80 plus 95 bytes 0x7E..0x20 make 222; resize(221) drops the trailing
    // space.
    std::string s;
    for (int c = 0xFE; c >= 0x80; --c)
        s += static_cast<char>(c);
    for (int c = 0x7E; c >= 0x20; --c)
        s += static_cast<char>(c);
    s.resize(count);
    return s;
}

TEST(CollationTables, CompleteOrderVersusPartialReorder) {
    struct Case {
        const char* name;
        std::string sequence;
        bool complete;
    };
    std::string with_duplicates = reversed_printables(222);
    // Position 10 follows 0xFE..0xF5, so 0xFE and 0xFA are repeats, as are the appended 0x80 and
    // space; the distinct count stays 222.
    with_duplicates.insert(10, "\xFE\xFA\xFE");  // seen before: dropped
    with_duplicates += "\x80 ";
    std::vector<Case> cases = {
        {"exactly 222", reversed_printables(222), true},
        {"222 after dropping duplicates", with_duplicates, true},
        {"221", reversed_printables(221), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollationTables t = CollationTables::defaults();
        t.apply_sequence(c.sequence);
        // Complete order: index 94 is 0xA0 and weighs 0x7E, index 95 is 0x9F and weighs 0x80, and
        // 0x7E at index 127 weighs 0x80 + 32 = 0xA0.
        if (c.complete) {
            EXPECT_EQ(t.ansi_weights[0xFE], 0x20);  // first of the sequence
            EXPECT_EQ(t.ansi_weights[0xA0], 0x7E);  // 95th
            EXPECT_EQ(t.ansi_weights[0x9F], 0x80);  // 96th
            EXPECT_EQ(t.ansi_weights[0x20], 0xFE);  // 222nd
            EXPECT_EQ(t.ansi_weights[0x7E], 0xA0);
        } else {
            // Listed characters (0xFE..0x80, 0x7E..0x21) trade their own codes.
            EXPECT_EQ(t.ansi_weights[0xFE], 0x21);
            // Sorted codes run 0x21..0x7E (94 of them) then 0x80..0xFE, so 0x80 at index 126 gets
            // 0xA0 and 0x7E at index 127 gets 0xA1.
            EXPECT_EQ(t.ansi_weights[0x80], 0xA0);
            EXPECT_EQ(t.ansi_weights[0x7E], 0xA1);
            EXPECT_EQ(t.ansi_weights[0x21], 0xFE);
            EXPECT_EQ(t.ansi_weights[0x20], 0x20);  // not listed
        }
        // These four bytes appear in neither sequence, so both branches leave them at identity.
        for (int c2 : {0x00, 0x1F, 0x7F, 0xFF})
            EXPECT_EQ(t.ansi_weights[c2], c2);
    }
}

TEST(CollationTables, WindowsOrderIsCaseInsensitiveThenCase) {
    CollationTables t = CollationTables::defaults();
    t.apply_sequence("WINDOWS");
    std::vector<bool> used(256);
    // The weights of bytes 2..254 must all lie in 2..254 and never repeat, that is, form a
    // permutation.
    for (int c = 2; c <= 254; ++c) {
        ASSERT_GE(t.ansi_weights[c], 2);
        ASSERT_LE(t.ansi_weights[c], 254);
        EXPECT_FALSE(used[t.ansi_weights[c]]) << c;
        used[t.ansi_weights[c]] = true;
    }
    for (int c : {0, 1, 255})
        EXPECT_EQ(t.ansi_weights[c], c);

    // Expected order: symbols, digits, Latin, then Cyrillic, each small letter just before its
    // capital and ё/Ё between е/Е and ж/Ж; the OEM weights must agree after CP866 conversion.
    const char* ascending[] = {" ", "!", "0", "9", "a", "A", "b", "z", "Z", "а", "А", "е",
                               "Е", "ё", "Ё", "ж", "Ж", "ъ", "Ъ", "ы", "ь", "ю", "Ю"};
    for (std::size_t i = 1; i < std::size(ascending); ++i) {
        SCOPED_TRACE(std::string(ascending[i - 1]) + " < " + ascending[i]);
        EXPECT_LT(t.ansi_weights[ansi(ascending[i - 1])], t.ansi_weights[ansi(ascending[i])]);
        EXPECT_LT(t.oem_weights[platform::ansi_to_oem(ansi(ascending[i - 1]))],
                  t.oem_weights[platform::ansi_to_oem(ansi(ascending[i]))]);
    }
}

TEST(CollationTables, CaseTableChangesOnlyPairsAboveAscii) {
    CollationTables t = CollationTables::defaults();
    t.apply_case_table(program_case_table());
    struct Pair {
        const char* upper;
        const char* lower;
    };
    for (Pair p :
         {Pair{"А", "а"}, Pair{"Ё", "ё"}, Pair{"Ь", "ь"}, Pair{"Ъ", "ъ"}, Pair{"Я", "я"}}) {
        SCOPED_TRACE(p.upper);
        EXPECT_EQ(t.case_partners[ansi(p.upper)], ansi(p.lower));
        EXPECT_EQ(t.case_partners[ansi(p.lower)], ansi(p.upper));
        EXPECT_EQ(t.classes[ansi(p.upper)], char_class::kUpper);
        EXPECT_EQ(t.classes[ansi(p.lower)], char_class::kLower);
    }
    // Mixed pairs (one side below 0x80) change nothing.
    CollationTables mixed = CollationTables::defaults();
    // Q pairs with 0xE0 and 0xC0 with q; each pair has one side below 0x80, so both are skipped.
    mixed.apply_case_table("Q\xC0,\xE0q");
    EXPECT_EQ(mixed, CollationTables::defaults());
    // No comma: nothing to pair.
    mixed.apply_case_table("\xC0\xC1");
    EXPECT_EQ(mixed, CollationTables::defaults());
}

TEST(CollationRecord, EncodesFlagThenTablesAndParsesBack) {
    CollationRecord r;
    r.oem = true;
    r.tables.apply_sequence(program_sequence());
    r.tables.apply_case_table(program_case_table());
    ASSERT_TRUE(r.tables.add_double({0xDF, 's', 's'}));
    auto bytes = r.encode();
    ASSERT_EQ(bytes.size(), 1153u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1 + ansi("Б")], 0xC0);                      // ANSI weights
    // 0x81 is Б in CP866; as the second listed capital it takes the second sorted code, which is
    // again 0x81.
    EXPECT_EQ(bytes[1 + 256 + 0x81], 0x81);                     // OEM weights (Б in CP866)
    EXPECT_EQ(bytes[1 + 512 + 'A'], 'a');                       // case partners
    EXPECT_EQ(bytes[1 + 768 + ansi("Ё")], char_class::kUpper);  // classes
    EXPECT_EQ(bytes[1 + 1024], 0xDF);                           // ANSI double characters
    EXPECT_EQ(bytes[1 + 1025], 's');
    EXPECT_EQ(bytes[1 + 1088], platform::ansi_to_oem(0xDF));  // OEM double characters

    auto parsed = CollationRecord::parse(bytes);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, r);
    // 1152 bytes are one short of a record, so parsing yields nothing.
    EXPECT_FALSE(CollationRecord::parse(std::span(bytes).first(1152)).has_value());
}

TEST(CollationTables, DoubleCharacterListHoldsSixteenEntries) {
    CollationTables t = CollationTables::defaults();
    EXPECT_FALSE(t.add_double({0, 'a', 'b'}));
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(t.add_double({static_cast<std::uint8_t>(0xC0 + i), 'x', 'y'}));
    // The 17th entry is refused; entries 0xC0..0xCF went in, so the last OEM entry is 0xCF
    // converted to CP866.
    EXPECT_FALSE(t.add_double({0xF0, 'x', 'y'}));
    EXPECT_EQ(CollationTables::double_count(t.ansi_doubles), 16u);
    EXPECT_EQ(CollationTables::double_count(t.oem_doubles), 16u);
    DoubleChar last = CollationTables::double_at(t.oem_doubles, 15);
    EXPECT_EQ(last.character, platform::ansi_to_oem(0xCF));
}

TEST(CurrentCollation, ProgramSetsItAndNewCopiesFollow) {
    // Saves the process-wide tables and restores them at the end; only EXPECT checks come between,
    // so the restore always runs.
    CollationTables saved = current_collation();
    set_current_collation(CollationTables::defaults());
    apply_current_case_table(program_case_table());
    CollationTables before_sequence = current_collation();
    EXPECT_EQ(before_sequence.case_partners[ansi("Ё")], ansi("ё"));
    // The case table does not touch weights, so Ё still weighs its own code until the sequence is
    // applied.
    EXPECT_EQ(before_sequence.ansi_weights[ansi("Ё")], ansi("Ё"));
    apply_current_sequence(program_sequence());
    EXPECT_EQ(current_collation().ansi_weights[ansi("Ё")], 0xC5);
    // A copy taken earlier (a table's own record) does not follow later changes.
    EXPECT_EQ(before_sequence.ansi_weights[ansi("Ё")], ansi("Ё"));
    set_current_collation(saved);
}

}  // namespace
}  // namespace fb::tps
