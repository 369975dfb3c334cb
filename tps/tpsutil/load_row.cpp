/*
 * Builds a record image and its memo contents from one parsed JSON object for a table layout.
 * row_from_json first sets the cleared state: zero bytes, spaces over STRING fields, memos of
 * spaces and empty blobs. It then matches each member to a field or memo by upper-cased label and
 * hands it to put_field or put_memo. put_field splits an array field into elements for
 * put_element, which checks each value by field type and writes little-endian bytes. The first
 * refused value stops the row, with why prefixed by the member name.
 */
#include "tps/tpsutil/load_row.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/codepage.h"
#include "tps/field_types.h"
#include "tps/memo_segments.h"

namespace fb::tps::tpsutil {

namespace {

// Only ASCII letters change, so Windows-1251 bytes above 0x7F compare as they are.
std::string upper_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// UTF-8 text in Windows-1251; false when a character has no form there.
bool to_ansi(const std::string& utf8, std::string& out) {
    // A character that does not survive the trip to Windows-1251 and back makes the strings
    // differ, so the text is refused whatever the conversion put in its place.
    out = platform::utf8_to_ansi(utf8);
    return platform::ansi_to_utf8(out) == utf8;
}

void put_le(char* p, std::uint64_t v, std::size_t bytes) {
    // Writes the low `bytes` bytes of v, least significant first; a negative value cast to uint64
    // keeps its two's-complement low bytes, so -2 as a Short is stored as FE FF.
    for (std::size_t i = 0; i < bytes; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool integer_of(const JsonValue& v, std::int64_t low, std::int64_t high, std::int64_t& out,
                std::string& why) {
    if (v.kind != JsonValue::Kind::Number) {
        why = "a number expected";
        return false;
    }
    const char* end = v.text.data() + v.text.size();
    // from_chars must consume the whole text, so 1.5 or 1e3 stops at the '.' or 'e' and is refused
    // as not whole; a value beyond int64 gives result_out_of_range and is refused too.
    const auto r = std::from_chars(v.text.data(), end, out);
    if (r.ec != std::errc() || r.ptr != end) {
        why = "a whole number expected, not " + v.text;
        return false;
    }
    if (out < low || out > high) {
        why = v.text + " is out of the field's range " + std::to_string(low) + ".." +
              std::to_string(high);
        return false;
    }
    return true;
}

bool date_of(const JsonValue& v, std::uint32_t& packed, std::string& why) {
    int y = 0, m = 0, d = 0;
    const std::string& t = v.text;
    // The dashes must sit at positions 4 and 7 of exactly ten characters, so 2024-3-15 and
    // 15.03.2024 fail here.
    const bool shaped = v.kind == JsonValue::Kind::String && t.size() == 10 && t[4] == '-' &&
                        t[7] == '-' && t.find_first_not_of("0123456789-") == std::string::npos;
    if (shaped) {
        y = std::stoi(t.substr(0, 4));
        m = std::stoi(t.substr(5, 2));
        d = std::stoi(t.substr(8, 2));
    }
    // Month and day get only a coarse check here; a day the month lacks, such as 2023-02-29, is
    // refused below when its day number does not convert back to the same year, month and day.
    if (!shaped || m < 1 || m > 12 || d < 1 || d > 31) {
        why = "a date as \"YYYY-MM-DD\" expected";
        return false;
    }
    const std::int64_t n = day_number_of(y, m, d);
    // A day number outside kFirstDayNumber..kLastDayNumber is not converted; a default CivilDate
    // stands in for the comparison.
    const CivilDate back = n >= kFirstDayNumber && n <= kLastDayNumber
                               ? civil_of_day_number(static_cast<std::int32_t>(n))
                               : CivilDate{};
    if (back.year != y || back.month != m || back.day != d) {
        why = "no such date: " + t;
        return false;
    }
    packed = pack_date(static_cast<std::int32_t>(n));
    return true;
}

bool put_element(const FieldDecl& f, std::size_t size, const JsonValue& v, char* p,
                 std::string& why) {
    // Null leaves the bytes row_from_json cleared; every other case writes only within size bytes
    // at p.
    if (v.kind == JsonValue::Kind::Null) return true;  // stays cleared
    std::int64_t n = 0;
    switch (f.type) {
        case FieldType::Byte:
            if (!integer_of(v, 0, 255, n, why)) return false;
            put_le(p, static_cast<std::uint64_t>(n), 1);
            return true;
        case FieldType::Short:
            if (!integer_of(v, -32768, 32767, n, why)) return false;
            put_le(p, static_cast<std::uint64_t>(n), 2);
            return true;
        case FieldType::UShort:
            if (!integer_of(v, 0, 65535, n, why)) return false;
            put_le(p, static_cast<std::uint64_t>(n), 2);
            return true;
        case FieldType::Long:
            if (!integer_of(v, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max(), n, why))
                return false;
            put_le(p, static_cast<std::uint64_t>(n), 4);
            return true;
        case FieldType::ULong:
        case FieldType::Time:
            // Time takes the same four unsigned bytes as ULong; both bounds fit in int64, so the
            // whole uint32 range is accepted.
            if (!integer_of(v, 0, std::numeric_limits<std::uint32_t>::max(), n, why)) return false;
            put_le(p, static_cast<std::uint64_t>(n), 4);
            return true;
        case FieldType::SReal:
        case FieldType::Real: {
            if (v.kind != JsonValue::Kind::Number) {
                why = "a number expected";
                return false;
            }
            double d = 0;
            const char* end = v.text.data() + v.text.size();
            // A value beyond double's range, such as 1e400, gives result_out_of_range and is
            // refused, not stored as infinity.
            const auto r = std::from_chars(v.text.data(), end, d);
            if (r.ec != std::errc() || r.ptr != end) {
                why = "a number the field cannot hold: " + v.text;
                return false;
            }
            if (f.type == FieldType::Real) {
                std::uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                put_le(p, bits, 8);
            } else {
                // SReal narrows the parsed double to float and stores its 4 bytes, while Real
                // stores all 8.
                const float s = static_cast<float>(d);
                std::uint32_t bits;
                std::memcpy(&bits, &s, sizeof bits);
                put_le(p, bits, 4);
            }
            return true;
        }
        case FieldType::Decimal: {
            std::string packed;
            if (v.kind != JsonValue::Kind::Number ||
                !decimal_from_text(v.text, f.decimal_places, packed) || packed.size() != size) {
                why = "a number the field cannot hold: " + (v.text.empty() ? "?" : v.text);
                return false;
            }
            std::memcpy(p, packed.data(), size);
            return true;
        }
        case FieldType::Date: {
            std::uint32_t packed = 0;
            if (!date_of(v, packed, why)) return false;
            put_le(p, packed, 4);
            return true;
        }
        case FieldType::String:
        case FieldType::CString:
        case FieldType::PString: {
            std::string text;
            if (v.kind != JsonValue::Kind::String) {
                why = "text expected";
                return false;
            }
            if (!to_ansi(v.text, text)) {
                why = "text with a character that Windows-1251 cannot hold";
                return false;
            }
            std::size_t room = size;
            // CString and PString give one byte to the terminator or length byte, and a PString's
            // length byte caps it at 255; a 10-byte CString therefore holds 9 characters.
            if (f.type != FieldType::String) room = size == 0 ? 0 : size - 1;
            if (f.type == FieldType::PString && room > 255) room = 255;
            if (text.size() > room) {
                why = "text longer than the field (" + std::to_string(text.size()) + " > " +
                      std::to_string(room) + " bytes)";
                return false;
            }
            // Bytes after the text keep their cleared value, so a CString stays zero-terminated
            // and a STRING stays padded with spaces.
            if (f.type == FieldType::PString) {
                p[0] = static_cast<char>(text.size());
                std::memcpy(p + 1, text.data(), text.size());
            } else {
                std::memcpy(p, text.data(), text.size());
            }
            return true;
        }
        // Group falls out of the switch to the refusal below.
        case FieldType::Group:
            break;
    }
    why = "a field of type " + type_name(f.type) + " cannot be loaded";
    return false;
}

bool put_field(const FieldDecl& f, const JsonValue& v, std::string& image, std::string& why) {
    // size is the bytes per element: 40 bytes over 4 elements gives 10, and elements 0 counts as
    // one element of the whole size.
    const std::size_t size = f.elements ? f.size / f.elements : f.size;
    // With 0 or 1 element the value is taken as a single value; an array given here reaches
    // put_element, and every type case there checks the kind and refuses it.
    if (f.elements <= 1) return put_element(f, size, v, image.data() + f.offset, why);
    if (v.kind == JsonValue::Kind::Null) return true;
    if (v.kind != JsonValue::Kind::Array || v.items.size() > f.elements) {
        why = "an array of at most " + std::to_string(f.elements) + " values expected";
        return false;
    }
    // Elements past the array's length stay cleared, so [1] given to a 3-element field sets only
    // the first.
    for (std::size_t e = 0; e < v.items.size(); ++e) {
        if (!put_element(f, size, v.items[e], image.data() + f.offset + e * size, why)) {
            // Elements are numbered from 1 and the inner reason kept, as in "element 2: a number
            // expected".
            why = "element " + std::to_string(e + 1) + ": " + why;
            return false;
        }
    }
    return true;
}

bool put_memo(const MemoDecl& m, const JsonValue& v, std::string& contents, std::string& why) {
    if (v.kind == JsonValue::Kind::Null) return true;
    if (v.kind != JsonValue::Kind::String) {
        why = m.is_blob() || m.is_binary() ? "base64 text expected" : "text expected";
        return false;
    }
    std::string bytes;
    // Blobs and binary memos take bytes as base64, while text memos are converted to Windows-1251.
    if (m.is_blob() || m.is_binary()) {
        if (!base64_decode(v.text, bytes)) {
            why = "malformed base64";
            return false;
        }
    } else if (!to_ansi(v.text, bytes)) {
        why = "text with a character that Windows-1251 cannot hold";
        return false;
    }
    // A blob takes its bytes whole, limited only by check_blob_size; a memo is held to m.size
    // bytes.
    if (m.is_blob()) {
        if (!check_blob_size(bytes.size()).ok()) {
            why = "blob too large";
            return false;
        }
        contents = std::move(bytes);
        return true;
    }
    if (bytes.size() > m.size) {
        why = "memo longer than its " + std::to_string(m.size) + " bytes";
        return false;
    }
    // The memo starts as m.size spaces, so overwriting its head leaves space padding behind: "ab"
    // in a 5-byte memo gives "ab   ".
    contents.replace(0, bytes.size(), bytes);
    return true;
}

}  // namespace

bool row_from_json(const TableLayout& layout, const JsonObject& object, LoadedRow& out,
                   std::string& why) {
    // Zero bytes first, so every field that no member names reads as cleared.
    out.image.assign(layout.record_length, '\0');
    for (const FieldDecl& f : layout.fields) {
        // Fields flagged over stay zero, and the bound test keeps memset inside the image.
        if (f.type == FieldType::String && !f.over && f.offset + f.size <= out.image.size())
            std::memset(out.image.data() + f.offset, ' ', f.size);
    }
    out.contents.clear();
    for (const MemoDecl& m : layout.memos)
        out.contents.emplace_back(m.is_blob() ? std::string() : std::string(m.size, ' '));

    for (const auto& [name, value] : object) {
        // "rec" is skipped whatever its value, so dump output with record numbers loads as it
        // stands.
        if (name == "rec") continue;
        // Names are converted to Windows-1251 and upper-cased before matching, so jop:date1 finds
        // JOP:DATE1.
        const std::string label = upper_ascii(platform::utf8_to_ansi(name));
        bool known = false;
        for (const FieldDecl& f : layout.fields) {
            // Every non-group field with this label is written, not just the first; a match here
            // skips the memo search.
            if (f.type == FieldType::Group || f.over || upper_ascii(f.label) != label) continue;
            known = true;
            // The bound test keeps put_field inside the image when a field's offset and size run
            // past record_length.
            if (f.offset + f.size > out.image.size() || !put_field(f, value, out.image, why)) {
                why = name + ": " + why;
                return false;
            }
        }
        for (std::size_t m = 0; !known && m < layout.memos.size(); ++m) {
            if (upper_ascii(layout.memos[m].label) != label) continue;
            known = true;
            if (!put_memo(layout.memos[m], value, out.contents[m], why)) {
                why = name + ": " + why;
                return false;
            }
        }
        // A member that matches nothing refuses the whole row rather than being passed over.
        if (!known) {
            why = "no field, memo or blob \"" + name + "\" in the layout";
            return false;
        }
    }
    return true;
}

}  // namespace fb::tps::tpsutil
