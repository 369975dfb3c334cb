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

// Bytes below 0x80 map to themselves, so eight at a time are looked at first
// and a group without a high bit (padding spaces, digits, Latin text) is left
// as it is.
void convert(const std::array<std::uint8_t, 256>& table, char* data, std::size_t size) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t group;
        std::memcpy(&group, data + i, 8);
        if ((group & kHighBits) == 0) continue;
        for (std::size_t j = i; j < i + 8; ++j)
            data[j] = static_cast<char>(table[static_cast<std::uint8_t>(data[j])]);
    }
    for (; i < size; ++i)
        data[i] = static_cast<char>(table[static_cast<std::uint8_t>(data[i])]);
}

}  // namespace

void ansi_to_oem(char* data, std::size_t size) {
    convert(kAnsiToOem, data, size);
}

void oem_to_ansi(char* data, std::size_t size) {
    convert(kOemToAnsi, data, size);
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
