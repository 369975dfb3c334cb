// The ten files of the program as data: fields, keys, memos, record sizes and
// file-name suffixes, all taken from file_layouts.def. Field offsets are
// derived from the widths here and nowhere else.
//
// Field numbers count from 1 within a file; key components and fld::* enums
// give the position of a field within its file from 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fb::dict {

enum class FileId : std::uint8_t { SEC, SBY, JOP, GTV, TVR, PRD, STR, FBD, BAL, FNM };
inline constexpr std::size_t kFileCount = 10;
inline constexpr std::array<FileId, kFileCount> kAllFiles = {
    FileId::SEC, FileId::SBY, FileId::JOP, FileId::GTV, FileId::TVR,
    FileId::PRD, FileId::STR, FileId::FBD, FileId::BAL, FileId::FNM};

enum class FieldType : std::uint8_t { BYTE, SHORT, LONG, ULONG, REAL, DATE, STRING };

struct FieldDef {
    FileId file;
    std::string_view name;   // "SUMMA_V"
    std::string_view label;  // "JOP:SUMMA_V"
    FieldType type;
    std::uint16_t width;       // bytes
    std::string_view picture;  // the field's form picture; empty when none
    std::uint16_t number = 0;  // from 1 within the file
    std::uint16_t offset = 0;  // bytes from the start of the record

    // What clearing fills the field with: spaces for text, zero bytes else.
    char padding() const { return type == FieldType::STRING ? ' ' : '\0'; }
};

enum class KeyOpt { UNIQUE, DUPS, PRIMARY, SECONDARY, AUTO, MANUAL };

struct KeyDef {
    FileId file;
    std::string_view label;  // as the table definition records it: "JOP:KEY2"
    std::string_view name;   // as the program registers it: "JOP:key2", "sec:KEY_1"
    bool unique;
    bool primary;
    bool autonumber;                          // the (single) component is numbered on insert
    std::array<std::uint16_t, 2> components;  // field positions within the file, from 0
    std::uint8_t component_count;
    bool exclude_nulls = true;  // records whose key value is empty are left out
    bool ignore_case = true;

    std::span<const std::uint16_t> fields() const { return {components.data(), component_count}; }
};

enum class MemoKind { MEMO, BLOB };

struct MemoDef {
    FileId file;
    std::string_view label;  // "FBD:TDK"
    MemoKind kind;
    std::uint16_t size;  // most bytes of a memo; 0 for a blob
    bool binary() const { return kind == MemoKind::BLOB; }
};

namespace detail {

template <std::size_t N>
constexpr std::array<FieldDef, N> lay_out(std::array<FieldDef, N> fields) {
    std::uint16_t number = 0, offset = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0 && fields[i].file != fields[i - 1].file) number = offset = 0;
        fields[i].number = ++number;
        fields[i].offset = offset;
        offset = static_cast<std::uint16_t>(offset + fields[i].width);
    }
    return fields;
}

template <class... E>
constexpr KeyDef make_key(FileId file, std::string_view label, std::string_view name, KeyOpt u,
                          KeyOpt p, KeyOpt a, E... components) {
    return {file,
            label,
            name,
            u == KeyOpt::UNIQUE,
            p == KeyOpt::PRIMARY,
            a == KeyOpt::AUTO,
            {static_cast<std::uint16_t>(components)...},
            static_cast<std::uint8_t>(sizeof...(E))};
}

}  // namespace detail

// Positions of the fields within each file: fld::JOP::SUMMA_V.
namespace fld {
#define FB_FILE(P, C, S) enum class P : std::uint16_t {
#define FB_FIELD(P, N, T, W, PIC) N,
#define FB_KEY(...)
#define FB_MEMO(...)
#define FB_END(P) \
    }             \
    ;
#include "dictionary/file_layouts.def"
#undef FB_FILE
#undef FB_FIELD
#undef FB_KEY
#undef FB_MEMO
#undef FB_END
}  // namespace fld

// Positions of the keys within each file: keys::SBY::KEY2 (what the reads
// take as the key's number).
namespace keys {
#define FB_FILE(P, C, S) enum class P : std::uint8_t {
#define FB_FIELD(...)
#define FB_KEY(P, K, ...) K,
#define FB_MEMO(...)
#define FB_END(P) \
    }             \
    ;
#include "dictionary/file_layouts.def"
#undef FB_FILE
#undef FB_FIELD
#undef FB_KEY
#undef FB_MEMO
#undef FB_END
}  // namespace keys

// The file an fld:: or keys:: enumeration belongs to: FileOf<fld::SBY>::value;
// `fields` tells the two kinds apart.
template <class E>
struct FileOf;
#define FB_FILE(P, C, S)                           \
    template <>                                    \
    struct FileOf<fld::P> {                        \
        static constexpr FileId value = FileId::P; \
        static constexpr bool fields = true;       \
    };                                             \
    template <>                                    \
    struct FileOf<keys::P> {                       \
        static constexpr FileId value = FileId::P; \
        static constexpr bool fields = false;      \
    };
#define FB_FIELD(...)
#define FB_KEY(...)
#define FB_MEMO(...)
#define FB_END(P)
#include "dictionary/file_layouts.def"
#undef FB_FILE
#undef FB_FIELD

#define FB_FILE(P, C, S)

// Every field of every file, file by file in FileId order.
#define FB_FIELD(P, N, T, W, PIC) FieldDef{FileId::P, #N, #P ":" #N, FieldType::T, W, PIC},
inline constexpr auto kFields = detail::lay_out(std::array{
#include "dictionary/file_layouts.def"
});
#undef FB_FIELD
#define FB_FIELD(...)

#undef FB_KEY
#define FB_KEY(P, K, NAME, U, PR, AU, ...)                                                     \
    [] {                                                                                       \
        using enum fld::P;                                                                     \
        return detail::make_key(FileId::P, #P ":" #K, NAME, KeyOpt::U, KeyOpt::PR, KeyOpt::AU, \
                                __VA_ARGS__);                                                  \
    }(),
inline constexpr auto kKeys = std::array{
#include "dictionary/file_layouts.def"
};
#undef FB_KEY
#define FB_KEY(...)

#undef FB_MEMO
#define FB_MEMO(P, L, KIND, SIZE) MemoDef{FileId::P, #P ":" #L, MemoKind::KIND, SIZE},
inline constexpr auto kMemos = std::array{
#include "dictionary/file_layouts.def"
};
#undef FB_MEMO
#define FB_MEMO(...)

#undef FB_FILE
#define FB_FILE(P, C, S) S,
// File-name suffixes in FileId order.
inline constexpr std::array<std::string_view, kFileCount> kSuffixes = {
#include "dictionary/file_layouts.def"
};

#undef FB_FILE
#undef FB_FIELD
#undef FB_KEY
#undef FB_MEMO
#undef FB_END

namespace detail {
template <class Def, std::size_t N>
constexpr std::span<const Def> of_file(const std::array<Def, N>& all, FileId file) {
    std::size_t first = 0;
    while (first < N && all[first].file != file)
        ++first;
    std::size_t last = first;
    while (last < N && all[last].file == file)
        ++last;
    return {all.data() + first, last - first};
}
}  // namespace detail

constexpr std::span<const FieldDef> fields_of(FileId file) {
    return detail::of_file(kFields, file);
}
constexpr std::span<const KeyDef> keys_of(FileId file) {
    return detail::of_file(kKeys, file);
}
constexpr std::span<const MemoDef> memos_of(FileId file) {
    return detail::of_file(kMemos, file);
}

constexpr std::size_t record_size(FileId file) {
    const auto f = fields_of(file);
    return f.empty() ? 0 : f.back().offset + f.back().width;
}

// The prefix, which is also the file's label: "JOP".
constexpr std::string_view prefix(FileId file) {
    const std::string_view label = fields_of(file).front().label;
    return label.substr(0, label.find(':'));
}

// The file name suffix put after the database path ("!sec.tps"); empty for
// FNM, which is named by its label in the working folder.
constexpr std::string_view suffix(FileId file) {
    return kSuffixes[static_cast<std::size_t>(file)];
}

// The nine TPS files; FNM is a flat file.
constexpr bool is_tps_file(FileId file) {
    return file != FileId::FNM;
}

// Every file is declared with the OEM attribute: its driver keeps text in the
// OEM code page.
constexpr bool is_oem(FileId) {
    return true;
}

// The field of a file by its position: field(FileId::JOP, fld::JOP::SUMMA_V).
template <class E>
constexpr const FieldDef& field(FileId file, E position) {
    return fields_of(file)[static_cast<std::size_t>(position)];
}

// The field at a typed position: field(fld::SBY::NOM).
template <class E>
requires(FileOf<E>::fields) constexpr const FieldDef& field(E position) {
    return field(FileOf<E>::value, position);
}

// The key at a typed position, and that position as the reads take it:
// key(keys::SBY::KEY2), key_number(keys::SBY::KEY2) == 1.
template <class E>
requires(!FileOf<E>::fields) constexpr const KeyDef& key(E position) {
    return keys_of(FileOf<E>::value)[static_cast<std::size_t>(position)];
}
template <class E>
requires(!FileOf<E>::fields) constexpr std::uint8_t key_number(E position) {
    return static_cast<std::uint8_t>(position);
}

// A field by its label ("JOP:SUMMA_V", any letter case); nullptr when there
// is none.
const FieldDef* find_field(std::string_view label);

// The full name of a TPS file: the database path with its trailing spaces
// removed, followed directly by the file's suffix ("C:\BOOKS\" + "!sec.tps").
std::string tps_file_name(std::string_view database_path, FileId file);

}  // namespace fb::dict
