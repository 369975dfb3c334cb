/*
 * Reads and writes single fields of a raw record buffer by FieldDef offset and type. Integers go
 * through the little-endian byte loops load_le and store_le. REAL moves its 8 bytes with bit_cast,
 * and DATE goes through unpack_date and pack_date. A STRING field reads as a parsed decimal and
 * takes a number as its shortest text. Text given to a numeric field is parsed and written as a
 * number, 0 when it does not parse. Doubles are clamped to the field's type before they are
 * stored.
 */
#include "dictionary/record_buffer.h"

#include "dictionary/day_number.h"
#include "dictionary/real_math.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace fb::dict {
namespace detail {

// Walks from the last byte down, so p[0] ends up lowest: bytes 04 03 02 01 load as 0x01020304. n
// must be at most 8.
std::uint64_t load_le(const char* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = n; i-- > 0;)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// Writes the low byte first; bits beyond n bytes are dropped.
void store_le(char* p, std::size_t n, std::uint64_t v) {
    for (std::size_t i = 0; i < n; ++i, v >>= 8)
        p[i] = static_cast<char>(v & 0xFF);
}

}  // namespace detail

namespace {

// NaN becomes 0, values at or past a limit saturate (40000 to int16 gives 32767), and others
// truncate toward zero.
template <class T>
T clamp_to(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// Shortest plain decimal text of a number ("12", "-0.5").
std::string number_text(double v) {
    // Prints 15 places and strips trailing zeros: 4010 gives "4010" and -0.5 gives "-0.5".
    std::string s = decimal_text(v, kMaxDecimals);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

// Strips leading spaces here and trailing ones through trim_right.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return trim_right(s);
}

}  // namespace

double read_number(const FieldDef& f, const char* record) {
    const char* p = record + f.offset;
    switch (f.type) {
        case FieldType::BYTE:
            return static_cast<std::uint8_t>(detail::load_le(p, 1));
        case FieldType::SHORT:
            // Casting to the signed type before widening keeps negative values negative.
            return static_cast<std::int16_t>(detail::load_le(p, 2));
        case FieldType::LONG:
            return static_cast<std::int32_t>(detail::load_le(p, 4));
        case FieldType::ULONG:
            return static_cast<std::uint32_t>(detail::load_le(p, 4));
        case FieldType::REAL:
            return std::bit_cast<double>(detail::load_le(p, 8));
        case FieldType::DATE:
            return unpack_date(static_cast<std::int32_t>(detail::load_le(p, 4)));
        case FieldType::STRING: {
            // Text that does not parse after trimming reads as 0.
            const auto v = parse_decimal(trim(read_text(f, record)), kMaxDecimals);
            return v ? *v : 0.0;
        }
    }
    // Reached only for a type value outside the listed cases.
    return 0;
}

void write_number(const FieldDef& f, char* record, double v) {
    char* p = record + f.offset;
    switch (f.type) {
        case FieldType::BYTE:
            return detail::store_le(p, 1, clamp_to<std::uint8_t>(v));
        case FieldType::SHORT:
            // Clamps within the signed range, then takes the unsigned bit pattern so negatives
            // store as two's complement.
            return detail::store_le(p, 2, static_cast<std::uint16_t>(clamp_to<std::int16_t>(v)));
        case FieldType::LONG:
            return detail::store_le(p, 4, static_cast<std::uint32_t>(clamp_to<std::int32_t>(v)));
        case FieldType::ULONG:
            return detail::store_le(p, 4, clamp_to<std::uint32_t>(v));
        case FieldType::REAL:
            return detail::store_le(p, 8, std::bit_cast<std::uint64_t>(v));
        case FieldType::DATE:
            return detail::store_le(
                p, 4, static_cast<std::uint32_t>(pack_date(clamp_to<std::int32_t>(v))));
        case FieldType::STRING:
            // A NaN or infinity writes empty text, which write_text pads to spaces.
            return write_text(f, record, std::isfinite(v) ? number_text(v) : std::string());
    }
}

std::string_view read_text(const FieldDef& f, const char* record) {
    return {record + f.offset, f.width};
}

void write_text(const FieldDef& f, char* record, std::string_view text) {
    if (f.type != FieldType::STRING) {
        const auto v = parse_decimal(trim(text), kMaxDecimals);
        return write_number(f, record, v ? *v : 0.0);
    }
    // Text longer than the field is cut, and shorter text is padded with spaces, so neighbouring
    // fields stay untouched.
    const std::size_t n = std::min<std::size_t>(text.size(), f.width);
    std::memcpy(record + f.offset, text.data(), n);
    std::memset(record + f.offset + n, ' ', f.width - n);
}

void clear_record(FileId file, char* record) {
    // Each field's padding() byte fills its whole width.
    for (const auto& f : fields_of(file))
        std::memset(record + f.offset, f.padding(), f.width);
}

}  // namespace fb::dict
