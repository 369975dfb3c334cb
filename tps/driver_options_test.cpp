// The driver-option parser: driver strings and sends.
#include "tps/driver_options.h"

#include <gtest/gtest.h>

#include <string>

namespace fb::tps {
namespace {

// Spells DecimalCheck in mixed case and the other options in capitals, as the expected strings
// below do. The trailing "?" is reached only by a value outside the enumeration.
std::string name_of(DriverOption o) {
    switch (o) {
        case DriverOption::DecimalCheck:
            return "DecimalCheck";
        case DriverOption::FullBuild:
            return "FULLBUILD";
        case DriverOption::Flags:
            return "FLAGS";
        case DriverOption::Pnm:
            return "PNM";
        case DriverOption::Pnmq:
            return "PNMQ";
        case DriverOption::Tcf:
            return "TCF";
    }
    return "?";
}

// Every option as NAME or NAME=value, joined with '|'.
std::string render(const std::vector<ParsedOption>& options) {
    std::string out;
    for (const ParsedOption& o : options) {
        if (!out.empty()) out += '|';
        out += name_of(o.option);
        // An option without '=' renders bare, so "/tcf" gives "TCF" while "/TCF=" would give
        // "TCF=" with an empty value.
        if (o.has_value) out += "=" + o.value;
    }
    return out;
}

TEST(DriverOptions, DriverStrings) {
    struct Case {
        const char* text;
        const char* parsed;
    };
    // Each case pairs a driver string with its render. An expected empty string means no known
    // option was found.
    const Case cases[] = {
        {"", ""},
        {"FULLBUILD=ON", ""},  // options start with a slash
        {"/FULLBUILD=ON", "FULLBUILD=ON"},
        {"/fullbuild  =  on  ", "FULLBUILD=on"},
        {"/DecimalCheck=OFF/FULLBUILD=ON", "DecimalCheck=OFF|FULLBUILD=ON"},
        {"/decimalcheck/flags", "DecimalCheck|FLAGS"},
        {"/FLAGS=3/Recover=10/PNM=ABC", "FLAGS=3|PNM=ABC"},  // unknown ones are ignored
        {"/Recover=10", ""},
        {"/PNMQ", "PNMQ"},
        {"/PNM", "PNM"},
        {"/PNMQ=q/PNM=t", "PNMQ=q|PNM=t"},
        {"/TCF=c:\\data/x\\tps.tcf", "TCF=c:\\data/x\\tps.tcf"},  // runs to the end
        {"/FULLBUILD=ON/TCF=/d/t.tcf/FLAGS=3", "FULLBUILD=ON|TCF=/d/t.tcf/FLAGS=3"},
        {"/tcf", "TCF"},
        {"junk/FLAGS=7", "FLAGS=7"},
    };
    // Streaming c.text labels a failure with the driver string that caused it.
    for (const Case& c : cases) {
        EXPECT_EQ(render(parse_driver_string(c.text)), c.parsed) << c.text;
    }
}

TEST(DriverOptions, SendsAndValues) {
    struct Case {
        const char* text;
        const char* parsed;  // "" when not an option
    };
    // Sends go through parse_option, which accepts text without the leading slash that driver
    // strings require.
    const Case cases[] = {
        {"FULLBUILD", "FULLBUILD"},
        {"fullbuild=on", "FULLBUILD=on"},
        {"/FLAGS = 12", "FLAGS=12"},
        {"TCF=/d/x.tcf", "TCF=/d/x.tcf"},
        {"PNMQ", "PNMQ"},
        {"Recover=10", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto o = parse_option(c.text);
        // An unknown option gives no ParsedOption, which the case spells as the empty string.
        EXPECT_EQ(o ? render({*o}) : "", c.parsed) << c.text;
    }
    struct Value {
        const char* value;
        const char* word;
        bool starts;
    };
    // Values match by prefix, ignoring case: "Offline" counts as OFF. "o" is shorter than the
    // word, an empty value matches nothing, and a leading blank is not skipped.
    const Value values[] = {
        {"OFF", "OFF", true}, {"ofF", "OFF", true}, {"Offline", "OFF", true}, {"ON", "OFF", false},
        {"o", "OFF", false},  {"", "ON", false},    {"on", "ON", true},       {" ON", "ON", false},
    };
    for (const Value& v : values)
        EXPECT_EQ(value_starts_with(v.value, v.word), v.starts) << v.value << " " << v.word;
}

}  // namespace
}  // namespace fb::tps
