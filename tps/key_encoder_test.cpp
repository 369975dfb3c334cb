/*
 * Tests the key byte format with gtest. Component tests call encode_component on hand-built
 * little-endian images, pinning exact bytes per type and checking that ascending values give
 * ascending encodings and descending components the reverse. Text tests use default tables or ones
 * built from a case table and sequence, covering case folding, OEM weights, CSTRING and PSTRING
 * limits and double-character expansion. A three-field fixture then drives KeyEncoder through
 * entries of a unique and a duplicate key, search keys, positions, record numbers, same_fields and
 * null detection.
 */
#include "tps/key_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace fb::tps {
namespace {

// Upper-case byte pairs separated by spaces, so expected values read byte by byte; bytes 7F FF
// give "7F FF".
std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        auto b = static_cast<std::uint8_t>(c);
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Returns the value's bytes in memory order. For example, LONG 258 gives 02 01 00 00, which
// encodes as 80 00 01 02.
template <typename T>
std::string le(T value) {
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));  // the test machine is little-endian
    return out;
}

// A DATE image is day, month, then the year as a little-endian 16-bit value. For 31.12.2009 that
// is 1F 0C D9 07, which reversal turns into 07 D9 0C 1F.
std::string date(int day, int month, int year) {
    std::string out;
    out += static_cast<char>(day);
    out += static_cast<char>(month);
    out += le(static_cast<std::uint16_t>(year));
    return out;
}

// Literals in this file are UTF-8, while text fields and collation tables work on single ANSI
// bytes.
std::string ansi(const char* utf8) {
    return platform::utf8_to_ansi(utf8);
}

// The offset keeps its default; only the fixture sets offsets.
FieldDecl field(FieldType type, std::uint16_t size) {
    FieldDecl f;
    f.type = type;
    f.size = size;
    return f;
}

// One component, ascending, no case folding, identity tables, no OEM.
std::string plain(FieldType type, const std::string& bytes) {
    // The field size comes from the value, so the whole value is one component.
    std::string out(bytes.size(), '\0');
    encode_component(field(type, static_cast<std::uint16_t>(bytes.size())), bytes, false, false,
                     CollationTables::defaults(), false, out.data());
    return out;
}

TEST(KeyComponent, NumbersBecomeBigEndianWithSignHandling) {
    struct Case {
        const char* name;
        FieldType type;
        std::string bytes;
        const char* expected;
    };
    // LONG min is 00 00 00 80 in memory; reversed it is 80 00 00 00, and the sign flip gives 00 00
    // 00 00, the lowest encoding. REAL -0.5 is complemented, so it sorts below 0.5.
    const Case cases[] = {
        {"LONG -1", FieldType::Long, le<std::int32_t>(-1), "7F FF FF FF"},
        {"LONG 0", FieldType::Long, le<std::int32_t>(0), "80 00 00 00"},
        {"LONG 258", FieldType::Long, le<std::int32_t>(258), "80 00 01 02"},
        {"LONG min", FieldType::Long, le<std::int32_t>(std::numeric_limits<std::int32_t>::min()),
         "00 00 00 00"},
        {"SHORT -2", FieldType::Short, le<std::int16_t>(-2), "7F FE"},
        {"USHORT", FieldType::UShort, le<std::uint16_t>(0x1234), "12 34"},
        {"ULONG", FieldType::ULong, le<std::uint32_t>(0xFEDCBA98), "FE DC BA 98"},
        {"DATE 31.12.2009", FieldType::Date, date(31, 12, 2009), "07 D9 0C 1F"},
        {"DATE 1.1.2009", FieldType::Date, date(1, 1, 2009), "07 D9 01 01"},
        {"TIME", FieldType::Time, le<std::uint32_t>(0x01020304), "01 02 03 04"},
        {"REAL 0.5", FieldType::Real, le<double>(0.5), "BF E0 00 00 00 00 00 00"},
        {"REAL -0.5", FieldType::Real, le<double>(-0.5), "40 1F FF FF FF FF FF FF"},
        {"SREAL 1", FieldType::SReal, le<float>(1.0f), "BF 80 00 00"},
        {"DECIMAL 123.45", FieldType::Decimal, "\x01\x23\x45", "81 23 45"},
        {"DECIMAL -123.45", FieldType::Decimal, "\xF1\x23\x45", "7E DC BA"},
        {"BYTE", FieldType::Byte, "\xAB", "AB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(plain(c.type, c.bytes)), c.expected) << c.name;
}

// Values of one type in ascending order: their encodings must ascend, and descend when the
// component is descending.
TEST(KeyComponent, OrderAscendingAndDescending) {
    struct Case {
        const char* name;
        FieldType type;
        std::vector<std::string> ascending;
    };
    // The REAL case spans both infinities and tiny values on either side of zero.
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"LONG",
         FieldType::Long,
         {le<std::int32_t>(std::numeric_limits<std::int32_t>::min()), le<std::int32_t>(-1),
          le<std::int32_t>(0), le<std::int32_t>(1),
          le<std::int32_t>(std::numeric_limits<std::int32_t>::max())}},
        {"SHORT",
         FieldType::Short,
         {le<std::int16_t>(-300), le<std::int16_t>(-1), le<std::int16_t>(7)}},
        {"REAL",
         FieldType::Real,
         {le(-inf), le(-1e300), le(-0.5), le(-1e-300), le(0.0), le(1e-300), le(0.5), le(1e300),
          le(inf)}},
        {"SREAL", FieldType::SReal, {le(-2.5f), le(-0.5f), le(0.0f), le(0.5f), le(2.5f)}},
        {"DECIMAL",
         FieldType::Decimal,
         {std::string("\xF1\x23\x45", 3), std::string("\xF0\x01\x00", 3),
          std::string("\x00\x00\x00", 3), std::string("\x00\x00\x01", 3),
          std::string("\x01\x23\x45", 3)}},
        {"DATE", FieldType::Date, {date(31, 12, 2008), date(1, 1, 2009), date(31, 12, 2009)}},
        {"ULONG", FieldType::ULong, {le<std::uint32_t>(0), le<std::uint32_t>(0x80000000u)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asc, desc;
        for (const std::string& v : c.ascending) {
            FieldDecl f = field(c.type, static_cast<std::uint16_t>(v.size()));
            std::string a(v.size(), '\0'), d(v.size(), '\0');
            encode_component(f, v, false, false, CollationTables::defaults(), false, a.data());
            encode_component(f, v, false, true, CollationTables::defaults(), false, d.data());
            asc.push_back(a);
            desc.push_back(d);
        }
        for (std::size_t i = 1; i < asc.size(); ++i) {
            // std::string comparison uses char_traits<char>, which compares as unsigned char,
            // matching the unsigned byte order of keys.
            EXPECT_LT(asc[i - 1], asc[i]) << i;
            EXPECT_GT(desc[i - 1], desc[i]) << i;
        }
    }
}

// -0.5 is complemented for its sign and again for descending, leaving its plain big-endian bytes.
// 0.5 becomes BF E0 .. and then 40 1F ..; DECIMAL 7E DC BA goes back to 81 23 45.
TEST(KeyComponent, DescendingNegativeRealIsLeftUninverted) {
    FieldDecl f = field(FieldType::Real, 8);
    std::string out(8, '\0');
    encode_component(f, le(-0.5), false, true, CollationTables::defaults(), false, out.data());
    EXPECT_EQ(hex(out), "BF E0 00 00 00 00 00 00");  // -0.5 big-endian as stored
    encode_component(f, le(0.5), false, true, CollationTables::defaults(), false, out.data());
    EXPECT_EQ(hex(out), "40 1F FF FF FF FF FF FF");
    FieldDecl d = field(FieldType::Decimal, 3);
    std::string dec(3, '\0');
    encode_component(d, "\xF1\x23\x45", false, true, CollationTables::defaults(), false,
                     dec.data());
    EXPECT_EQ(hex(dec), "81 23 45");
}

// The program's collation settings: its sequence and case table applied to the defaults.
CollationTables program_tables() {
    // The case table gives Cyrillic capitals case partners, and the sequence sets the order of the
    // listed letters.
    CollationTables t = CollationTables::defaults();
    t.apply_case_table(
        ansi("ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ,"
             "abcdefghijklmnopqrstuvwxyzабвгдеёжзийклмнопрстуфхцчшщьыъэюя"));
    t.apply_sequence(ansi("ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
    return t;
}

// A STRING image: the ANSI text cut or padded with spaces to size.
std::string text(const char* utf8, std::size_t size) {
    std::string s = ansi(utf8);
    s.resize(size, ' ');
    return s;
}

std::string encode_text(const char* utf8, bool ignore_case, bool oem, const CollationTables& tables,
                        FieldType type = FieldType::String) {
    // STRING gets space padding as stored. Other types, such as CSTRING, get zero padding, so
    // their text ends at the first zero.
    std::string bytes = type == FieldType::String ? text(utf8, 10) : ansi(utf8);
    bytes.resize(10, type == FieldType::String ? ' ' : '\0');
    std::string out(10, '\0');
    encode_component(field(type, 10), bytes, ignore_case, false, tables, oem, out.data());
    return out;
}

TEST(KeyComponent, CaseIgnoringOemKeysFoldCyrillicIncludingYo) {
    const CollationTables t = program_tables();
    // Lower case, CP866, OEM weights: ёлка -> F1 AB AA A0, spaces stay 20.
    EXPECT_EQ(hex(encode_text("ЁЛКА", true, true, t)), "F1 AB AA A0 20 20 20 20 20 20");
    // In each row the first and second spellings must match the third under folding. Without
    // folding, the first must differ from the third.
    const char* same[][3] = {
        {"Ёлка", "ёЛКА", "ёлка"}, {"ЪЫЬ", "ъыь", "ЪыЬ"}, {"Mixed Я", "MIXED я", "mixed я"}};
    for (auto& group : same) {
        SCOPED_TRACE(group[2]);
        EXPECT_EQ(encode_text(group[0], true, true, t), encode_text(group[2], true, true, t));
        EXPECT_EQ(encode_text(group[1], true, true, t), encode_text(group[2], true, true, t));
        EXPECT_NE(encode_text(group[0], false, true, t), encode_text(group[2], false, true, t));
    }
    // Without the program's case table Cyrillic capitals are not letters: no folding.
    EXPECT_NE(encode_text("Ёлка", true, true, CollationTables::defaults()),
              encode_text("ёлка", true, true, CollationTables::defaults()));
}

TEST(KeyComponent, OemWeightsPutLatinFirstAndYoAfterYa) {
    const CollationTables t = program_tables();
    const char* ascending[] = {"Zebra", "а", "Абрикос", "е", "Ж", "Яблоко", "яя", "Ёж"};
    // Each adjacent pair must ascend strictly with folding and OEM both on.
    for (std::size_t i = 1; i < std::size(ascending); ++i) {
        SCOPED_TRACE(ascending[i]);
        EXPECT_LT(encode_text(ascending[i - 1], true, true, t),
                  encode_text(ascending[i], true, true, t));
    }
    // Without case folding and without OEM, the ANSI weights put Ё between Е and Ж.
    EXPECT_LT(encode_text("Е", false, false, t), encode_text("Ё", false, false, t));
    EXPECT_LT(encode_text("Ё", false, false, t), encode_text("Ж", false, false, t));
}

TEST(KeyComponent, CStringAndPStringTakeOnlyTheirText) {
    const CollationTables t = CollationTables::defaults();
    FieldDecl c = field(FieldType::CString, 6);
    std::string a(6, '\0'), b(6, '\0');
    // Folding with default tables gives 61 62 63, and the cleared "xy" makes this equal the
    // already lower-case image.
    encode_component(c, std::string("AbC\0xy", 6), true, false, t, false, a.data());
    encode_component(c, std::string("abc\0\0\0", 6), true, false, t, false, b.data());
    EXPECT_EQ(hex(a), "61 62 63 00 00 00");
    EXPECT_EQ(a, b);
    FieldDecl p = field(FieldType::PString, 6);
    // A length byte of 3 takes "XyZ", folded to "xyz"; the other three bytes are zero.
    encode_component(p, std::string("\x03XyZqq", 6), true, false, t, false, a.data());
    EXPECT_EQ(hex(a), "78 79 7A 00 00 00");
    // A length byte beyond the field is cut to the field.
    encode_component(p, std::string("\xFFxyzab", 6), false, false, t, false, a.data());
    // The length is min(255, 5, 5) = 5, so "xyzab" is taken and the last byte stays zero.
    EXPECT_EQ(hex(a), "78 79 7A 61 62 00");
}

TEST(KeyComponent, DoubleCharactersExpandAndCut) {
    CollationTables t = CollationTables::defaults();
    // A single entry, expanding 0xDF into two 's' bytes.
    ASSERT_TRUE(t.add_double({0xDF, 's', 's'}));  // a Windows-1251 letter expanded to "ss"
    FieldDecl s = field(FieldType::String, 6);
    std::string out(6, '\0');
    encode_component(s,
                     "a\xDF"
                     "b   ",
                     false, false, t, false, out.data());
    // "a", DF, "b", spaces expands to "assb" plus spaces, cut to 6 bytes.
    EXPECT_EQ(out, "assb  ");
    encode_component(s,
                     "\xDF\xDF\xDF\xDF"
                     "ab",
                     false, false, t, false, out.data());
    // Four DF bytes would expand to 8 bytes, so the result is cut to 6 and "ab" is lost.
    EXPECT_EQ(out, "ssssss");
    // With the OEM flag the OEM list applies to the converted text.
    encode_component(s,
                     "a\xDF"
                     "b   ",
                     false, false, t, true, out.data());
    EXPECT_EQ(out, "assb  ");
    FieldDecl c = field(FieldType::CString, 6);
    encode_component(c,
                     std::string("\xDF"
                                 "a\0zzz",
                                 6),
                     false, false, t, false, out.data());
    // The CSTRING text is DF and 'a' up to the zero. It expands to "ssa" with zero fill, and "zzz"
    // never counts.
    EXPECT_EQ(out, std::string("ssa\0\0\0", 6));
}

// A small table: STRING(4) NAME, LONG NUM, REAL SUM.
struct Fixture {
    // A 16-byte record: NAME at 0-3, NUM at 4-7, SUM at 8-15. Key 0 has no duplicates and ignores
    // case and nulls; key 1 allows duplicates.
    TableLayout layout;
    Fixture() {
        layout.record_length = 16;
        FieldDecl name = field(FieldType::String, 4);
        FieldDecl num = field(FieldType::Long, 4);
        num.offset = 4;
        FieldDecl sum = field(FieldType::Real, 8);
        sum.offset = 8;
        layout.fields = {name, num, sum};
        KeyDecl unique;
        unique.attributes = key_attr::kExcludeNulls | key_attr::kIgnoreCase;
        // Each component is a field index and a descending flag: NAME ascending, NUM descending.
        unique.components = {{0, false}, {1, true}};
        KeyDecl dup;
        dup.attributes = key_attr::kDuplicates;
        dup.components = {{2, false}};
        layout.keys = {unique, dup};
    }
    static std::string record(const char* name, std::int32_t num, double sum) {
        // The name is padded with spaces to 4 bytes, followed by the raw LONG and REAL.
        std::string r = text(name, 4) + le(num) + le(sum);
        return r;
    }
};

TEST(KeyEncoder, EntriesOfUniqueAndDuplicateKeys) {
    Fixture fx;
    KeyEncoder enc(fx.layout, CollationTables::defaults(), false);
    std::string rec = Fixture::record("AB", 1, -0.5);
    EXPECT_EQ(enc.components_size(0), 8u);
    // Unique key 0: T, 0, "ab  ", LONG 1 descending; data R.
    EXPECT_EQ(hex(enc.entry_key(0x01020304, 0, rec, 0x0A0B0C0D)),
              "01 02 03 04 00 61 62 20 20 7F FF FF FE");
    EXPECT_EQ(hex(enc.entry_data(0, 0x0A0B0C0D)), "0A 0B 0C 0D");
    // Duplicate key 1: T, 1, REAL, R; no data.
    EXPECT_EQ(hex(enc.entry_key(7, 1, rec, 0x0A0B0C0D)),
              "00 00 00 07 01 40 1F FF FF FF FF FF FF 0A 0B 0C 0D");
    EXPECT_EQ(enc.entry_data(1, 5), "");
    // The whole entry record into a buffer that held something longer: the key
    // part's length back, and nothing left of what was there.
    std::string buffer(40, 'x');
    // 13 = 5 + 8 for the unique key, and the buffer shrinks from 40 to 17 bytes.
    EXPECT_EQ(enc.entry(0x01020304, 0, rec, 0x0A0B0C0D, buffer), 13u);
    EXPECT_EQ(hex(buffer), "01 02 03 04 00 61 62 20 20 7F FF FF FE 0A 0B 0C 0D");
    // 17 here because R belongs to the key part of a duplicate key.
    EXPECT_EQ(enc.entry(7, 1, rec, 0x0A0B0C0D, buffer), 17u);
    EXPECT_EQ(hex(buffer), "00 00 00 07 01 40 1F FF FF FF FF FF FF 0A 0B 0C 0D");
    // Search keys: R = 0 forward, 0xFFFFFFFF backward; a unique key has none.
    EXPECT_EQ(hex(enc.search_key(7, 1, rec, true)),
              "00 00 00 07 01 40 1F FF FF FF FF FF FF 00 00 00 00");
    EXPECT_EQ(hex(enc.search_key(7, 1, rec, false)),
              "00 00 00 07 01 40 1F FF FF FF FF FF FF FF FF FF FF");
    // A unique key's key part holds no R, so any record number gives the same key.
    EXPECT_EQ(enc.search_key(7, 0, rec, false), enc.entry_key(7, 0, rec, 99));
    // Position string: R then the components.
    EXPECT_EQ(hex(enc.position(1, rec, 0x0A0B0C0D)), "0A 0B 0C 0D 40 1F FF FF FF FF FF FF");
    // The record number back from an entry.
    EXPECT_EQ(enc.entry_record(0, enc.entry_key(7, 0, rec, 42), enc.entry_data(0, 42)), 42u);
    EXPECT_EQ(enc.entry_record(1, enc.entry_key(7, 1, rec, 43), enc.entry_data(1, 43)), 43u);
    // Empty data is too short for a unique key, so no record number comes back.
    EXPECT_FALSE(enc.entry_record(0, "", "").has_value());
    // Duplicate entries of one value order by record number.
    EXPECT_LT(enc.entry_key(7, 1, rec, 9), enc.entry_key(7, 1, rec, 10));
    EXPECT_LT(enc.search_key(7, 1, rec, true), enc.entry_key(7, 1, rec, 1));
    EXPECT_GT(enc.search_key(7, 1, rec, false), enc.entry_key(7, 1, rec, 0xFFFFFFFE));
}

TEST(KeyEncoder, SameFieldsLooksOnlyAtTheKeysFields) {
    Fixture fx;
    KeyEncoder enc(fx.layout, CollationTables::defaults(), false);
    const std::string base = Fixture::record("AB", 1, -0.5);
    struct Case {
        const char* name;
        std::string other;
        bool same0, same1;  // key 0: name and num; key 1: sum
    };
    // NAME and NUM belong to key 0, and SUM to key 1.
    const Case cases[] = {
        {"identical", base, true, true},
        {"name", Fixture::record("AC", 1, -0.5), false, true},
        {"name, equal under the key's case folding", Fixture::record("ab", 1, -0.5), false, true},
        {"num", Fixture::record("AB", 2, -0.5), false, true},
        {"sum", Fixture::record("AB", 1, 0.5), true, false},
        {"past every field", base + "tail", true, true},
        {"short image", base.substr(0, 10), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(enc.same_fields(0, base, c.other), c.same0) << c.name;
        EXPECT_EQ(enc.same_fields(1, base, c.other), c.same1) << c.name;
        EXPECT_EQ(enc.same_fields(1, c.other, base), c.same1) << c.name;
        // Same fields always mean the same entry.
        for (std::uint8_t k = 0; k < 2; ++k) {
            if (enc.same_fields(k, base, c.other)) {
                EXPECT_EQ(enc.entry_key(7, k, base, 3), enc.entry_key(7, k, c.other, 3)) << c.name;
            }
        }
    }
}

TEST(KeyEncoder, NullsOnlyWhenEveryComponentIsNull) {
    Fixture fx;
    KeyEncoder enc(fx.layout, CollationTables::defaults(), false);
    // NAME all spaces and NUM zero make key 0 null; SUM is not part of key 0.
    EXPECT_TRUE(enc.is_null(0, Fixture::record("", 0, 1.0)));
    EXPECT_FALSE(enc.is_null(0, Fixture::record("x", 0, 1.0)));
    EXPECT_FALSE(enc.is_null(0, Fixture::record("", 5, 1.0)));
    // Key 1 does not leave out nulls.
    EXPECT_FALSE(enc.is_null(1, Fixture::record("", 0, 0.0)));

    struct Case {
        const char* name;
        FieldType type;
        std::string bytes;
        bool null;
    };
    // STRING zeros are not spaces, -0.0 has its sign bit set, and an all-zero DATE is null.
    const Case cases[] = {
        {"STRING spaces", FieldType::String, "    ", true},
        {"STRING text", FieldType::String, "  a ", false},
        {"STRING zeros", FieldType::String, std::string(4, '\0'), false},
        {"GROUP spaces", FieldType::Group, "    ", true},
        {"CSTRING empty", FieldType::CString, std::string("\0abc", 4), true},
        {"CSTRING text", FieldType::CString, std::string("a\0\0\0", 4), false},
        {"PSTRING empty", FieldType::PString, std::string("\0xyz", 4), true},
        {"PSTRING text", FieldType::PString, "\x01xyz", false},
        {"LONG 0", FieldType::Long, le<std::int32_t>(0), true},
        {"REAL -0.0", FieldType::Real, le(-0.0), false},
        {"DATE none", FieldType::Date, date(0, 0, 0), true},
        {"DATE", FieldType::Date, date(1, 1, 1801), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(field_is_null(field(c.type, static_cast<std::uint16_t>(c.bytes.size())), c.bytes),
                  c.null)
            << c.name;
}

TEST(KeyEncoder, CollationRecordGovernsOemAndTables) {
    Fixture fx;
    CollationRecord coll;
    coll.oem = true;
    coll.tables = program_tables();
    KeyEncoder enc(fx.layout, coll);
    EXPECT_TRUE(enc.oem());
    // "ЁЖ" folded to "ёж", converted to CP866 (F1 A6), weighted.
    std::string rec = ansi("ЁЖ  ") + le<std::int32_t>(0) + le(0.0);
    EXPECT_EQ(hex(enc.components(0, rec)), "F1 A6 20 20 7F FF FF FF");
}

}  // namespace
}  // namespace fb::tps
