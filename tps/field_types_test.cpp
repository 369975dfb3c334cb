/*
 * Checks the field-type encodings of a record image against hand-built bytes: DATE packing of day
 * numbers, DECIMAL text both ways, read_field on each type and on array elements, and the ANSI/OEM
 * conversion of whole rows. The last two tests tie record_to_oem_reusing to record_to_oem: a
 * seeded random run shows they agree on a layout where oem_reuse_exact holds, and a table of
 * layouts shows which overlaps of text fields make that check fail.
 */
#include "tps/field_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace fb::tps {
namespace {

// Size is the field's whole width over all its elements (a CSTRING of size 6 with 2 elements has
// elements of 3), and over marks a field lying over another, which the text conversion leaves as
// it is.
FieldDecl field(FieldType type, std::uint16_t offset, std::uint16_t size,
                std::uint16_t elements = 1, bool over = false) {
    FieldDecl f;
    f.type = type;
    f.offset = offset;
    f.size = size;
    f.elements = elements;
    f.over = over;
    return f;
}

TEST(FieldTypes, DayNumbersPackAsDayMonthYear) {
    struct Case {
        std::int64_t day_number;
        std::uint32_t packed;
    } cases[] = {
        {4, 1 | 1 << 8 | 1801u << 16},
        {3, 0},
        {0, 0},
        {-5, 0},
        {2994626, 31 | 12 << 8 | 9999u << 16},
        {2994627, 0},
        {day_number_of(2009, 12, 31), 31 | 12 << 8 | 2009u << 16},
        {day_number_of(2000, 2, 29), 29 | 2 << 8 | 2000u << 16},
    };
    // Day numbers 3, 0 and -5 fall before day 4 and 2994627 after 31 December 9999, so each packs
    // as 0, the no-date value.
    for (auto c : cases) {
        EXPECT_EQ(pack_date(static_cast<std::int32_t>(c.day_number)), c.packed) << c.day_number;
    }
    // Every valid day number survives packing and unpacking.
    for (std::int32_t n = kFirstDayNumber; n <= kLastDayNumber; n += 997) {
        ASSERT_EQ(unpack_date(pack_date(n)), n);
    }
    // The stride of 997 from 4 last samples 2993995 (4 + 3003 × 997) and never lands on 2994626,
    // so the last valid day is checked here on its own.
    EXPECT_EQ(unpack_date(pack_date(kLastDayNumber)), kLastDayNumber);
}

TEST(FieldTypes, PackedDatesReadWithCarriesAndLimits) {
    auto packed = [](int y, int m, int d) {
        return static_cast<std::uint32_t>(d) | static_cast<std::uint32_t>(m) << 8 |
               static_cast<std::uint32_t>(y) << 16;
    };
    struct Case {
        const char* what;
        std::uint32_t packed;
        std::int32_t day_number;
    } cases[] = {
        {"all zeros", 0, 0},
        {"month 0", packed(2000, 0, 5), 0},
        {"month 13 carries", packed(2000, 13, 5),
         static_cast<std::int32_t>(day_number_of(2001, 1, 5))},
        {"month 25 carries two years", packed(2000, 25, 1),
         static_cast<std::int32_t>(day_number_of(2002, 1, 1))},
        {"day 32 runs into February", packed(2000, 1, 32),
         static_cast<std::int32_t>(day_number_of(2000, 2, 1))},
        {"day 0 is the last of the previous month", packed(2000, 3, 0),
         static_cast<std::int32_t>(day_number_of(2000, 2, 29))},
        {"year 1800", packed(1800, 12, 31), 0},
        {"1 Jan 1801 day 0 falls before day 4", packed(1801, 1, 0), 0},
        {"above year 9999 reads as the last day", 655360000u, kLastDayNumber},
        {"year 9999 with month 255", 655359999u, 0},
        {"top bit set: a negative 32-bit value", 0x9C400101u, 0},
        {"all ones", 0xFFFFFFFFu, 0},
    };
    // Months and days out of range are counted on, not refused; a result below day 4, such as 1
    // January 1801 with day 0 (day 3), reads as 0. 655360000 is 10000 << 16, year 10000 with month
    // and day 0, and reads as the last day; 655359999 is year 9999 with month and day 255;
    // 0x9C400101 has its top bit set, so it is negative as a signed 32-bit value.
    for (const auto& c : cases)
        EXPECT_EQ(unpack_date(c.packed), c.day_number) << c.what;
}

TEST(FieldTypes, DecimalTextBothWays) {
    struct Case {
        std::string packed;
        std::uint8_t places;
        const char* text;
    } cases[] = {
        {std::string("\x00\x12\x34\x5C", 4) /*invalid nibble*/, 2, ""},
        {std::string("\x00\x12\x34\x56", 4), 2, "1234.56"},
        {std::string("\x10\x12\x34\x56", 4), 2, "-1234.56"},
        {std::string("\x00\x00\x00\x05", 4), 2, "0.05"},
        {std::string("\x10\x00\x00\x00", 4), 2, "0.00"},  // negative zero shows as zero
        {std::string("\x09\x99", 2), 0, "999"},
        {std::string("\x01", 1), 3, "0.001"},
    };
    // After the sign nibble each nibble is a digit: \x00\x12\x34\x56 with two places is 01234.56,
    // shown as 1234.56, and the lone byte \x01 with three places pads to 0.001. The nibble C is no
    // digit, so that case reads as empty text.
    for (const auto& c : cases) {
        EXPECT_EQ(decimal_to_text(c.packed, c.places), c.text);
        // Empty (invalid) text has nothing to encode back, and negative cases are left out since
        // negative zero shows as 0.00, whose text has no minus sign to restore; a negative value
        // is encoded below instead.
        if (*c.text == '\0' || c.packed[0] == '\x10') continue;
        std::string back(c.packed.size(), '\xEE');
        ASSERT_TRUE(decimal_from_text(c.text, c.places, back)) << c.text;
        EXPECT_EQ(back, c.packed) << c.text;
    }
    std::string two(2, 0);
    // Two bytes hold three digits after the sign nibble: -1.5 with one place gives digits 0, 1, 5
    // under sign 1, that is \x10\x15.
    EXPECT_TRUE(decimal_from_text("-1.5", 1, two));
    EXPECT_EQ(two, std::string("\x10\x15", 2));
    EXPECT_FALSE(decimal_from_text("1000", 0, two)) << "four digits in a three-digit field";
    EXPECT_FALSE(decimal_from_text("1.25", 1, two)) << "more places than declared";
    EXPECT_FALSE(decimal_from_text("1x", 0, two));
    EXPECT_FALSE(decimal_from_text("-", 0, two));
}

TEST(FieldTypes, ReadingFieldsForDisplay) {
    // Each value is written little-endian at its own offset in 64 zero bytes; the DATE bytes 1F 0C
    // D9 07 are day 31, month 12 and year 0x07D9, which is 2009.
    std::string rec(64, '\0');
    rec[0] = '\xFE';                                               // BYTE 254
    std::memcpy(&rec[1], "\xFE\xFF", 2);                           // SHORT -2
    std::memcpy(&rec[3], "\xFE\xFF\xFF\xFF", 4);                   // LONG -2
    std::memcpy(&rec[7], "\xFE\xFF\xFF\xFF", 4);                   // ULONG 4294967294
    std::memcpy(&rec[11], "\x00\x00\x00\x00\x00\x00\xF8\x3F", 8);  // REAL 1.5
    std::memcpy(&rec[19], "\x1F\x0C\xD9\x07", 4);                  // DATE 31.12.2009
    std::memcpy(&rec[23], "ab  ", 4);                              // STRING(4)
    std::memcpy(&rec[27], "xy\0zz", 5);                            // CSTRING(5)
    std::memcpy(&rec[32], "\x02pqrs", 5);                          // PSTRING(5)
    std::memcpy(&rec[37], "\x00\x00\x00\x00", 4);                  // DATE none
    std::memcpy(&rec[41], "\x00\x00\x20\x3F", 4);                  // SREAL 0.625

    using K = FieldValue::Kind;
    struct Case {
        FieldDecl f;
        K kind;
        std::int64_t integer;
        std::uint64_t unsigned_value;
        double real;
        const char* text;
    } cases[] = {
        {field(FieldType::Byte, 0, 1), K::Unsigned, 0, 254, 0, ""},
        {field(FieldType::Short, 1, 2), K::Integer, -2, 0, 0, ""},
        {field(FieldType::Long, 3, 4), K::Integer, -2, 0, 0, ""},
        {field(FieldType::ULong, 7, 4), K::Unsigned, 0, 4294967294u, 0, ""},
        {field(FieldType::Real, 11, 8), K::Real, 0, 0, 1.5, ""},
        {field(FieldType::Date, 19, 4), K::Date, 0, 0, 0, "2009-12-31"},
        {field(FieldType::String, 23, 4), K::Text, 0, 0, 0, "ab"},
        {field(FieldType::CString, 27, 5), K::Text, 0, 0, 0, "xy"},
        {field(FieldType::PString, 32, 5), K::Text, 0, 0, 0, "pq"},
        {field(FieldType::Date, 37, 4), K::Null, 0, 0, 0, ""},
        {field(FieldType::SReal, 41, 4), K::Real, 0, 0, 0.625, ""},
        {field(FieldType::Long, 62, 4), K::Null, 0, 0, 0, ""},  // beyond the record
        {field(FieldType::Group, 0, 11), K::Null, 0, 0, 0, ""},
    };
    // Every member of FieldValue is compared, so members a kind does not use must keep their zero
    // defaults. The LONG at 62 needs bytes 62 to 65 of a 64-byte record and reads as Null.
    for (const auto& c : cases) {
        SCOPED_TRACE(type_name(c.f.type) + " at " + std::to_string(c.f.offset));
        const FieldValue v = read_field(c.f, rec);
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(v.integer, c.integer);
        EXPECT_EQ(v.unsigned_value, c.unsigned_value);
        EXPECT_EQ(v.real, c.real);
        EXPECT_EQ(v.text, c.text);
    }
    // Elements of an array.
    const FieldDecl shorts = field(FieldType::Short, 1, 4, 2);
    // Size 4 over two elements makes each SHORT 2 bytes, so element 1 sits at offset 3 on FE FF,
    // the LONG's low half; element 2 is past the two declared elements and reads as Null.
    EXPECT_EQ(read_field(shorts, rec, 0).integer, -2);
    EXPECT_EQ(read_field(shorts, rec, 1).integer, -2);  // the LONG's low half
    EXPECT_EQ(read_field(shorts, rec, 2).kind, K::Null);
}

TEST(FieldTypes, OemConversionOfARowImage) {
    // "Ёж" in Windows-1251 and CP866.
    const std::string ansi = "\xA8\xE6";
    const std::string oem = "\xF0\xA6";
    TableLayout layout;
    layout.fields = {
        field(FieldType::String, 0, 4),            // whole field converted
        field(FieldType::CString, 4, 6),           // up to its zero byte
        field(FieldType::PString, 10, 5),          // for its stated length
        field(FieldType::Long, 15, 4),             // not text
        field(FieldType::String, 15, 4, 1, true),  // lies over the LONG: untouched
        field(FieldType::CString, 19, 6, 2),       // array: element by element
    };
    layout.record_length = 25;

    std::string row(25, '\0');
    row.replace(0, 4, ansi + ansi);
    row.replace(4, 6, ansi + std::string("\0", 1) + ansi + "x");
    row.replace(10, 5, "\x02" + ansi + ansi);
    row.replace(15, 4, ansi + ansi);
    row.replace(19, 6, ansi + std::string("\0", 1) + ansi + std::string("\0", 1));

    // The CSTRING converts only before its zero byte, so its second text stays ANSI; the PSTRING's
    // length byte 2 covers one two-byte text; the STRING over the LONG keeps its bytes; each
    // 3-byte CSTRING element converts up to its own zero byte.
    std::string expected(25, '\0');
    expected.replace(0, 4, oem + oem);
    expected.replace(4, 6, oem + std::string("\0", 1) + ansi + "x");
    expected.replace(10, 5, "\x02" + oem + ansi);
    expected.replace(15, 4, ansi + ansi);
    expected.replace(19, 6, oem + std::string("\0", 1) + oem + std::string("\0", 1));

    std::string stored = row;
    record_to_oem(layout, stored);
    EXPECT_EQ(stored, expected);
    record_from_oem(layout, stored);
    EXPECT_EQ(stored, row);
}

// Converting a changed row from the stored row's bytes where its text did not
// change gives what converting the whole row gives, whatever the stored
// bytes, and wherever an element's zero byte or length byte moved.
TEST(FieldTypes, OemFormOfAChangedRowReusesUnchangedTextExactly) {
    TableLayout layout;
    layout.fields = {
        field(FieldType::String, 0, 4),           field(FieldType::CString, 4, 6),
        field(FieldType::PString, 10, 5),         field(FieldType::Long, 15, 4),
        field(FieldType::String, 15, 4, 1, true),  // over the LONG
        field(FieldType::CString, 19, 6, 2),       // two elements of 3
    };
    layout.record_length = 25;
    ASSERT_TRUE(oem_reuse_exact(layout));

    // A fixed seed repeats the same 5000 rounds every run. About a third of the bytes are zero,
    // small lengths or ASCII and the rest lie in 0x80..0xFF, so zero bytes and PSTRING lengths
    // move between stored and changed rows.
    std::mt19937 rng(5);
    // Bytes that matter: zero, small lengths, ASCII, and the high half.
    auto byte = [&] {
        static const char picks[] = {'\0', '\x01', '\x03', 'a', ' '};
        return rng() % 3 == 0 ? picks[rng() % 5] : static_cast<char>(0x80 + rng() % 128);
    };
    for (int round = 0; round < 5000; ++round) {
        std::string stored(25, '\0');
        for (char& c : stored)
            c = byte();
        std::string current = stored;
        record_from_oem(layout, current);
        std::string image = current;
        // A few bytes changed, or none.
        const int changes = static_cast<int>(rng() % 4);
        for (int i = 0; i < changes; ++i)
            image[rng() % image.size()] = byte();

        std::string expected = image;
        record_to_oem(layout, expected);
        std::string reused = image;
        record_to_oem_reusing(layout, reused, current, stored);
        ASSERT_EQ(reused, expected) << "round " << round;
    }
}

TEST(FieldTypes, OemReuseNeedsTextElementsThatDoNotOverlap) {
    struct Case {
        const char* name;
        std::vector<FieldDecl> fields;
        bool exact;
    };
    const Case cases[] = {
        {"side by side", {field(FieldType::String, 0, 4), field(FieldType::CString, 4, 4)}, true},
        {"text over a number",
         {field(FieldType::Long, 0, 4), field(FieldType::String, 0, 4)},
         true},
        {"declared over another text",
         {field(FieldType::String, 0, 8), field(FieldType::String, 2, 2, 1, true)},
         true},
        {"two texts sharing bytes",
         {field(FieldType::String, 0, 6), field(FieldType::CString, 4, 4)},
         false},
        {"an array over a text",
         {field(FieldType::String, 0, 8), field(FieldType::PString, 6, 2, 2)},
         false},
    };
    // Only converted text elements can clash: text over a LONG or declared over another text does
    // not, while a STRING of bytes 0..5 and a CSTRING of bytes 4..7 share 4 and 5, and a PSTRING
    // array of one-byte elements at 6 and 7 lies inside a STRING of bytes 0..7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableLayout layout;
        layout.fields = c.fields;
        layout.record_length = 12;
        EXPECT_EQ(oem_reuse_exact(layout), c.exact);
    }
}

}  // namespace
}  // namespace fb::tps
