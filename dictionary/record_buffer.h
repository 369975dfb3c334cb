// Record buffers: the bytes of one record exactly as the engine reads and
// writes them (little-endian numbers, DATE packed, Windows-1251 text padded
// with spaces), with reading and writing of single fields by their FieldDef.
#pragma once

#include "dictionary/file_layouts.h"
#include "dictionary/fixed_text.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fb::dict {

// Field access on raw record bytes. Numbers and dates read as double (a DATE
// as its day number); text reads as the full fixed-width field. Writing a
// number to a text field writes its plain decimal text; writing text to a
// number field reads it as a number (0 when it is none). Numbers are
// converted to the field's type as a C++ conversion of an in-range value
// would; out-of-range values are clamped to the type's limits.
double read_number(const FieldDef& field, const char* record);
void write_number(const FieldDef& field, char* record, double value);
std::string_view read_text(const FieldDef& field, const char* record);
void write_text(const FieldDef& field, char* record, std::string_view text);

// Clears every field of a record: numbers and dates 0, text spaces.
void clear_record(FileId file, char* record);

namespace detail {
std::uint64_t load_le(const char* p, std::size_t n);
void store_le(char* p, std::size_t n, std::uint64_t v);
}  // namespace detail

// The buffer of one record of `File`; the typed accessors are in records.h.
template <FileId File>
class RecordBuffer {
  public:
    static constexpr FileId kFile = File;
    static constexpr std::size_t kSize = record_size(File);

    RecordBuffer() { clear(); }

    void clear() { clear_record(File, bytes_.data()); }

    char* data() { return bytes_.data(); }
    const char* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return kSize; }
    std::span<char> bytes() { return bytes_; }
    std::span<const char> bytes() const { return bytes_; }

    friend bool operator==(const RecordBuffer&, const RecordBuffer&) = default;

  protected:
    template <std::size_t Pos>
    static constexpr const FieldDef& def() {
        return fields_of(File)[Pos];
    }

    template <std::size_t Pos, class T>
    T get_int() const {
        constexpr const FieldDef& f = def<Pos>();
        return static_cast<T>(detail::load_le(bytes_.data() + f.offset, f.width));
    }
    template <std::size_t Pos, class T>
    void set_int(T v) {
        constexpr const FieldDef& f = def<Pos>();
        detail::store_le(bytes_.data() + f.offset, f.width, static_cast<std::uint64_t>(v));
    }
    template <std::size_t Pos>
    double get_number() const {
        return read_number(def<Pos>(), bytes_.data());
    }
    template <std::size_t Pos>
    void set_number(double v) {
        write_number(def<Pos>(), bytes_.data(), v);
    }
    template <std::size_t Pos>
    std::string_view get_text() const {
        constexpr const FieldDef& f = def<Pos>();
        return {bytes_.data() + f.offset, f.width};
    }
    template <std::size_t Pos>
    void set_text(std::string_view v) {
        write_text(def<Pos>(), bytes_.data(), v);
    }

  private:
    std::array<char, kSize> bytes_{};
};

}  // namespace fb::dict
