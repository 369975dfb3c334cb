// Driver option parsing; see driver_options.h.
#include "tps/driver_options.h"

#include <array>
#include <cctype>
#include <mutex>
#include <utility>

namespace fb::tps {

namespace {

// Pairs the name matched against the text with the option it yields; kNames holds one entry for
// each of the six DriverOption values.
struct OptionName {
    std::string_view name;
    DriverOption option;
};

// Longer names first, so that "PNMQ" is not read as "PNM".
constexpr std::array<OptionName, 6> kNames{{
    {"DECIMALCHECK", DriverOption::DecimalCheck},
    {"FULLBUILD", DriverOption::FullBuild},
    {"FLAGS", DriverOption::Flags},
    {"PNMQ", DriverOption::Pnmq},
    {"PNM", DriverOption::Pnm},
    {"TCF", DriverOption::Tcf},
}};

// Matches when the first word.size() bytes equal word, ignoring case, so longer text still matches
// and an empty word matches any text. The unsigned char cast keeps bytes above 127 from reaching
// toupper as negative values.
bool starts_with_nocase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    }
    return true;
}

// Strips only ' ' characters from both ends; tabs and other white space stay.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Guards g_tcf, the single process-wide TCF name, so the getter's copy and the setter's assignment
// never overlap.
std::mutex g_tcf_mutex;
std::string g_tcf;

}  // namespace

bool value_starts_with(std::string_view value, std::string_view word) {
    return starts_with_nocase(value, word);
}

std::optional<ParsedOption> parse_option(std::string_view text) {
    // Only one slash is dropped, so a send may be written with or without it.
    if (!text.empty() && text.front() == '/') text.remove_prefix(1);
    for (const auto& n : kNames) {
        if (!starts_with_nocase(text, n.name)) continue;
        ParsedOption out;
        out.option = n.option;
        // Anything other than blanks between the name and '=' means no value: "FLAGSX=3" gives
        // FLAGS without a value.
        std::string_view rest = text.substr(n.name.size());
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        if (!rest.empty() && rest.front() == '=') {
            out.has_value = true;
            // For "fullbuild  =  on  " the rest is "=  on  " once the blanks are skipped, and the
            // value is "on".
            out.value = std::string(trim(rest.substr(1)));
        }
        return out;
    }
    return std::nullopt;
}

std::vector<ParsedOption> parse_driver_string(std::string_view text) {
    std::vector<ParsedOption> out;
    // Text before the first slash is skipped, as in "junk/FLAGS=7".
    std::size_t at = text.find('/');
    while (at != std::string_view::npos) {
        std::string_view rest = text.substr(at + 1);
        const std::size_t next = rest.find('/');
        std::string_view piece = rest.substr(0, next);
        if (starts_with_nocase(rest, "TCF")) piece = rest;  // the TCF value runs to the end
        if (auto option = parse_option(piece)) {
            out.push_back(std::move(*option));
            // Nothing can follow TCF, because its piece already took the rest of the string.
            if (out.back().option == DriverOption::Tcf) break;
        }
        // next counts from just after the slash, so the next slash sits at at + 1 + next in text.
        at = next == std::string_view::npos ? next : at + 1 + next;
    }
    return out;
}

std::string transaction_control_file() {
    std::lock_guard lock(g_tcf_mutex);
    return g_tcf;
}

void set_transaction_control_file(std::string name) {
    std::lock_guard lock(g_tcf_mutex);
    g_tcf = std::move(name);
}

}  // namespace fb::tps
