// Key entry encoding; see key_encoder.h for the byte format.
#include "tps/key_encoder.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"
#include "tps/record_kinds.h"

namespace fb::tps {
namespace {

// Collation tables are indexed by byte value, so each char goes through uint8_t first. A signed
// char such as 0xDF would otherwise give a negative index.
std::uint8_t byte(char c) {
    return static_cast<std::uint8_t>(c);
}

// The field's bytes, `size` long; bytes beyond the record image read as zero.
void copy_field(std::string_view field_bytes, std::size_t size, char* out) {
    // field_of cuts the view at the end of the record image, so a field cut short copies only the
    // bytes that exist. For example, size 4 with 2 bytes present copies 2 and zeroes 2.
    std::size_t n = std::min(size, field_bytes.size());
    std::memcpy(out, field_bytes.data(), n);
    std::memset(out + n, 0, size - n);
}

// Number fields are stored least significant byte first. Reversing puts the most significant byte
// first, so unsigned byte comparison follows the value: ULONG bytes 98 BA DC FE become FE DC BA
// 98.
void reverse_into(std::string_view field_bytes, std::size_t size, char* out) {
    copy_field(field_bytes, size, out);
    std::reverse(out, out + size);
}

// Complementing every byte reverses unsigned byte order. This serves both to sort negative REAL,
// SREAL and DECIMAL values and to make a component descending.
void invert(char* out, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>(~byte(out[i]));
}

// The text steps over out[0, text_len); out[text_len, size) holds zero fill.
void text_steps(char* out, std::size_t size, std::size_t text_len, bool ignore_case,
                const CollationTables& t, bool oem) {
    // Folding reads classes and partners at the bytes as they are before any OEM conversion. A
    // capital whose partner is zero is left as it is.
    if (ignore_case) {
        for (std::size_t i = 0; i < text_len; ++i) {
            std::uint8_t c = byte(out[i]);
            if ((t.classes[c] & char_class::kUpper) && t.case_partners[c] != 0)
                out[i] = static_cast<char>(t.case_partners[c]);
        }
    }
    // Only the text is converted; the zero fill from text_len on stays zero.
    if (oem) platform::ansi_to_oem(out, text_len);

    // From here the bytes are in the chosen code page, so the double list and weights of that code
    // page apply.
    const auto& doubles = oem ? t.oem_doubles : t.ansi_doubles;
    const auto& weights = oem ? t.oem_weights : t.ansi_weights;
    std::size_t doubles_count = CollationTables::double_count(doubles);
    // With an empty double list the text keeps its length and only the weighting below is done.
    if (doubles_count != 0) {
        std::string expanded;
        expanded.reserve(size);
        // Expansion stops once a whole component is built, since anything more would be cut. Four
        // expanding characters in a 6-byte STRING give "ssssss" after three.
        for (std::size_t i = 0; i < text_len && expanded.size() < size; ++i) {
            std::uint8_t c = byte(out[i]);
            bool replaced = false;
            // Entries are tried in list order and the first matching character wins. A character
            // with no entry is copied unchanged.
            for (std::size_t d = 0; d < doubles_count; ++d) {
                DoubleChar entry = CollationTables::double_at(doubles, d);
                if (entry.character != c) continue;
                expanded.push_back(static_cast<char>(entry.first));
                expanded.push_back(static_cast<char>(entry.second));
                replaced = true;
                break;
            }
            if (!replaced) expanded.push_back(static_cast<char>(c));
        }
        // The expansion shifts the rest (text and zero fill) right, cut to the component.
        std::string shifted = expanded + std::string(out + text_len, size - text_len);
        shifted.resize(size);
        // text_len now counts the expanded text that survived the cut, so the weighting skips the
        // shifted fill. For example, CSTRING bytes DF 'a' in 6 bytes become "ssa", text_len 3, and
        // three zero bytes.
        text_len = std::min(size, expanded.size());
        std::memcpy(out, shifted.data(), size);
    }
    // Only text bytes pass through the weights, so CSTRING and PSTRING fill stays zero. STRING and
    // GROUP weight their whole field, trailing spaces included.
    for (std::size_t i = 0; i < text_len; ++i)
        out[i] = static_cast<char>(weights[byte(out[i])]);
}

// Bytes past the end of the view count as zero, so a short image can be all zero but never all
// spaces.
bool all_bytes(std::string_view bytes, std::size_t size, char value) {
    for (std::size_t i = 0; i < size; ++i) {
        char c = i < bytes.size() ? bytes[i] : '\0';
        if (c != value) return false;
    }
    return true;
}

// An offset past the record gives an empty view. Otherwise substr yields at most field.size bytes,
// fewer when the record ends inside the field; encode_component zero-fills the rest.
std::string_view field_of(const FieldDecl& field, std::string_view record) {
    if (field.offset >= record.size()) return {};
    return record.substr(field.offset, field.size);
}

}  // namespace

void encode_component(const FieldDecl& field, std::string_view field_bytes, bool ignore_case,
                      bool descending, const CollationTables& tables, bool oem, char* out) {
    // Every branch writes exactly size bytes to out, which lets callers advance by field.size per
    // component.
    const std::size_t size = field.size;
    switch (field.type) {
        // After reversal, flipping the sign bit puts negatives below positives: LONG -1 FF FF FF
        // FF becomes 7F FF FF FF, and 0 becomes 80 00 00 00. The size check keeps a zero-size
        // field from touching out[0].
        case FieldType::Short:
        case FieldType::Long:
            reverse_into(field_bytes, size, out);
            if (size) out[0] = static_cast<char>(byte(out[0]) ^ 0x80);
            break;
        case FieldType::UShort:
        case FieldType::ULong:
        case FieldType::Date:
        case FieldType::Time:
            reverse_into(field_bytes, size, out);
            break;
        case FieldType::SReal:
        case FieldType::Real:
            reverse_into(field_bytes, size, out);
            if (size == 0) break;
            // After reversal the first byte holds the sign. A negative is complemented so larger
            // magnitudes sort lower; a positive gets the sign bit so it sorts above all negatives.
            // So 0.5 (3F E0 ..) becomes BF E0 .., and -0.5 (BF E0 00 ..) becomes 40 1F FF ...
            if (byte(out[0]) & 0x80)
                invert(out, size);
            else
                out[0] = static_cast<char>(byte(out[0]) | 0x80);
            break;
        case FieldType::Decimal: {
            // DECIMAL bytes are taken in stored order, not reversed.
            copy_field(field_bytes, size, out);
            if (size == 0) break;
            // Any nonzero high nibble in the first byte marks a negative; it is cleared before the
            // top bit is flipped. For example, F1 23 45 becomes 01 23 45, then 81 23 45, then
            // complemented to 7E DC BA; positive 01 23 45 becomes 81 23 45.
            bool negative = (byte(out[0]) & 0xF0) != 0;
            if (negative) out[0] = static_cast<char>(byte(out[0]) & 0x0F);
            out[0] = static_cast<char>(byte(out[0]) ^ 0x80);
            if (negative) invert(out, size);
            break;
        }
        case FieldType::String:
        case FieldType::Group:
            copy_field(field_bytes, size, out);
            text_steps(out, size, size, ignore_case, tables, oem);
            break;
        case FieldType::CString: {
            copy_field(field_bytes, size, out);
            std::size_t len = 0;
            // The text ends at the first zero byte or at the field's end. Bytes after the
            // terminator are cleared, so leftovers such as "xy" cannot affect order.
            while (len < size && out[len] != '\0')
                ++len;
            std::memset(out + len, 0, size - len);
            text_steps(out, size, len, ignore_case, tables, oem);
            break;
        }
        case FieldType::PString: {
            std::memset(out, 0, size);
            // The length byte is capped at size - 1 and at the bytes after it, so the last byte of
            // the component stays zero. A length of FF in a 6-byte field takes 5 bytes.
            std::size_t len = field_bytes.empty() ? 0 : byte(field_bytes[0]);
            len = std::min({len, size == 0 ? 0 : size - 1, field_bytes.size() - 1});
            if (!field_bytes.empty()) std::memcpy(out, field_bytes.data() + 1, len);
            text_steps(out, size, len, ignore_case, tables, oem);
            break;
        }
        default:
            copy_field(field_bytes, size, out);
            break;
    }
    // This runs after the type steps, so an already complemented negative REAL, SREAL or DECIMAL
    // returns to its uncomplemented form.
    if (descending) invert(out, size);
}

// Bytes are judged raw, before encoding. All-zero STRING is not null, REAL -0.0 is not null
// because of its sign byte, and CSTRING and PSTRING look only at the first byte.
bool field_is_null(const FieldDecl& field, std::string_view field_bytes) {
    switch (field.type) {
        case FieldType::String:
        case FieldType::Group:
            return all_bytes(field_bytes, field.size, ' ');
        case FieldType::CString:
        case FieldType::PString:
            return field.size == 0 || field_bytes.empty() || field_bytes[0] == '\0';
        default:
            return all_bytes(field_bytes, field.size, '\0');
    }
}

// The layout is held by pointer, while the collation tables are copied into the encoder.
KeyEncoder::KeyEncoder(const TableLayout& layout, const CollationTables& tables, bool oem)
    : layout_(&layout), tables_(tables), oem_(oem) {}

KeyEncoder::KeyEncoder(const TableLayout& layout, const CollationRecord& collation)
    : KeyEncoder(layout, collation.tables, collation.oem) {}

std::size_t KeyEncoder::components_size(std::uint8_t key) const {
    std::size_t n = 0;
    for (const KeyComponent& c : decl(key).components)
        n += layout_->fields.at(c.field).size;
    return n;
}

std::string KeyEncoder::components(std::uint8_t key, std::string_view record) const {
    const KeyDecl& k = decl(key);
    const bool ignore_case = (k.attributes & key_attr::kIgnoreCase) != 0;
    // The buffer is sized once, and each component writes its field.size bytes at the running
    // offset.
    std::string out(components_size(key), '\0');
    std::size_t at = 0;
    for (const KeyComponent& c : k.components) {
        const FieldDecl& f = layout_->fields.at(c.field);
        // Case folding belongs to the key, while direction belongs to each component.
        encode_component(f, field_of(f, record), ignore_case, c.descending, tables_, oem_,
                         out.data() + at);
        at += f.size;
    }
    return out;
}

bool KeyEncoder::same_fields(std::uint8_t key, std::string_view a, std::string_view b) const {
    for (const KeyComponent& c : decl(key).components) {
        const FieldDecl& f = layout_->fields.at(c.field);
        // Bytes missing from a short image read as zero: compare only full fields.
        if (f.offset + std::size_t{f.size} > a.size() || f.offset + std::size_t{f.size} > b.size())
            return false;
        // Raw bytes are compared. Names differing only in case give false even where a
        // case-ignoring key would encode them alike.
        if (field_of(f, a) != field_of(f, b)) return false;
    }
    return true;
}

bool KeyEncoder::is_null(std::uint8_t key, std::string_view record) const {
    const KeyDecl& k = decl(key);
    // A key without the exclude-nulls attribute, or with no components, never counts a record as
    // null.
    if ((k.attributes & key_attr::kExcludeNulls) == 0 || k.components.empty()) return false;
    for (const KeyComponent& c : k.components) {
        const FieldDecl& f = layout_->fields.at(c.field);
        if (!field_is_null(f, field_of(f, record))) return false;
    }
    return true;
}

std::string key_prefix(std::uint32_t table, std::uint8_t key) {
    std::string out;
    put_be32(out, table);
    out.push_back(static_cast<char>(key));
    return out;
}

std::size_t KeyEncoder::entry(std::uint32_t table, std::uint8_t key, std::string_view record,
                              std::uint32_t rec, std::string& out) const {
    const KeyDecl& k = decl(key);
    const bool unique = k.unique();
    const bool ignore_case = (k.attributes & key_attr::kIgnoreCase) != 0;
    std::size_t size = 0;
    for (const KeyComponent& c : k.components)
        size += layout_->fields.at(c.field).size;
    // With 8 bytes of components, the key part is 13 bytes for a unique key and 17 with
    // duplicates. The buffer is 17 bytes either way, since R always follows the components.
    const std::size_t key_length = 5 + size + (unique ? 0 : 4);
    // Resizing reuses out's storage and drops anything longer it held before.
    out.resize(key_length + (unique ? 4 : 0));
    char* o = out.data();
    auto be32 = [](char* at, std::uint32_t v) {
        at[0] = static_cast<char>(v >> 24);
        at[1] = static_cast<char>(v >> 16);
        at[2] = static_cast<char>(v >> 8);
        at[3] = static_cast<char>(v);
    };
    be32(o, table);
    o[4] = static_cast<char>(key);
    std::size_t at = 5;
    for (const KeyComponent& c : k.components) {
        const FieldDecl& f = layout_->fields.at(c.field);
        encode_component(f, field_of(f, record), ignore_case, c.descending, tables_, oem_, o + at);
        at += f.size;
    }
    // R closes the key part of a key with duplicates, or is the data of a unique one.
    be32(o + at, rec);
    return key_length;
}

std::string KeyEncoder::entry_key(std::uint32_t table, std::uint8_t key, std::string_view record,
                                  std::uint32_t rec) const {
    std::string out;
    // entry writes the whole entry, and the cut to the key part drops the data bytes of a unique
    // key.
    out.resize(entry(table, key, record, rec, out));
    return out;
}

std::string KeyEncoder::entry_data(std::uint8_t key, std::uint32_t rec) const {
    std::string out;
    if (decl(key).unique()) put_be32(out, rec);
    return out;
}

std::string KeyEncoder::search_key(std::uint32_t table, std::uint8_t key, std::string_view record,
                                   bool forward) const {
    // R 0 sorts no later than any entry of the same value, and 0xFFFFFFFF no earlier. For a unique
    // key, R falls in the dropped data, so both directions give one key.
    return entry_key(table, key, record, forward ? 0u : 0xFFFFFFFFu);
}

std::string KeyEncoder::position(std::uint8_t key, std::string_view record,
                                 std::uint32_t rec) const {
    std::string out;
    // The position has no table or key prefix and no trailing R.
    put_be32(out, rec);
    out += components(key, record);
    return out;
}

std::optional<std::uint32_t> KeyEncoder::entry_record(std::uint8_t key, std::string_view entry_key,
                                                      std::string_view entry_data) const {
    if (decl(key).unique()) {
        if (entry_data.size() < 4) return std::nullopt;
        return get_be32(entry_data, 0);
    }
    // A duplicate key's entry needs the 5-byte prefix plus R, and R is read from its last four
    // bytes.
    if (entry_key.size() < 9) return std::nullopt;
    return get_be32(entry_key, entry_key.size() - 4);
}

}  // namespace fb::tps
