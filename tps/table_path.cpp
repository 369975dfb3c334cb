/*
 * Splits the name a table is opened by into a physical file and a table name. split_table_path
 * scans each '!' that follows a separator and asks the caller's is_directory whether the part
 * before it is a folder. It splits at the first mark that is not one. Every file part it returns
 * passes through with_default_extension.
 */
#include "tps/table_path.h"

#include "tps/record_kinds.h"

namespace fb::tps {

namespace {

std::string slashes(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

}  // namespace

std::string with_default_extension(std::string_view file) {
    std::string out = slashes(file);
    const std::size_t slash = out.rfind('/');
    // base is where the last part starts: for "/da.ta/books" slash is 6 and base is 7, and no '.'
    // follows, so ".TPS" is added.
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    if (base < out.size() && out.find('.', base) == std::string::npos) {
        out += kDefaultExtension;
    }
    return out;
}

TablePath split_table_path(std::string_view full,
                           const std::function<bool(const std::string&)>& is_directory) {
    for (std::size_t at = full.find('!'); at != std::string_view::npos;
         at = full.find('!', at + 1)) {
        if (at == 0 || (full[at - 1] != '\\' && full[at - 1] != '/')) continue;
        const std::string left = slashes(full.substr(0, at - 1));
        // An empty left part, as in "/!x", splits without asking is_directory.
        if (!left.empty() && is_directory(left)) continue;
        std::string table = upper_table_name(full.substr(at + 1));
        if (table.empty()) table = kUnnamedTable;
        return {with_default_extension(full.substr(0, at - 1)), std::move(table), true};
    }
    return {with_default_extension(full), std::string(kUnnamedTable), false};
}

}  // namespace fb::tps
