// The program's locale settings, as data: month names, the case table, the
// collation sequence, time markers, message-box button captions, the
// expression evaluator's error texts, the keyboard aliases and the window
// character set. All text is Windows-1251.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fb::dict {

namespace key_mod {
inline constexpr unsigned kCtrl = 1;
inline constexpr unsigned kShift = 2;
inline constexpr unsigned kAlt = 4;
}  // namespace key_mod

enum class KeyName { Insert, Delete, C, V, X };

struct KeyStroke {
    unsigned modifiers = 0;  // key_mod bits
    KeyName key = KeyName::Insert;

    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Pressing `pressed` acts as pressing `acts_as`.
struct KeyAlias {
    KeyStroke pressed;
    KeyStroke acts_as;
};

struct LocaleSettings {
    std::string charset;                      // character set for conversions: "WINDOWS"
    std::array<std::string, 12> month_short;  // "Янв" .. "Дек"
    std::array<std::string, 12> month_full;   // "Январь" .. "Декабрь"
    // Upper-case letters, a comma, then their lower-case partners in order.
    std::string case_table;
    // Order of letters for string comparison and sorting; letters not listed
    // keep their code order.
    std::string collation;
    std::array<std::string, 2> time_markers;  // morning, evening: "ут", "вч"
    // Button captions in the order OK, Yes, No, Abort, Retry, Ignore, Cancel, Help.
    std::array<std::string, 8> button_captions;
    std::string eval_error_syntax;        // malformed expression
    std::string eval_error_unknown_name;  // unknown name
    std::vector<KeyAlias> key_aliases;
    std::uint8_t window_charset = 204;  // Cyrillic
};

// The settings the program applies; built once, never changed.
const LocaleSettings& locale_settings();

}  // namespace fb::dict
