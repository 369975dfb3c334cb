/*
 * Converts a table layout to and from its stored definition stream. validate_layout checks a
 * declaration. definition_stream writes the stream as little-endian words, single bytes and
 * zero-terminated texts, and definition_blocks cuts it into fixed-size blocks. check_definition
 * and load_definition read it back through a block reader the caller supplies. The writer and both
 * readers must keep the same order: version, record length and counts, then each field, memo and
 * key in turn. A change to one of them must be made to all three.
 */
#include "tps/definition.h"

#include <cstdio>

#include "tps/field_types.h"
#include "tps/record_kinds.h"

namespace fb::tps {

namespace de = definition_error;

// Formats kind, number and attribute, then "D" and error + 1 padded to five digits; for example
// FIELD, 3, SIZE and error 4 give "FIELD : 3 : SIZE : D00005". snprintf cuts the result at 159
// characters.
std::string DefinitionError::text() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s : %d : %s : %s%05d", kind.c_str(), number, attribute.c_str(),
                  "D", error + 1);
    return buf;
}

// Every definition error leaves with code InvalidRecordDeclaration, extended code 0 and the
// formatted text.
Status DefinitionError::status() const {
    return {Error::InvalidRecordDeclaration, 0, text()};
}

namespace {

const char* const kFile = "FILE";
const char* const kField = "FIELD";
const char* const kMemo = "MEMO/BLOB";
const char* const kKey = "KEY";
const char* const kComponent = "COMPONENT";

Status definition_error_status(const char* kind, std::size_t number, const char* attribute,
                               int error, std::string_view message = {}) {
    return DefinitionError{kind, static_cast<int>(number), attribute, error, std::string(message)}
        .status();
}

// A label that is not empty is enough; an external name that is present but empty counts as no
// name.
bool has_name(const std::optional<std::string>& external, const std::string& label) {
    return !label.empty() || (external && !external->empty());
}

// A declared element count of 0 means one element, so the divisions and comparisons below never
// see zero.
std::uint16_t element_count(const FieldDecl& f) {
    return f.elements == 0 ? 1 : f.elements;
}

// Fields follow each other without gaps; a field that lies over others
// begins where an earlier field begins; a group's members fill the group.
Status check_placement(const TableLayout& layout) {
    // end is the offset just past the group, cursor is where its next member must start, and over
    // says whether the group itself lies over other fields.
    struct OpenGroup {
        std::size_t end;
        std::size_t cursor;
        bool over;
    };
    std::vector<OpenGroup> groups;
    // The start offset of each field checked so far; an overlaying field must begin at one of
    // them.
    std::vector<std::size_t> starts;
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldDecl& f = layout.fields[i];
        const std::size_t n = element_count(f);
        // The size must divide evenly among the elements: size 10 with 3 elements fails.
        if (f.size % n != 0) return Status::error(Error::InvalidFieldType);
        // A fixed-size type must take exactly its element size times the count, unless it
        // overlays; a 4-byte type with 3 elements needs 12 bytes.
        if (auto fixed = fixed_type_size(f.type); fixed && !f.over && f.size != n * *fixed) {
            return Status::error(Error::InvalidFieldType);
        }
        if (std::size_t{f.offset} + f.size > layout.record_length) {
            return Status::error(Error::InvalidFieldType);
        }
        // Inside an overlaying group, members are placed one after another like those of any
        // group; only a top-level or plain-group field marked over is an overlay.
        const bool overlay = f.over && (groups.empty() || !groups.back().over);
        if (overlay) {
            bool found = false;
            // An overlay only has to start at an existing start, and it never advances a cursor.
            for (std::size_t s : starts)
                found = found || s == f.offset;
            if (!found) return Status::error(Error::InvalidFieldType);
        } else {
            // A sequential field must start at the innermost open group's cursor, or at the record
            // cursor when no group is open. Fields of 4 and 10 bytes at 0 and 4 put the next one
            // at 14.
            std::size_t& at = groups.empty() ? cursor : groups.back().cursor;
            if (f.offset != at) return Status::error(Error::InvalidFieldType);
            at += f.size;
            // Only the top-level cursor is held to kMaxFieldBytes; members are bounded by their
            // group's size instead.
            if (groups.empty() && cursor > kMaxFieldBytes) {
                return definition_error_status(kField, i + 1, "SIZE", de::kFieldSize);
            }
        }
        starts.push_back(f.offset);
        // The group's size has already moved the outer cursor, and its own cursor starts at its
        // offset, so its first member must start where it does. A group of size 0 opens nothing.
        if (f.type == FieldType::Group && f.size > 0) {
            groups.push_back({std::size_t{f.offset} + f.size, f.offset, f.over});
        }
        // Close every group whose members now fill it.
        while (!groups.empty() && groups.back().cursor >= groups.back().end) {
            if (groups.back().cursor > groups.back().end) {
                return Status::error(Error::InvalidFieldType);
            }
            groups.pop_back();
        }
    }
    // A group still open after the last field has members that do not fill it.
    if (!groups.empty()) return Status::error(Error::InvalidFieldType);
    return Status::success();
}

}  // namespace

// The name checks run only when the table may be created; the other checks always run, and the
// first failure is returned.
Status validate_layout(const TableLayout& layout, bool may_create) {
    if (may_create) {
        for (std::size_t i = 0; i < layout.fields.size(); ++i) {
            const FieldDecl& f = layout.fields[i];
            if (!has_name(f.external_name, f.label)) {
                return definition_error_status(kField, i + 1, "NAME", de::kNoName);
            }
        }
        for (std::size_t i = 0; i < layout.memos.size(); ++i) {
            const MemoDecl& m = layout.memos[i];
            if (!has_name(m.external_name, m.label)) {
                return definition_error_status(kMemo, i + 1, "NAME", de::kNoName);
            }
        }
        for (std::size_t i = 0; i < layout.keys.size(); ++i) {
            const KeyDecl& k = layout.keys[i];
            if (!has_name(k.external_name, k.label)) {
                return definition_error_status(kKey, i + 1, "NAME", de::kNoName);
            }
        }
    }
    // Counts are stored as 16-bit words, so more than 65535 fields cannot be written.
    if (layout.fields.size() > 0xFFFF) {
        return definition_error_status(kFile, 0, "FIELDS", de::kFieldCount);
    }
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldDecl& f = layout.fields[i];
        const auto code = static_cast<std::uint8_t>(f.type);
        // Overlaying fields skip the type check.
        if (!f.over && !is_supported_type(code)) {
            return definition_error_status(kField, i + 1, "TYPE", de::kFieldType);
        }
        const std::size_t element = f.size / element_count(f);
        // A String element may be up to kMaxFieldBytes long; a CString element must be at least 1
        // byte and may be one byte longer.
        if ((f.type == FieldType::String && element > kMaxFieldBytes) ||
            (f.type == FieldType::CString && (element < 1 || element > kMaxFieldBytes + 1))) {
            return definition_error_status(kField, i + 1, "SIZE", de::kStringSize);
        }
        if (f.size > kMaxFieldBytes) {
            return definition_error_status(kField, i + 1, "DIM", de::kFieldSize);
        }
    }
    FB_TRY(check_placement(layout));

    if (layout.memos.size() > kMaxMemos) {
        // The number reported is kMaxMemos + 1, the first memo past the limit.
        return definition_error_status(kMemo, kMaxMemos + 1, "MEMOS", de::kTooManyMemos);
    }
    for (std::size_t i = 0; i < layout.memos.size(); ++i) {
        const MemoDecl& m = layout.memos[i];
        if (!m.is_blob() && m.size > kMaxMemoSize) {
            return definition_error_status(kMemo, i + 1, "SIZE", de::kMemoSize);
        }
    }
    if (layout.keys.size() > kMaxKeys) {
        return definition_error_status(kKey, kMaxKeys + 1, "KEYS", de::kTooManyKeys);
    }
    for (std::size_t i = 0; i < layout.keys.size(); ++i) {
        const KeyDecl& k = layout.keys[i];
        if (k.components.size() > 0xFFFF) return Status::error(Error::InvalidFieldType);
        std::size_t total = 0;
        for (const KeyComponent& c : k.components) {
            // A component must name a declared field that is not an array. The key size is the sum
            // of its fields' sizes: two 4-byte fields and a 20-byte one give 28.
            if (c.field >= layout.fields.size()) return Status::error(Error::InvalidFieldType);
            const FieldDecl& f = layout.fields[c.field];
            if (element_count(f) > 1) return Status::error(Error::InvalidFieldType);
            total += f.size;
        }
        if (total > kMaxKeyBytes) {
            return definition_error_status(kKey, i + 1, "SIZE", de::kKeySize, kKeyTooLongMessage);
        }
    }
    return Status::success();
}

namespace {

class StreamWriter {
  public:
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) { put_le16(out_, v); }
    // Texts are zero-terminated. An absent text is written as 0 then 1, an empty text as 0 then 0,
    // so a reader can tell the two apart by the second byte.
    void text(const std::optional<std::string>& s) {
        if (!s) {
            u8(0);
            u8(1);
        } else if (s->empty()) {
            u8(0);
            u8(0);
        } else {
            // A zero byte inside a name would end it early on reading.
            out_ += s->substr(0, s->find('\0'));
            u8(0);
        }
    }
    std::string& out() { return out_; }

  private:
    std::string out_;
};

}  // namespace

// The counts are checked first because each is written as a 16-bit word. The first word is 2 when
// any memo is a blob and 1 otherwise. The layout is not validated here.
Status definition_stream(const TableLayout& layout, std::string& stream) {
    if (layout.fields.size() > 0xFFFF) {
        return definition_error_status(kFile, 0, "FIELDS", de::kFieldCount);
    }
    if (layout.memos.size() > kMaxMemos) {
        return definition_error_status(kMemo, kMaxMemos + 1, "MEMOS", de::kTooManyMemos);
    }
    if (layout.keys.size() > kMaxKeys) {
        return definition_error_status(kKey, kMaxKeys + 1, "KEYS", de::kTooManyKeys);
    }
    StreamWriter w;
    bool blob = false;
    for (const MemoDecl& m : layout.memos)
        blob = blob || m.is_blob();
    w.u16(blob ? 2 : 1);
    w.u16(layout.record_length);
    w.u16(static_cast<std::uint16_t>(layout.fields.size()));
    w.u16(static_cast<std::uint16_t>(layout.memos.size()));
    w.u16(static_cast<std::uint16_t>(layout.keys.size()));
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldDecl& f = layout.fields[i];
        w.u8(static_cast<std::uint8_t>(f.type));
        w.u16(f.offset);
        w.text(f.stored_name());
        w.u16(element_count(f));
        w.u16(f.size);
        w.u16(f.over ? 1 : 0);
        // The field's index is stored as its position.
        w.u16(static_cast<std::uint16_t>(i));
        // Decimal fields add two bytes, and string types add the element length and the picture;
        // readers choose what to skip by the field type.
        if (f.type == FieldType::Decimal) {
            w.u8(f.decimal_places);
            w.u8(f.decimal_element_size);
        } else if (is_string_type(f.type)) {
            w.u16(static_cast<std::uint16_t>(f.size / element_count(f)));
            w.text(f.picture);
        }
    }
    for (const MemoDecl& m : layout.memos) {
        w.text(m.external_name);
        w.text(m.label);
        w.u16(m.size);
        w.u16(m.flags);
    }
    for (const KeyDecl& k : layout.keys) {
        w.text(k.external_name);
        w.text(k.label);
        w.u8(k.attributes);
        if (k.components.size() > 0xFFFF) return Status::error(Error::InvalidFieldType);
        w.u16(static_cast<std::uint16_t>(k.components.size()));
        for (const KeyComponent& c : k.components) {
            w.u16(c.field);
            w.u16(c.descending ? 1 : 0);
        }
    }
    // Block numbers are 16-bit words, so a stream longer than 65536 blocks is refused, reported as
    // a field count error.
    if (w.out().size() > kDefinitionBlockSize * 0x10000) {
        return definition_error_status(kFile, 0, "FIELDS", de::kFieldCount);
    }
    stream = std::move(w.out());
    return Status::success();
}

// Each block is kDefinitionBlockSize bytes except possibly the last; an empty stream gives no
// blocks.
std::vector<std::string> definition_blocks(std::string_view stream) {
    std::vector<std::string> blocks;
    for (std::size_t at = 0; at < stream.size(); at += kDefinitionBlockSize) {
        blocks.emplace_back(stream.substr(at, kDefinitionBlockSize));
    }
    return blocks;
}

namespace {

// Reads the stored stream block by block; bytes of missing blocks, and bytes
// past the end of a short block, read as zero. A failure of the block reader
// is kept and every later read yields zero.
class StreamReader {
  public:
    explicit StreamReader(const DefinitionBlockReader& blocks) : blocks_(blocks) {}

    const Status& status() const { return status_; }

    std::uint8_t u8() {
        // The position splits into a block number and an offset within it. Consecutive reads reuse
        // the cached block, and block numbers past 0xFFFF give zero without a read.
        const std::size_t block_number = pos_ / kDefinitionBlockSize;
        const std::size_t at = pos_ % kDefinitionBlockSize;
        ++pos_;
        if (!status_.ok() || block_number > 0xFFFF) return 0;
        if (block_number != current_number_) {
            std::optional<std::string> data;
            Status s = blocks_(static_cast<std::uint16_t>(block_number), data);
            if (!s.ok()) {
                status_ = s;
                return 0;
            }
            // A missing block is cached as empty, so its bytes read zero and it is not asked for
            // again.
            current_ = data ? std::move(*data) : std::string();
            current_number_ = block_number;
        }
        return at < current_.size() ? static_cast<std::uint8_t>(current_[at]) : 0;
    }

    std::uint16_t u16() {
        const std::uint16_t lo = u8();
        // Low byte first, matching put_le16 in the writer.
        return static_cast<std::uint16_t>(lo | u8() << 8);
    }

    std::optional<std::string> text() {
        std::uint8_t c = u8();
        if (c == 0) {
            // The second byte is consumed in both cases, exactly as the writer wrote two bytes.
            if (u8() == 1) return std::nullopt;
            return std::string();
        }
        std::string s;
        // A stream has at most 65536 blocks; past them every byte reads 0.
        while (c != 0) {
            s.push_back(static_cast<char>(c));
            c = u8();
        }
        return s;
    }

  private:
    const DefinitionBlockReader& blocks_;
    Status status_;
    std::size_t pos_ = 0;
    // No real block has this number, so the first read always loads a block.
    std::size_t current_number_ = static_cast<std::size_t>(-1);
    std::string current_;
};

// A difference found: a failed block read is reported before it, since the
// values read after one are zeros.
Status difference(const StreamReader& r, const char* kind, std::size_t number,
                  const char* attribute, int error, std::string_view message = {}) {
    if (!r.status().ok()) return r.status();
    return definition_error_status(kind, number, attribute, error, message);
}

}  // namespace

// Reads in the writer's order and compares with the declaration. Record length, offsets, names,
// positions, element lengths and pictures are read only to keep the position right. The decimal
// bytes are compared only when decimal_check is set.
Status check_definition(const DefinitionBlockReader& blocks, const TableLayout& declared,
                        bool decimal_check) {
    StreamReader r(blocks);
    if (r.u16() > 2) {
        return difference(r, kFile, 0, "VERSION", de::kVersion, kNewerFormatMessage);
    }
    r.u16();  // record length: not compared
    if (r.u16() != declared.fields.size()) {
        return difference(r, kFile, 0, "FIELDS", de::kFieldCount);
    }
    if (r.u16() != declared.memos.size()) {
        return difference(r, kFile, 0, "MEMOS", de::kMemoCount);
    }
    if (r.u16() != declared.keys.size()) return difference(r, kFile, 0, "KEYS", de::kKeyCount);

    for (std::size_t i = 0; i < declared.fields.size(); ++i) {
        const FieldDecl& f = declared.fields[i];
        const std::size_t n = i + 1;
        // Once the types match, the declared type decides which extra bytes follow, just as the
        // stored type did when they were written.
        if (r.u8() != static_cast<std::uint8_t>(f.type)) {
            return difference(r, kField, n, "TYPE", de::kType);
        }
        r.u16();   // offset
        r.text();  // name
        if (r.u16() != element_count(f)) return difference(r, kField, n, "DIM", de::kDim);
        if (r.u16() != f.size) return difference(r, kField, n, "SIZE", de::kSize);
        if (r.u16() != (f.over ? 1 : 0)) return difference(r, kField, n, "OVER", de::kOver);
        r.u16();  // position
        if (f.type == FieldType::Decimal) {
            const std::uint8_t first = r.u8();
            const std::uint8_t second = r.u8();
            if (decimal_check) {
                if (first != f.decimal_places) {
                    return difference(r, kField, n, "SIZE", de::kDecimalFirst);
                }
                if (second != f.decimal_element_size) {
                    return difference(r, kField, n, "PLACES", de::kDecimalSecond);
                }
            }
        } else if (is_string_type(f.type)) {
            r.u16();   // element length
            r.text();  // picture
        }
    }
    for (std::size_t i = 0; i < declared.memos.size(); ++i) {
        const MemoDecl& m = declared.memos[i];
        r.text();  // external name
        r.text();  // label
        const std::uint16_t size = r.u16();
        const std::uint16_t flags = r.u16();
        // The stored size of a blob is not compared, but the binary flag is compared for every
        // memo.
        if (!m.is_blob() && size != m.size) {
            return difference(r, kMemo, i + 1, "SIZE", de::kMemoStoredSize);
        }
        if ((flags & memo_flags::kBinary) != (m.flags & memo_flags::kBinary)) {
            return difference(r, kMemo, i + 1, "BINARY", de::kBinary);
        }
    }
    for (std::size_t i = 0; i < declared.keys.size(); ++i) {
        const KeyDecl& k = declared.keys[i];
        r.text();  // external name
        r.text();  // label
        // The primary bit may differ; every other attribute bit must match.
        const std::uint8_t ignored = key_attr::kPrimary;
        if ((r.u8() & ~ignored) != (k.attributes & ~ignored)) {
            return difference(r, kKey, i + 1, "ATTRIBUTE", de::kAttribute);
        }
        if (r.u16() != k.components.size()) {
            return difference(r, kKey, i + 1, "FIELDS", de::kComponents);
        }
        for (std::size_t c = 0; c < k.components.size(); ++c) {
            if (r.u16() != k.components[c].field) {
                return difference(r, kComponent, c + 1, "FIELD", de::kComponentField);
            }
            if (r.u16() != (k.components[c].descending ? 1 : 0)) {
                return difference(r, kComponent, c + 1, "ASCENDING", de::kDirection);
            }
        }
    }
    // A block read failure can be hidden by zero bytes that happen to match, so the final status
    // is still returned.
    return r.status();
}

// The table is built into a local layout and moved into the caller's only on success, so any
// failure leaves the caller's layout as it was.
Status load_definition(const DefinitionBlockReader& blocks, TableLayout& layout) {
    StreamReader r(blocks);
    TableLayout out;
    if (r.u16() > 2) {
        return difference(r, kFile, 0, "VERSION", de::kVersion, kNewerFormatMessage);
    }
    out.record_length = r.u16();
    const std::uint16_t fields = r.u16();
    const std::uint16_t memos = r.u16();
    const std::uint16_t keys = r.u16();
    FB_TRY(r.status());
    // The memo and key counts are held to their limits. The field count is limited only by being a
    // 16-bit word.
    if (memos > kMaxMemos) return difference(r, kFile, 0, "MEMOS", de::kMemoCount);
    if (keys > kMaxKeys) return difference(r, kFile, 0, "KEYS", de::kKeyCount);

    out.fields.reserve(fields);
    for (std::size_t i = 0; i < fields; ++i) {
        FieldDecl f;
        f.type = static_cast<FieldType>(r.u8());
        f.offset = r.u16();
        // The one stored name, absent or not, becomes the label; an absent text loads as empty.
        f.label = r.text().value_or("");
        f.elements = r.u16();
        f.size = r.u16();
        f.over = r.u16() != 0;
        r.u16();  // position
        if (f.type == FieldType::Decimal) {
            f.decimal_places = r.u8();
            f.decimal_element_size = r.u8();
        } else if (is_string_type(f.type)) {
            r.u16();
            f.picture = r.text().value_or("");
        }
        FB_TRY(r.status());
        // A zero element count, a field past the record length and an unsupported non-overlay type
        // are all reported as a SIZE difference.
        if (f.elements == 0 || std::size_t{f.offset} + f.size > out.record_length ||
            (!f.over && !is_supported_type(static_cast<std::uint8_t>(f.type)))) {
            return difference(r, kField, i + 1, "SIZE", de::kSize);
        }
        out.fields.push_back(std::move(f));
    }
    for (std::size_t i = 0; i < memos; ++i) {
        MemoDecl m;
        m.external_name = r.text();
        m.label = r.text().value_or("");
        m.size = r.u16();
        m.flags = r.u16();
        FB_TRY(r.status());
        out.memos.push_back(std::move(m));
    }
    for (std::size_t i = 0; i < keys; ++i) {
        KeyDecl k;
        k.external_name = r.text();
        k.label = r.text().value_or("");
        k.attributes = r.u8();
        const std::uint16_t count = r.u16();
        for (std::size_t c = 0; c < count; ++c) {
            KeyComponent kc;
            kc.field = r.u16();
            kc.descending = r.u16() != 0;
            FB_TRY(r.status());
            // All fields are loaded before any key, so any loaded field index is valid here.
            if (kc.field >= out.fields.size()) {
                return difference(r, kComponent, c + 1, "FIELD", de::kComponentField);
            }
            k.components.push_back(kc);
        }
        out.keys.push_back(std::move(k));
    }
    // Catches read failures after the last check inside the loops, such as in a key with no
    // components.
    FB_TRY(r.status());
    layout = std::move(out);
    return Status::success();
}

}  // namespace fb::tps
