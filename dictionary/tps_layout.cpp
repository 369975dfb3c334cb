/*
 * Builds the storage engine's TableLayout for one file from the dictionary's field, memo and key
 * definitions, keeping their declared order. Field types map one to one onto engine types and
 * string fields get a picture. Blob memos get the blob and binary flags. Each key's attribute bits
 * are built from its own flags.
 */
#include "dictionary/tps_layout.h"

namespace fb::dict {
namespace {

tps::FieldType engine_type(FieldType t) {
    switch (t) {
        case FieldType::BYTE:
            return tps::FieldType::Byte;
        case FieldType::SHORT:
            return tps::FieldType::Short;
        case FieldType::LONG:
            return tps::FieldType::Long;
        case FieldType::ULONG:
            return tps::FieldType::ULong;
        case FieldType::REAL:
            return tps::FieldType::Real;
        case FieldType::DATE:
            return tps::FieldType::Date;
        case FieldType::STRING:
            break;
    }
    // STRING, and any value outside the listed types, become String.
    return tps::FieldType::String;
}

}  // namespace

tps::TableLayout to_tps_layout(FileId file) {
    tps::TableLayout layout;
    layout.record_length = static_cast<std::uint16_t>(record_size(file));
    layout.oem = is_oem(file);
    for (const FieldDef& f : fields_of(file)) {
        tps::FieldDecl d;
        d.type = engine_type(f.type);
        d.offset = f.offset;
        d.label = std::string(f.label);
        d.size = f.width;
        if (f.type == FieldType::STRING)
            d.picture = f.picture.empty() ? "s" + std::to_string(f.width) : std::string(f.picture);
        layout.fields.push_back(std::move(d));
    }
    for (const MemoDef& m : memos_of(file)) {
        tps::MemoDecl d;
        d.label = std::string(m.label);
        d.size = m.size;
        // Other memo kinds keep the flags a fresh MemoDecl has.
        if (m.kind == MemoKind::BLOB) d.flags = tps::memo_flags::kBlob | tps::memo_flags::kBinary;
        layout.memos.push_back(std::move(d));
    }
    for (const KeyDef& k : keys_of(file)) {
        tps::KeyDecl d;
        d.label = std::string(k.label);
        // Only keys that are not unique get kDuplicates; every unique key, primary or not, lacks
        // it.
        if (!k.unique) d.attributes |= tps::key_attr::kDuplicates;
        if (k.exclude_nulls) d.attributes |= tps::key_attr::kExcludeNulls;
        if (k.ignore_case) d.attributes |= tps::key_attr::kIgnoreCase;
        if (k.primary) d.attributes |= tps::key_attr::kPrimary;
        // Each component is a field position, always ascending.
        for (std::uint16_t pos : k.fields())
            d.components.push_back({pos, false});
        layout.keys.push_back(std::move(d));
    }
    return layout;
}

}  // namespace fb::dict
