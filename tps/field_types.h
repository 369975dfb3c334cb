// The byte encodings of field types in a row's record image.
//
//   BYTE 1 unsigned | SHORT 2 signed LE | USHORT 2 LE | LONG 4 signed LE |
//   ULONG 4 LE | SREAL 4 IEEE single LE | REAL 8 IEEE double LE |
//   TIME 4, a LE number as the program holds it |
//   DATE 4: day (1 byte), month (1 byte), year (u16 LE); all zero = no date |
//   DECIMAL packed, two digits a byte, most significant first, the high half
//     of the first byte the sign (0 positive, non-zero negative) |
//   STRING fixed width, space padded | CSTRING text ended by a zero byte |
//   PSTRING first byte the text length | GROUP the bytes of its members.
//
// Day numbers count days after 28 December 1800 (4 = 1 January 1801,
// 2994626 = 31 December 9999); 0 is no date.
//
// Text conversion of a stored row: STRING, CSTRING and PSTRING fields that do
// not lie over another field are converted between the ANSI and OEM code
// pages (STRING whole, CSTRING up to its zero byte, PSTRING for its stated
// length), element by element for arrays; every other byte is left as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tps/layout.h"

namespace fb::tps {

// Bytes of one element of a fixed-size type; nothing for DECIMAL, the string
// types and GROUP, whose size is declared.
std::optional<std::uint16_t> fixed_type_size(FieldType type);
// Types a table may declare (other codes only for fields that lie over others).
bool is_supported_type(std::uint8_t code);
bool is_string_type(FieldType type);
// "BYTE", "SHORT", ... ; "TYPE<n>" for a code without a name.
std::string type_name(FieldType type);

// Day numbers and DATE fields.
inline constexpr std::int32_t kFirstDayNumber = 4;
inline constexpr std::int32_t kLastDayNumber = 2994626;

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};
// The day number of a proleptic Gregorian date (not range-checked; the day may
// run past the month's end and is then counted on).
std::int64_t day_number_of(int year, int month, int day);
// The date of a valid day number (4 .. 2994626).
CivilDate civil_of_day_number(std::int32_t day_number);

// Packed DATE value as a little-endian 32-bit integer: day | month << 8 |
// year << 16. A day number outside 4 .. 2994626 packs as 0.
std::uint32_t pack_date(std::int32_t day_number);
// The day number a packed DATE reads as (0 for no or an invalid date); the
// value is taken as a signed 32-bit integer.
std::int32_t unpack_date(std::uint32_t packed);

// DECIMAL values as text ("-123.45"), and back. The text form has no
// thousands separators and a '.' before the places; from_text refuses text
// with more digits than the field holds or more places than declared.
std::string decimal_to_text(std::string_view packed, std::uint8_t places);
bool decimal_from_text(std::string_view text, std::uint8_t places, std::string& packed);

// One element of a field, read for display.
struct FieldValue {
    enum class Kind { Null, Integer, Unsigned, Real, Decimal, Text, Date };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    std::uint64_t unsigned_value = 0;
    double real = 0;
    bool single_precision = false;
    std::string text;  // Decimal: "-1.50"; Text: the ANSI bytes; Date: "YYYY-MM-DD"
};

// Element `element` (from 0) of the field in a record image. A field that
// does not fit in the image, or a GROUP, reads as Null. Text of STRING has
// its trailing spaces removed, CSTRING ends at its zero byte, PSTRING takes
// its stated length.
FieldValue read_field(const FieldDecl& field, std::string_view record, std::uint16_t element = 0);

// Text conversion of a whole record image (in place) by the layout's fields.
void record_to_oem(const TableLayout& layout, std::string& record);
// The same over a record image that lies inside a larger buffer.
void record_to_oem(const TableLayout& layout, std::span<char> record);
void record_from_oem(const TableLayout& layout, std::string& record);

// The stored (OEM) form of a changed record image, in place in `image`, for a
// row whose stored record is `stored` and reads as `current` (its
// record_from_oem): each text element whose bytes in the image equal those in
// `current` takes the bytes of `stored`, the others are converted. It gives
// what record_to_oem gives when oem_reuse_exact(layout) holds and all three
// have the layout's record length.
void record_to_oem_reusing(const TableLayout& layout, std::span<char> image,
                           std::string_view current, std::string_view stored);
// Whether the conversion to OEM and back gives every byte back and the
// layout's text elements do not overlap.
bool oem_reuse_exact(const TableLayout& layout);

}  // namespace fb::tps
