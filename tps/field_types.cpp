/*
 * Interprets the field types of a fixed-length record: the size each fixed type must have, display
 * names, and reading one element of a field from the record bytes into a FieldValue. Dates are
 * stored packed as day, month and year bytes; they pass through a day-number calendar whose day 0
 * is 28 December 1800 and come out as ISO text. Decimals are packed nibbles with a leading sign
 * nibble, turned to and from text. Text elements of STRING, CSTRING and PSTRING fields are
 * converted between OEM and ANSI code pages in place, and a stored image can be reused element by
 * element when the conversion is exact and no elements overlap.
 */
#include "tps/field_types.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "tps/record_kinds.h"

namespace fb::tps {

// Types with no entry (DECIMAL, the string types, GROUP and unknown codes) take their size from
// the declaration; read_field rejects a fixed type whose element size differs from this.
std::optional<std::uint16_t> fixed_type_size(FieldType type) {
    switch (type) {
        case FieldType::Byte:
            return 1;
        case FieldType::Short:
        case FieldType::UShort:
            return 2;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::Long:
        case FieldType::ULong:
        case FieldType::SReal:
            return 4;
        case FieldType::Real:
            return 8;
        default:
            return std::nullopt;
    }
}

bool is_supported_type(std::uint8_t code) {
    return (code >= 1 && code <= 10) || code == 18 || code == 19 || code == 20 || code == 22;
}

bool is_string_type(FieldType type) {
    return type == FieldType::String || type == FieldType::CString || type == FieldType::PString;
}

std::string type_name(FieldType type) {
    switch (type) {
        case FieldType::Byte:
            return "BYTE";
        case FieldType::Short:
            return "SHORT";
        case FieldType::UShort:
            return "USHORT";
        case FieldType::Date:
            return "DATE";
        case FieldType::Time:
            return "TIME";
        case FieldType::Long:
            return "LONG";
        case FieldType::ULong:
            return "ULONG";
        case FieldType::SReal:
            return "SREAL";
        case FieldType::Real:
            return "REAL";
        case FieldType::Decimal:
            return "DECIMAL";
        case FieldType::String:
            return "STRING";
        case FieldType::CString:
            return "CSTRING";
        case FieldType::PString:
            return "PSTRING";
        case FieldType::Group:
            return "GROUP";
    }
    // Reached for codes with no case, so a raw code of 99 prints as "TYPE99".
    return "TYPE" + std::to_string(static_cast<int>(type));
}

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so the leap day is the last day of the year; January and February
    // belong to the previous year.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: for 1 January, m=1 gives (153*10+2)/5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days. Tracing 1970-01-01: y=1969, era=4, yoe=369, doy=306,
    // doe=135080, and 4*146097+135080 = 719468, so the subtraction gives 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of days_from_civil: shifts the origin back to the March-based epoch, splits off whole
// eras, then recovers year, day of year and month from the same formulas.
CivilDate civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // Months 1 and 2 belong to the next calendar year, undoing the March start.
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

const std::int64_t kDayZero = days_from_civil(1800, 12, 28);

}  // namespace

// Adds day-1 to the first of the month, so the day is not checked: day 30 of February 2001 lands
// on 2 March 2001 and day 0 on the last day of the month before. With day 0 at 28 December 1800, 1
// January 1801 is day number 4.
std::int64_t day_number_of(int year, int month, int day) {
    return days_from_civil(year, static_cast<unsigned>(month), 1) - kDayZero + day - 1;
}

CivilDate civil_of_day_number(std::int32_t day_number) {
    return civil_from_days(kDayZero + day_number);
}

// Day numbers outside the supported range pack to 0; 15 March 2000 packs as 15 | 3<<8 | 2000<<16.
std::uint32_t pack_date(std::int32_t day_number) {
    if (day_number < kFirstDayNumber || day_number > kLastDayNumber) return 0;
    const CivilDate c = civil_of_day_number(day_number);
    return static_cast<std::uint32_t>(c.day) | static_cast<std::uint32_t>(c.month) << 8 |
           static_cast<std::uint32_t>(c.year) << 16;
}

std::int32_t unpack_date(std::uint32_t packed) {
    // The cap compares the value as the signed 32-bit integer it is stored as:
    // a value with the top bit set is negative, its year below 1801.
    const auto value = static_cast<std::int32_t>(packed);
    if (value > 655359999) return kLastDayNumber;
    if (value < 0) return 0;
    const int day = static_cast<int>(packed & 0xFF);
    int month = static_cast<int>((packed >> 8) & 0xFF);
    int year = static_cast<int>(packed >> 16);
    if (month == 0) return 0;
    // A month past 12 carries into the year: month 14 of 2000 becomes February 2001.
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    if (year < 1801 || year > 9999) return 0;
    const std::int64_t n = day_number_of(year, month, day);
    // The day byte is not limited, so the result is checked against the range again.
    if (n < kFirstDayNumber || n > kLastDayNumber) return 0;
    return static_cast<std::int32_t>(n);
}

// The first byte holds the sign in its high nibble (any nonzero value is negative) and one digit
// in its low nibble; each further byte holds two digits, so n bytes carry 2n-1 digits. Any nibble
// above 9 gives empty text.
std::string decimal_to_text(std::string_view packed, std::uint8_t places) {
    if (packed.empty()) return {};
    const bool negative = (static_cast<std::uint8_t>(packed[0]) >> 4) != 0;
    std::string digits;
    for (std::size_t i = 0; i < packed.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(packed[i]);
        if (i > 0) {
            if ((b >> 4) > 9) return {};
            digits.push_back(static_cast<char>('0' + (b >> 4)));
        }
        if ((b & 0x0F) > 9) return {};
        digits.push_back(static_cast<char>('0' + (b & 0x0F)));
    }
    // Pads so at least one whole digit stays: digits "5" with 2 places become "005", read as
    // "0.05".
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - places);
    const std::string fraction = digits.substr(digits.size() - places);
    const std::size_t first = whole.find_first_not_of('0');
    whole = first == std::string::npos ? "0" : whole.substr(first);
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    // A zero value never prints a minus sign, whatever the sign nibble says.
    std::string text = (negative && !zero) ? "-" : "";
    text += whole;
    if (places > 0) text += "." + fraction;
    return text;
}

// The size of `packed` on entry fixes the digit capacity, and it is overwritten only on success.
// With places 2 and 3 bytes, "-12.5" gives digits 01250 behind sign nibble 1, bytes 0x10 0x12
// 0x50, which decimal_to_text reads back as "-12.50".
bool decimal_from_text(std::string_view text, std::uint8_t places, std::string& packed) {
    if (packed.empty()) return false;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const std::size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    // Rejects a bare sign or a lone dot; an extra fraction digit beyond `places` is an error, not
    // rounded.
    if (whole.empty() && fraction.empty()) return false;
    if (fraction.size() > places) return false;
    std::string digits;
    for (std::string_view part : {whole, fraction}) {
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            digits.push_back(c);
        }
    }
    digits.append(places - fraction.size(), '0');
    const std::size_t capacity = packed.size() * 2 - 1;
    const std::size_t first = digits.find_first_not_of('0');
    // Leading zeros are dropped before the capacity check, so "007" fits wherever "7" does.
    digits = first == std::string::npos ? "" : digits.substr(first);
    if (digits.size() > capacity) return false;
    digits.insert(0, capacity - digits.size(), '0');
    const bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    // The first nibble is the sign; the digits fill the rest.
    const std::string nibbles = (negative && !zero ? "1" : "0") + digits;
    for (std::size_t i = 0; i < packed.size(); ++i) {
        packed[i] = static_cast<char>((nibbles[2 * i] - '0') << 4 | (nibbles[2 * i + 1] - '0'));
    }
    return true;
}

namespace {

// Fields with 0 elements count as one; any remainder of size over elements is ignored.
std::uint16_t element_size(const FieldDecl& f) {
    const std::uint16_t n = f.elements == 0 ? 1 : f.elements;
    return static_cast<std::uint16_t>(f.size / n);
}

// Length of the text of one string element, by its type.
std::size_t text_length(FieldType type, const char* p, std::size_t size) {
    switch (type) {
        case FieldType::CString: {
            const void* z = std::memchr(p, 0, size);
            return z ? static_cast<std::size_t>(static_cast<const char*>(z) - p) : size;
        }
        case FieldType::PString:
            // The length byte is clamped to the bytes after it: with size 5, a length byte of 200
            // gives 4.
            return size == 0 ? 0 : std::min<std::size_t>(static_cast<std::uint8_t>(p[0]), size - 1);
        default:
            return size;
    }
}

}  // namespace

FieldValue read_field(const FieldDecl& field, std::string_view record, std::uint16_t element) {
    FieldValue v;
    const std::size_t size = element_size(field);
    const std::size_t at = static_cast<std::size_t>(field.offset) + std::size_t{element} * size;
    // An element out of range, a zero size or one past the record's end yields a default
    // FieldValue.
    if (size == 0 || element >= std::max<std::uint16_t>(field.elements, 1) ||
        at + size > record.size()) {
        return v;
    }
    const auto fixed = fixed_type_size(field.type);
    if (fixed && *fixed != size) return v;
    using K = FieldValue::Kind;
    switch (field.type) {
        case FieldType::Byte:
            v.kind = K::Unsigned;
            v.unsigned_value = static_cast<std::uint8_t>(record[at]);
            break;
        case FieldType::Short:
            v.kind = K::Integer;
            v.integer = static_cast<std::int16_t>(get_le16(record, at));
            break;
        case FieldType::UShort:
            v.kind = K::Unsigned;
            v.unsigned_value = get_le16(record, at);
            break;
        case FieldType::Long:
            v.kind = K::Integer;
            v.integer = static_cast<std::int32_t>(get_le32(record, at));
            break;
        case FieldType::ULong:
        case FieldType::Time:
            v.kind = K::Unsigned;
            v.unsigned_value = get_le32(record, at);
            break;
        case FieldType::SReal: {
            const std::uint32_t bits = get_le32(record, at);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            v.kind = K::Real;
            v.real = f;
            v.single_precision = true;
            break;
        }
        case FieldType::Real: {
            const std::uint64_t bits =
                std::uint64_t{get_le32(record, at)} | std::uint64_t{get_le32(record, at + 4)} << 32;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            v.kind = K::Real;
            v.real = d;
            break;
        }
        case FieldType::Date: {
            const std::int32_t n = unpack_date(get_le32(record, at));
            // A date that does not unpack (0) leaves the value at its default kind.
            if (n == 0) break;
            const CivilDate c = civil_of_day_number(n);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
            v.kind = K::Date;
            v.text = buf;
            break;
        }
        case FieldType::Decimal:
            v.text = decimal_to_text(record.substr(at, size), field.decimal_places);
            if (!v.text.empty()) v.kind = K::Decimal;
            break;
        case FieldType::String: {
            std::string_view t = record.substr(at, size);
            // STRING text is space-padded; trailing spaces are dropped, and all spaces gives empty
            // text.
            const std::size_t end = t.find_last_not_of(' ');
            v.kind = K::Text;
            v.text = end == std::string_view::npos ? "" : std::string(t.substr(0, end + 1));
            break;
        }
        case FieldType::CString:
            v.kind = K::Text;
            v.text =
                std::string(record.substr(at, text_length(field.type, record.data() + at, size)));
            break;
        case FieldType::PString:
            v.kind = K::Text;
            v.text = std::string(
                record.substr(at + 1, text_length(field.type, record.data() + at, size)));
            break;
        case FieldType::Group:
            break;
    }
    return v;
}

namespace {

// Calls visit(type, at, size) for every text element that lies within a
// record of record_size bytes, in the order the conversions take them.
template <class Visit>
void for_each_text_element(const TableLayout& layout, std::size_t record_size, Visit visit) {
    // Fields with `over` set and non-text fields are skipped.
    for (const FieldDecl& f : layout.fields) {
        if (f.over || !is_string_type(f.type)) continue;
        const std::size_t size = element_size(f);
        if (size == 0) continue;
        const std::uint16_t n = f.elements == 0 ? 1 : f.elements;
        for (std::uint16_t e = 0; e < n; ++e) {
            const std::size_t at = std::size_t{f.offset} + std::size_t{e} * size;
            // Elements lie at increasing offsets, so the first one past the record ends that
            // field.
            if (at + size > record_size) break;
            visit(f.type, at, size);
        }
    }
}

void convert_element(FieldType type, char* p, std::size_t size, bool to_oem) {
    std::size_t length = text_length(type, p, size);
    // Only the text is converted: the PSTRING length byte and the bytes after a CSTRING's zero
    // keep their values.
    if (type == FieldType::PString) ++p;  // the length byte stays
    if (to_oem) {
        platform::ansi_to_oem(p, length);
    } else {
        platform::oem_to_ansi(p, length);
    }
}

void convert_record(const TableLayout& layout, std::span<char> record, bool to_oem) {
    for_each_text_element(layout, record.size(),
                          [&](FieldType type, std::size_t at, std::size_t size) {
                              convert_element(type, record.data() + at, size, to_oem);
                          });
}

// Every byte converted to OEM and back (and back and forth) is itself.
bool code_pages_round_trip() {
    for (int b = 0; b < 256; ++b) {
        char c = static_cast<char>(b);
        platform::ansi_to_oem(&c, 1);
        platform::oem_to_ansi(&c, 1);
        if (static_cast<std::uint8_t>(c) != b) return false;
        platform::oem_to_ansi(&c, 1);
        platform::ansi_to_oem(&c, 1);
        if (static_cast<std::uint8_t>(c) != b) return false;
    }
    return true;
}

}  // namespace

void record_to_oem(const TableLayout& layout, std::string& record) {
    convert_record(layout, record, true);
}

void record_to_oem(const TableLayout& layout, std::span<char> record) {
    convert_record(layout, record, true);
}

void record_from_oem(const TableLayout& layout, std::string& record) {
    convert_record(layout, record, false);
}

// A text element's conversion reads only its own bytes (the zero byte of
// CSTRING and the length byte of PSTRING convert to themselves), so where the
// conversion loses no byte an element equal to the stored one's reading
// converts to the stored bytes.
void record_to_oem_reusing(const TableLayout& layout, std::span<char> image,
                           std::string_view current, std::string_view stored) {
    for_each_text_element(layout, image.size(),
                          [&](FieldType type, std::size_t at, std::size_t size) {
                              char* p = image.data() + at;
                              if (std::memcmp(p, current.data() + at, size) == 0) {
                                  std::memcpy(p, stored.data() + at, size);
                              } else {
                                  convert_element(type, p, size, true);
                              }
                          });
}

bool oem_reuse_exact(const TableLayout& layout) {
    // The round-trip test runs once per process; its result is shared by all layouts.
    static const bool round_trip = code_pages_round_trip();
    if (!round_trip) return false;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for_each_text_element(
        layout, layout.record_length,
        [&](FieldType, std::size_t at, std::size_t size) { spans.emplace_back(at, at + size); });
    // After sorting by start, an overlap always shows between neighbours, so one pass over
    // adjacent pairs suffices.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second) return false;
    return true;
}

}  // namespace fb::tps
