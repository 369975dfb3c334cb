// Declared layouts shared by the engine's tests and fuzz seeds (header only;
// not part of the engine library).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tps/layout.h"

namespace fb::tps::testing {

inline FieldDecl field(FieldType type, std::uint16_t offset, std::string label,
                       std::uint16_t size) {
    FieldDecl f;
    f.type = type;
    f.offset = offset;
    f.label = std::move(label);
    f.size = size;
    return f;
}

// LONG number (unique key 0), STRING(8) name (key 1 with duplicates): a
// 12-byte record.
inline TableLayout people() {
    TableLayout l;
    l.fields.push_back(field(FieldType::Long, 0, "P:NUM", 4));
    l.fields.push_back(field(FieldType::String, 4, "P:NAME", 8));
    l.record_length = 12;
    KeyDecl k;
    k.label = "P:KEY";
    k.components = {{0, false}};
    l.keys.push_back(k);
    KeyDecl k2;
    k2.label = "P:BYNAME";
    k2.attributes = key_attr::kDuplicates;
    k2.components = {{1, false}};
    l.keys.push_back(k2);
    return l;
}

// people() with one memo of 300 bytes.
inline TableLayout people_with_note() {
    TableLayout l = people();
    MemoDecl m;
    m.label = "P:NOTE";
    m.size = 300;
    l.memos.push_back(m);
    return l;
}

// A record image of people_with_note(): the number, then the name cut or
// padded with spaces to 8 bytes.
inline void fill_person(std::string& r, std::int32_t num, std::string_view name) {
    r.assign(12, ' ');
    std::memcpy(r.data(), &num, 4);
    r.replace(4, std::min<std::size_t>(name.size(), 8), name.substr(0, 8));
}

// A memo as read: its text without the blanks that fill it to its size.
inline std::string trimmed_memo(std::string memo) {
    memo.erase(memo.find_last_not_of(' ') + 1);
    return memo;
}

}  // namespace fb::tps::testing
