// Driver options of a table: given in the declaration's driver string or sent
// at run time.
//
// In a driver string every '/' starts an option. The option's name is matched,
// without regard to case, against the start of the text after the slash; then
// blanks, '=', blanks and the value may follow. A value runs to the next '/',
// except the TCF value, which runs to the end of the string. Unknown options
// are ignored. Values are matched by their start without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fb::tps {

enum class DriverOption { DecimalCheck, FullBuild, Flags, Pnm, Pnmq, Tcf };

struct ParsedOption {
    DriverOption option = DriverOption::DecimalCheck;
    bool has_value = false;  // an '=' was given
    std::string value;       // blanks around it removed
};

// One option: the text of a send, or of a driver string after a slash (a
// leading '/' is skipped). Nothing for an unknown option.
std::optional<ParsedOption> parse_option(std::string_view text);
// Every known option of a driver string, in order.
std::vector<ParsedOption> parse_driver_string(std::string_view text);

// Whether a value starts with `word` (without regard to case): "ofF" is OFF.
bool value_starts_with(std::string_view value, std::string_view word);

// The transaction control file named for every file of the process (empty:
// each file uses the default one of its folder).
std::string transaction_control_file();
void set_transaction_control_file(std::string name);

}  // namespace fb::tps
