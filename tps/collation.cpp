// Collation tables and the collation record; see collation.h for the byte layout.
#include "tps/collation.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/codepage.h"

namespace fb::tps {
namespace {

// A sequence with exactly this many distinct characters is a complete order.
constexpr std::size_t kCompleteOrderSize = 222;

// Every builder starts from this, so any byte it does not rank keeps its own code as weight.
void set_identity(std::array<std::uint8_t, 256>& weights) {
    for (int c = 0; c < 256; ++c)
        weights[c] = static_cast<std::uint8_t>(c);
}

// Weights from a collating sequence: characters other than the listed ones keep their own code.
// A complete order (222 distinct characters) takes 0x20..0x7E then 0x80..0xFE in sequence
// order; a shorter list hands out its own codes, sorted, in sequence order.
void build_weights(std::array<std::uint8_t, 256>& weights, std::string_view sequence) {
    set_identity(weights);
    std::array<bool, 256> seen{};
    std::vector<std::uint8_t> order;
    for (char ch : sequence) {
        auto c = static_cast<std::uint8_t>(ch);
        // Only the first occurrence of a character counts, so repeats neither move it nor add to
        // the count compared with 222.
        if (seen[c]) continue;
        seen[c] = true;
        order.push_back(c);
    }
    if (order.size() == kCompleteOrderSize) {
        for (std::size_t i = 0; i < order.size(); ++i)
            weights[order[i]] = static_cast<std::uint8_t>(i < 95 ? 0x20 + i : 0x80 + (i - 95));
        return;
    }
    // The listed characters trade their own codes among themselves: for the sequence "BA" the
    // sorted codes are A, B, so B gets A's code and A gets B's, while unlisted bytes keep
    // identity.
    std::vector<std::uint8_t> codes = order;
    std::sort(codes.begin(), codes.end());
    for (std::size_t i = 0; i < order.size(); ++i)
        weights[order[i]] = codes[i];
}

// The built-in string order of Windows-1251 characters used for the "WINDOWS" sequence:
//   control characters, then punctuation and symbols (by Unicode code point), then digits,
//   then Latin letters A..Z, then Cyrillic letters in Russian alphabetical order with Ё right
//   after Е (other Cyrillic letters after Я, by code point);
// letters compare without regard to case first, and the lower-case letter of a pair sorts
// before its capital; remaining ties go by byte value.
struct WindowsSortKey {
    int group = 0;
    char32_t primary = 0;
    int case_rank = 0;
    std::uint8_t code = 0;

    // Fields compare left to right; since code comes last and differs per byte, no two keys are
    // equal and the sort order is total.
    auto tie() const { return std::tie(group, primary, case_rank, code); }
    bool operator<(const WindowsSortKey& o) const { return tie() < o.tie(); }
};

WindowsSortKey windows_sort_key(std::uint8_t code) {
    char32_t u = platform::ansi_to_unicode(code);
    WindowsSortKey key;
    key.code = code;
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
        key.group = 0;
        key.primary = u;
    } else if (u >= '0' && u <= '9') {
        key.group = 2;
        key.primary = u;
    } else if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
        key.group = 3;
        // OR-ing 0x20 folds a capital onto its small letter (A, 0x41, becomes 0x61), so a and A
        // share a primary and case_rank alone puts a first.
        key.primary = u | 0x20;
        key.case_rank = (u >= 'a') ? 0 : 1;
    } else if ((u >= 0x400 && u <= 0x45F) || u == 0x490 || u == 0x491) {
        char32_t lower = u;
        // Capitals U+0400..U+040F are 0x50 below their small letters and U+0410..U+042F are 0x20
        // below, so lower ends up as the small form.
        if (u >= 0x400 && u <= 0x40F) lower = u + 0x50;
        if (u >= 0x410 && u <= 0x42F) lower = u + 0x20;
        if (u == 0x490) lower = 0x491;
        key.group = 4;
        key.case_rank = (lower == u) ? 0 : 1;
        // Primaries are doubled to leave odd slots free: е is 0x435*2 = 0x86A, ж is 0x436*2 =
        // 0x86C, and ё takes 0x86B between them.
        if (lower == 0x451)  // ё right after е
            key.primary = 0x435 * 2 + 1;
        else
            key.primary = lower * 2;
    } else {
        key.group = 1;
        key.primary = u;
    }
    return key;
}

// Weights 2..254 handed out to the byte values 2..254 in the built-in order; `to_ansi` gives
// the Windows-1251 character a byte value stands for.
template <typename ToAnsi>
void build_windows_weights(std::array<std::uint8_t, 256>& weights, ToAnsi to_ansi) {
    set_identity(weights);
    // One key for each byte 2..254, 253 in all, so after sorting the weights 2..254 are each used
    // once; bytes 0, 1 and 255 keep identity.
    std::vector<std::pair<WindowsSortKey, std::uint8_t>> keys;
    for (int c = 2; c <= 254; ++c) {
        auto byte = static_cast<std::uint8_t>(c);
        WindowsSortKey key = windows_sort_key(to_ansi(byte));
        // The key is computed from the ANSI character, but remaining ties are broken by the
        // table's own byte, the CP866 value for the OEM table.
        key.code = byte;
        keys.emplace_back(key, byte);
    }
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keys.size(); ++i)
        weights[keys[i].second] = static_cast<std::uint8_t>(2 + i);
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 0x20);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 0x20);
        if (x != y) return false;
    }
    return true;
}

std::mutex& current_mutex() {
    static std::mutex m;
    return m;
}

// Built from defaults() on first use; this function does not lock, and each caller below holds
// current_mutex() while using it.
CollationTables& current_tables() {
    static CollationTables tables = CollationTables::defaults();
    return tables;
}

}  // namespace

// Arrays start zeroed, so every byte outside A-Z and a-z has partner 0, and outside those and 0-9
// class 0.
CollationTables CollationTables::defaults() {
    CollationTables t;
    set_identity(t.ansi_weights);
    set_identity(t.oem_weights);
    for (int i = 0; i < 26; ++i) {
        auto upper = static_cast<std::uint8_t>('A' + i);
        auto lower = static_cast<std::uint8_t>('a' + i);
        t.case_partners[upper] = lower;
        t.case_partners[lower] = upper;
        t.classes[upper] = char_class::kUpper;
        t.classes[lower] = char_class::kLower;
    }
    for (int d = '0'; d <= '9'; ++d)
        t.classes[d] = char_class::kDigit;
    return t;
}

void CollationTables::apply_sequence(std::string_view sequence) {
    // The OEM table is ranked by the ANSI character each CP866 byte stands for, so text sorts
    // alike in either codepage; partners and classes are not touched.
    if (equals_ignoring_ascii_case(sequence, "WINDOWS")) {
        build_windows_weights(ansi_weights, [](std::uint8_t c) { return c; });
        build_windows_weights(oem_weights, [](std::uint8_t c) { return platform::oem_to_ansi(c); });
        return;
    }
    build_weights(ansi_weights, sequence);
    build_weights(oem_weights, platform::ansi_to_oem(sequence));
}

void CollationTables::apply_case_table(std::string_view setting) {
    // Only the first comma splits the setting; characters past the end of the shorter half are
    // ignored, and pairs match by position.
    std::size_t comma = setting.find(',');
    if (comma == std::string_view::npos) return;
    std::string_view upper = setting.substr(0, comma);
    std::string_view lower = setting.substr(comma + 1);
    std::size_t n = std::min(upper.size(), lower.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto u = static_cast<std::uint8_t>(upper[i]);
        auto l = static_cast<std::uint8_t>(lower[i]);
        // Skipping pairs with a byte below 0x80 keeps the Latin pairs from defaults(); accepted
        // pairs overwrite earlier partners and classes without clearing others.
        if (u < 0x80 || l < 0x80) continue;
        case_partners[u] = l;
        case_partners[l] = u;
        classes[u] = char_class::kUpper;
        classes[l] = char_class::kLower;
    }
}

std::size_t CollationTables::double_count(const std::array<std::uint8_t, 64>& list) {
    std::size_t n = 0;
    // Each entry is 4 bytes led by its character, so counting stops at the first zero character or
    // after 16 entries.
    while (n < kDoubleCharEntries && list[n * 4] != 0)
        ++n;
    return n;
}

DoubleChar CollationTables::double_at(const std::array<std::uint8_t, 64>& list, std::size_t i) {
    return {list[i * 4], list[i * 4 + 1], list[i * 4 + 2]};
}

bool CollationTables::add_double(DoubleChar entry) {
    if (entry.character == 0) return false;
    std::size_t n = double_count(ansi_doubles);
    // Both lists must hold the same count so that entry n of each stands for the same character;
    // otherwise nothing is added.
    if (n >= kDoubleCharEntries || double_count(oem_doubles) != n) return false;
    ansi_doubles[n * 4] = entry.character;
    ansi_doubles[n * 4 + 1] = entry.first;
    ansi_doubles[n * 4 + 2] = entry.second;
    ansi_doubles[n * 4 + 3] = 0;
    oem_doubles[n * 4] = platform::ansi_to_oem(entry.character);
    oem_doubles[n * 4 + 1] = platform::ansi_to_oem(entry.first);
    oem_doubles[n * 4 + 2] = platform::ansi_to_oem(entry.second);
    oem_doubles[n * 4 + 3] = 0;
    return true;
}

std::array<std::uint8_t, kCollationTablesSize> CollationTables::encode() const {
    std::array<std::uint8_t, kCollationTablesSize> out{};
    std::uint8_t* p = out.data();
    // Tables go out at offsets 0, 256, 512 and 768, then the double lists at 1024 and 1088,
    // filling exactly 1152 bytes; parse reads the same offsets.
    for (const auto* table : {&ansi_weights, &oem_weights, &case_partners, &classes}) {
        std::memcpy(p, table->data(), 256);
        p += 256;
    }
    std::memcpy(p, ansi_doubles.data(), 64);
    std::memcpy(p + 64, oem_doubles.data(), 64);
    return out;
}

CollationTables CollationTables::parse(std::span<const std::uint8_t, kCollationTablesSize> bytes) {
    CollationTables t;
    const std::uint8_t* p = bytes.data();
    for (auto* table : {&t.ansi_weights, &t.oem_weights, &t.case_partners, &t.classes}) {
        std::memcpy(table->data(), p, 256);
        p += 256;
    }
    std::memcpy(t.ansi_doubles.data(), p, 64);
    std::memcpy(t.oem_doubles.data(), p + 64, 64);
    return t;
}

std::array<std::uint8_t, kCollationRecordSize> CollationRecord::encode() const {
    std::array<std::uint8_t, kCollationRecordSize> out{};
    out[0] = oem ? 1 : 0;
    auto body = tables.encode();
    std::memcpy(out.data() + 1, body.data(), body.size());
    return out;
}

std::optional<CollationRecord> CollationRecord::parse(std::span<const std::uint8_t> data) {
    if (data.size() < kCollationRecordSize) return std::nullopt;
    CollationRecord r;
    r.oem = data[0] != 0;
    r.tables = CollationTables::parse(data.subspan(1).first<kCollationTablesSize>());
    return r;
}

CollationTables current_collation() {
    std::lock_guard lock(current_mutex());
    return current_tables();
}

void set_current_collation(const CollationTables& tables) {
    std::lock_guard lock(current_mutex());
    current_tables() = tables;
}

void apply_current_sequence(std::string_view sequence) {
    std::lock_guard lock(current_mutex());
    current_tables().apply_sequence(sequence);
}

void apply_current_case_table(std::string_view setting) {
    std::lock_guard lock(current_mutex());
    current_tables().apply_case_table(setting);
}

}  // namespace fb::tps
