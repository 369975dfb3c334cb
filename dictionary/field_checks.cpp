/*
 * Holds a fixed table of field checks and runs them against a raw record. field_checks finds a
 * file's run of entries. check_passes reads the field through its FieldDef and applies the list or
 * range test. validate_record and validate_field turn a failure into a field number or false, and
 * raise the check's message through the shared reporter when asked.
 */
#include "dictionary/field_checks.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "dictionary/error_reporter.h"
#include "dictionary/fixed_text.h"
#include "dictionary/record_buffer.h"

namespace fb::dict {
namespace {

using Test = FieldCheck::Test;

// Each member is closed by "]" and "[", so looking up "]value[" only matches a whole member:
// "]RU[" is not found here.
constexpr std::string_view kCurrencies = "]RUR[]USD[]EUR[]GBP[]CHF[]JPY[";
constexpr std::string_view kCurrencyText = "'RUR','USD','EUR','GBP','CHF','JPY'";
constexpr std::string_view kAccountText = "1 .. 999999999";

// Windows-1251: "А" is 0xC0, "П" is 0xCF.
constexpr std::array kChecks = {
    FieldCheck{FileId::SBY, 2, "SBY:pri", Test::List, "]\xC0[]\xCF[", 0, 0, 17, "'\xC0','\xCF'"},
    FieldCheck{FileId::SBY, 5, "SBY:val", Test::List, kCurrencies, 0, 0, 17, kCurrencyText},
    FieldCheck{FileId::SBY, 10, "SBY:r_long1", Test::List, "]1[]2[]3[", 0, 0, 17, "'1','2','3'"},
    FieldCheck{FileId::SBY, 11, "SBY:r_str1", Test::List, "]1[]2[]3[]4[]5[", 0, 0, 17,
               "'1','2','3','4','5'"},
    FieldCheck{FileId::JOP, 3, "JOP:k_op", Test::List, "]1[]2[", 0, 0, 17, "'1','2'"},
    FieldCheck{FileId::JOP, 4, "JOP:deb", Test::Range, {}, 1, 999999999, 18, kAccountText},
    FieldCheck{FileId::JOP, 5, "JOP:kre", Test::Range, {}, 1, 999999999, 18, kAccountText},
    FieldCheck{FileId::JOP, 6, "JOP:val", Test::List, kCurrencies, 0, 0, 17, kCurrencyText},
};

// Spaces are removed on both sides; other blanks are kept.
std::string_view trim(std::string_view s) {
    s = trim_right(s);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

// The plain decimal text of a number: integers without a fraction.
std::string plain_text(double v) {
    // Whole numbers below 1e18 print with no fraction, so 3.0 gives "3" and can match "]3[". Other
    // values use to_string's six decimals, with trailing zeros and a bare point removed: 2.5 gives
    // "2.5".
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e18)
        return std::to_string(static_cast<long long>(v));
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// A text read as a number: the whole text (outer blanks aside) must be one,
// anything else counts as 0.
double text_number(std::string_view text) {
    const std::string s(trim(text));
    if (s.empty()) return 0;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // The whole trimmed text must be consumed: "12abc" stops early and gives 0, as do out-of-range
    // or non-finite results.
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return 0;
    return v;
}

const FieldDef& def_of(const FieldCheck& check) {
    // Check numbers count from 1, while the field table is indexed from 0.
    return fields_of(check.file)[check.number - 1u];
}

bool report_failure(const FieldCheck& check) {
    ErrorReporter& reporter = ErrorReporter::instance();
    reporter.name_field(check.name);
    (void)reporter.raise(check.message, check.text);
    // Returns false so validate_field can pass its result straight on.
    return false;
}

}  // namespace

std::span<const FieldCheck> field_checks(FileId file) {
    // Relies on each file's entries being adjacent in kChecks. A file with no entries leaves first
    // at the table size and gives an empty span.
    std::size_t first = 0;
    while (first < kChecks.size() && kChecks[first].file != file)
        ++first;
    std::size_t last = first;
    while (last < kChecks.size() && kChecks[last].file == file)
        ++last;
    return {kChecks.data() + first, last - first};
}

const FieldCheck* field_check(FileId file, std::uint16_t number) {
    for (const FieldCheck& c : field_checks(file))
        if (c.number == number) return &c;
    return nullptr;
}

bool check_passes(const FieldCheck& check, const char* record) {
    const FieldDef& f = def_of(check);
    if (check.test == Test::Range) {
        // STRING fields are read as number text: "000000001" gives 1, which lies inside 1 ..
        // 999999999. Other types are read directly as numbers.
        const double v = f.type == FieldType::STRING ? text_number(read_text(f, record))
                                                     : read_number(f, record);
        return v >= check.low && v <= check.high;
    }
    // Text is trimmed only on the right. " 1" becomes "] 1[" and fails, and an empty value becomes
    // "][", which no list holds.
    std::string wrapped = "]";
    if (f.type == FieldType::STRING)
        wrapped += trim_right(read_text(f, record));
    else
        wrapped += plain_text(read_number(f, record));
    wrapped += '[';
    return check.members.find(wrapped) != std::string_view::npos;
}

// Returns at the first failure. Since field numbers start at 1, 0 is free to mean that every check
// passed.
int validate_record(FileId file, const char* record, bool report) {
    for (const FieldCheck& c : field_checks(file)) {
        if (check_passes(c, record)) continue;
        if (report) report_failure(c);
        return c.number;
    }
    return 0;
}

bool validate_field(FileId file, std::uint16_t number, const char* record, bool report) {
    const FieldCheck* c = field_check(file, number);
    // A field with no check counts as passing.
    if (!c || check_passes(*c, record)) return true;
    return report ? report_failure(*c) : false;
}

}  // namespace fb::dict
