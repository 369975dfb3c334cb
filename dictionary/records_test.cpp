/*
 * Checks the generated record classes against their layouts: sizes at compile time, the cleared
 * contents, and the byte placement of integers, doubles, packed dates and fixed-width text. It
 * also covers the FieldDef-based read and write functions. Many checks read raw bytes at fixed
 * offsets, so they also pin where each field sits.
 */
#include "dictionary/records.h"

#include "dictionary/day_number.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fb::dict {
namespace {

// Builds the string with an explicit length, so NUL bytes are kept and compared.
std::string bytes_at(const char* data, std::size_t offset, std::size_t n) {
    return std::string(data + offset, n);
}

TEST(Records, SizesMatchTheLayouts) {
    // static_assert breaks the build as soon as a layout's size changes.
    static_assert(SecRecord::kSize == 111 && SbyRecord::kSize == 563 && JopRecord::kSize == 854);
    static_assert(GtvRecord::kSize == 793 && TvrRecord::kSize == 801 && PrdRecord::kSize == 1303);
    static_assert(StrRecord::kSize == 1303 && FbdRecord::kSize == 264 && BalRecord::kSize == 106);
    static_assert(FnmSettingsRecord::kSize == 120);
    EXPECT_EQ(JopRecord().bytes().size(), 854u);
}

TEST(Records, NewRecordIsClearedNumbersZeroTextSpaces) {
    JopRecord r;
    EXPECT_EQ(r.KOD(), 0u);
    EXPECT_EQ(r.DATE1(), 0);
    EXPECT_EQ(r.SUMMA_V(), 0.0);
    EXPECT_EQ(r.DEB(), "         ");
    EXPECT_EQ(r.NAME(), std::string(255, ' '));
    // The number fields before offset 10 clear to NUL bytes, while the text fields from 10 to 31
    // clear to spaces.
    EXPECT_EQ(bytes_at(r.data(), 0, 10), std::string(10, '\0'));   // KOD, DATE1, K_OP
    EXPECT_EQ(bytes_at(r.data(), 10, 21), std::string(21, ' '));   // DEB, KRE, VAL
    EXPECT_EQ(bytes_at(r.data(), 31, 34), std::string(34, '\0'));  // KURS .. K_STR

    r.set_KOD(7);
    r.set_NAME("x");
    r.set_SUMMA(1.5);
    r.clear();
    // Whole-buffer equality shows that clear restores exactly the constructed state.
    EXPECT_EQ(r, JopRecord());
}

TEST(Records, NumbersAreLittleEndianAtTheirOffsets) {
    JopRecord r;
    // The four bytes of this value all differ, so the expected bytes below expose the byte order.
    r.set_KOD(0x01020304u);
    r.set_K_OP(-2);
    r.set_K_STR(-1);
    r.set_SUMMA_V(1.0);
    EXPECT_EQ(bytes_at(r.data(), 0, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(bytes_at(r.data(), 8, 2), std::string("\xFE\xFF", 2));
    EXPECT_EQ(bytes_at(r.data(), 61, 4), std::string("\xFF\xFF\xFF\xFF", 4));
    // Shows the eight bytes of the REAL written with set_SUMMA_V(1.0), stored low byte first.
    EXPECT_EQ(bytes_at(r.data(), 39, 8), std::string("\0\0\0\0\0\0\xF0\x3F", 8));
    EXPECT_EQ(r.KOD(), 0x01020304u);
    EXPECT_EQ(r.K_OP(), -2);
    EXPECT_EQ(r.K_STR(), -1);
    EXPECT_EQ(r.SUMMA_V(), 1.0);

    SecRecord s;
    s.set_KOD(255);
    EXPECT_EQ(s.KOD(), 255);
    FbdRecord f;
    f.set_PRZ(1);
    // PRZ is the last byte of the 264-byte record.
    EXPECT_EQ(f.data()[263], 1);
    SbyRecord a;
    // A value above the int32 range shows that ULONG keeps the full unsigned range.
    a.set_KOD(4000000000u);
    EXPECT_EQ(a.KOD(), 4000000000u);
}

TEST(Records, DatesAreStoredPacked) {
    JopRecord r;
    const std::int32_t day = *day_number(2000, 2, 29);
    r.set_DATE1(day);
    EXPECT_EQ(bytes_at(r.data(), 4, 4), std::string("\x1D\x02\xD0\x07", 4));
    EXPECT_EQ(r.DATE1(), day);
    r.set_DATE1(3);  // not a valid day: stored as no date
    EXPECT_EQ(bytes_at(r.data(), 4, 4), std::string(4, '\0'));
    EXPECT_EQ(r.DATE1(), 0);
    // A stored month 13 of 1999 reads as January 2000.
    std::memcpy(r.data() + 4, "\x01\x0D\xCF\x07", 4);
    EXPECT_EQ(r.DATE1(), *day_number(2000, 1, 1));
}

TEST(Records, TextIsFixedWidthWindows1251) {
    SbyRecord r;
    // Converted to Windows-1251 the word is 5 bytes, so the padding starts at offset 5.
    const std::string name = platform::utf8_to_ansi("Касса");
    r.set_NAME(name);
    EXPECT_EQ(r.NAME().size(), 255u);
    EXPECT_EQ(r.NAME().substr(0, 5), name);
    EXPECT_EQ(r.NAME().substr(5), std::string(250, ' '));
    r.set_PRI("\xC0");  // А
    EXPECT_EQ(r.PRI(), "\xC0");
    r.set_VAL("RURX");  // cut to the width
    EXPECT_EQ(r.VAL(), "RUR");
    EXPECT_EQ(r.R_LONG1(), 0);
    r.set_NOM("123");
    EXPECT_EQ(r.NOM(), "123      ");
    // VAL still holds "RUR" after NOM was written, so writing one field leaves its neighbours
    // alone.
    EXPECT_EQ(bytes_at(r.data(), 269, 3), "RUR");  // neighbours untouched
    EXPECT_EQ(r.KOD(), 0u);
}

TEST(Records, GenericAccessByFieldDef) {
    JopRecord r;
    const FieldDef& summa = field(FileId::JOP, fld::JOP::SUMMA);
    const FieldDef& deb = field(FileId::JOP, fld::JOP::DEB);
    const FieldDef& date = field(FileId::JOP, fld::JOP::DATE1);
    const FieldDef& k_gtv = field(FileId::JOP, fld::JOP::K_GTV);
    write_number(summa, r.data(), 12.5);
    EXPECT_EQ(r.SUMMA(), 12.5);
    EXPECT_EQ(read_number(summa, r.data()), 12.5);
    write_number(deb, r.data(), 4010.0);  // a number into a text field: its decimal text
    EXPECT_EQ(r.DEB(), "4010     ");
    EXPECT_EQ(read_number(deb, r.data()), 4010.0);
    // Leading and trailing spaces are trimmed before parsing.
    write_text(deb, r.data(), "  77");
    EXPECT_EQ(read_number(deb, r.data()), 77.0);
    // Text that does not parse reads back as 0.
    write_text(deb, r.data(), "abc");
    EXPECT_EQ(read_number(deb, r.data()), 0.0);
    write_number(date, r.data(), 4);
    EXPECT_EQ(r.DATE1(), 4);
    // Text written to a SHORT field is parsed and stored as an integer.
    write_text(k_gtv, r.data(), "12");
    EXPECT_EQ(r.K_GTV(), 12);
    write_number(k_gtv, r.data(), 40000);  // beyond SHORT: clamped, never wrapped
    EXPECT_EQ(r.K_GTV(), 32767);
    // read_text returns the whole 9-byte width, padding included.
    EXPECT_EQ(read_text(deb, r.data()).size(), 9u);
}

}  // namespace
}  // namespace fb::dict
