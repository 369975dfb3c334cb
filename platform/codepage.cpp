#include "platform/codepage.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace fb::platform {
namespace {
#include "platform/codepage_tables.inc"
}  // namespace

std::uint8_t ansi_to_oem(std::uint8_t c) {
    return kAnsiToOem[c];
}
std::uint8_t oem_to_ansi(std::uint8_t c) {
    return kOemToAnsi[c];
}

namespace {

// The Cyrillic letters, most of the high bytes in the program's text, lie in
// two ranges of each code page that map onto ranges of the other by a fixed
// shift: 1251 C0..EF <-> 866 80..AF (shift 0x40) and 1251 F0..FF <-> 866
// E0..EF (shift 0x10). A block of sixteen bytes whose high bytes all lie in
// those ranges is converted by adding each byte's shift; a block with any
// other high byte (Ё, №, box drawing...) goes byte by byte through the table.
struct ShiftedRanges {
    std::uint8_t first_low, last_low, shift_low;     // first range and its shift
    std::uint8_t first_high, last_high, shift_high;  // second range and its shift
};

constexpr ShiftedRanges kAnsiToOemRanges{0xC0, 0xEF, 0xC0, 0xF0, 0xFF, 0xF0};  // -0x40, -0x10
constexpr ShiftedRanges kOemToAnsiRanges{0x80, 0xAF, 0x40, 0xE0, 0xEF, 0x10};

constexpr bool ranges_agree(const std::array<std::uint8_t, 256>& table, const ShiftedRanges& r) {
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= r.first_low && b <= r.last_low &&
            table[b] != static_cast<std::uint8_t>(b + r.shift_low))
            return false;
        if (b >= r.first_high && b <= r.last_high &&
            table[b] != static_cast<std::uint8_t>(b + r.shift_high))
            return false;
        if (b < 0x80 && table[b] != b) return false;
    }
    return true;
}
static_assert(ranges_agree(kAnsiToOem, kAnsiToOemRanges));
static_assert(ranges_agree(kOemToAnsi, kOemToAnsiRanges));

using Block = std::uint8_t __attribute__((vector_size(16)));

constexpr Block splat(std::uint8_t b) {
    return Block{b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b};
}

// 0xFF in each byte of v that lies in first..last, 0 elsewhere.
template <std::uint8_t first, std::uint8_t last>
inline Block in_range(Block v) {
    return reinterpret_cast<Block>(v - splat(first) <= splat(last - first));
}

// Converts one block by the ranges' shifts; false (block untouched) when a
// high byte lies outside both ranges.
template <const ShiftedRanges& r>
inline bool shift_block(Block& v) {
    const Block low = in_range<r.first_low, r.last_low>(v);
    const Block high = in_range<r.first_high, r.last_high>(v);
    const Block ascii = reinterpret_cast<Block>(v < splat(0x80));
    const Block covered = low | high | ascii;
    std::uint64_t halves[2];
    std::memcpy(halves, &covered, 16);
    if ((halves[0] & halves[1]) != ~std::uint64_t{0}) return false;
    v += (low & splat(r.shift_low)) | (high & splat(r.shift_high));
    return true;
}

void convert_bytes(const std::array<std::uint8_t, 256>& table, char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(table[static_cast<std::uint8_t>(data[i])]);
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Converts the `size` (at most 16) bytes at p as one block, padded with
// spaces: left as they are without a high bit (padding spaces, digits, Latin
// text, as bytes below 0x80 map to themselves), shifted where the ranges
// cover every high byte, else byte by byte.
template <const std::array<std::uint8_t, 256>& table, const ShiftedRanges& ranges>
inline void convert_block(char* p, std::size_t size) {
    Block v = splat(' ');
    std::memcpy(&v, p, size);
    std::uint64_t halves[2];
    std::memcpy(halves, &v, 16);
    if (((halves[0] | halves[1]) & kHighBits) == 0) return;
    if (shift_block<ranges>(v)) {
        std::memcpy(p, &v, size);
    } else {
        convert_bytes(table, p, size);
    }
}

template <const std::array<std::uint8_t, 256>& table, const ShiftedRanges& ranges>
void convert(char* data, std::size_t size) {
    std::size_t i = 0;
    while (i + 16 <= size) {
        // Long stretches of padding are passed over 64 bytes at a time.
        if (i + 64 <= size) {
            std::uint64_t words[8];
            std::memcpy(words, data + i, 64);
            if (((words[0] | words[1] | words[2] | words[3] | words[4] | words[5] | words[6] |
                  words[7]) &
                 kHighBits) == 0) {
                i += 64;
                continue;
            }
        }
        convert_block<table, ranges>(data + i, 16);
        i += 16;
    }
    if (i < size) convert_block<table, ranges>(data + i, size - i);
}

}  // namespace

void ansi_to_oem(char* data, std::size_t size) {
    convert<kAnsiToOem, kAnsiToOemRanges>(data, size);
}

void oem_to_ansi(char* data, std::size_t size) {
    convert<kOemToAnsi, kOemToAnsiRanges>(data, size);
}

std::string ansi_to_oem(std::string_view text) {
    std::string out(text);
    ansi_to_oem(out.data(), out.size());
    return out;
}

std::string oem_to_ansi(std::string_view text) {
    std::string out(text);
    oem_to_ansi(out.data(), out.size());
    return out;
}

char32_t ansi_to_unicode(std::uint8_t c) {
    return c < 0x80 ? c : kAnsiHigh[c - 0x80];
}

namespace {

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reverse of kAnsiHigh, built once: code point -> byte, for the BMP range the
// table covers (all Windows-1251 characters lie below U+2200).
struct UnicodeToAnsi {
    std::array<std::uint8_t, 0x2200> map{};
    UnicodeToAnsi() {
        for (int b = 0x80; b < 0x100; ++b)
            map[kAnsiHigh[b - 0x80]] = static_cast<std::uint8_t>(b);
    }
};

std::uint8_t unicode_to_ansi(char32_t cp) {
    static const UnicodeToAnsi table;
    if (cp < 0x80) return static_cast<std::uint8_t>(cp);
    if (cp < table.map.size() && table.map[cp] != 0) return table.map[cp];
    return '?';
}

}  // namespace

std::string ansi_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text)
        append_utf8(out, ansi_to_unicode(static_cast<std::uint8_t>(c)));
    return out;
}

std::string utf8_to_ansi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<std::uint8_t>(text[i]);
        int extra = b < 0x80           ? 0
                    : (b >> 5) == 0x6  ? 1
                    : (b >> 4) == 0xE  ? 2
                    : (b >> 3) == 0x1E ? 3
                                       : -1;
        if (extra < 0) {
            out += '?';
            ++i;
            continue;
        }
        char32_t cp = extra == 0   ? b
                      : extra == 1 ? (b & 0x1F)
                      : extra == 2 ? (b & 0x0F)
                                   : (b & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size()) {
                ok = false;
                break;
            }
            auto c = static_cast<std::uint8_t>(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out += static_cast<char>(unicode_to_ansi(cp));
        i += extra + 1;
    }
    return out;
}

}  // namespace fb::platform
