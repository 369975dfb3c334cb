/*
 * Finds a field definition by its label, folding ASCII letter case, and builds a TPS file's full
 * name by joining a trimmed database path to the file's suffix.
 */
#include "dictionary/file_layouts.h"

namespace fb::dict {
namespace {

char upper_ascii(char c) {
    // Only the ASCII letters a to z are folded, so "jop:summa_v" matches "JOP:SUMMA_V" while every
    // other byte must match exactly.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_label(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    return true;
}

}  // namespace

const FieldDef* find_field(std::string_view label) {
    for (const auto& f : kFields)
        if (same_label(f.label, label)) return &f;
    return nullptr;
}

std::string tps_file_name(std::string_view database_path, FileId file) {
    while (!database_path.empty() && database_path.back() == ' ')
        database_path.remove_suffix(1);
    std::string name(database_path);
    name += suffix(file);
    return name;
}

}  // namespace fb::dict
