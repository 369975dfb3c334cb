/*
 * Checks split_table_path against a fixed folder set. Each case gives the full name and the
 * expected file and table. A stub is_directory answers from that set, so the result never depends
 * on the real disk.
 */
#include "tps/table_path.h"

#include <gtest/gtest.h>

#include <set>

namespace fb::tps {
namespace {

TEST(TablePath, SplitsAtTheFirstMarkWhoseLeftPartIsNotAFolder) {
    const std::set<std::string> folders = {"/data", "C:/BOOKS", "/data/x!y"};
    // Only exact matches count as folders, after the code has turned backslashes into slashes;
    // "C:/BOOKS" matches for "C:\\BOOKS\\!jop.tps".
    auto is_dir = [&](const std::string& p) { return folders.count(p) > 0; };
    struct Case {
        const char* full;
        const char* file;
        const char* table;
    } cases[] = {
        {"/data/books.tps", "/data/books.tps", "UNNAMED"},
        {"/data/books", "/data/books.TPS", "UNNAMED"},
        {"/data/books.tps/!sec.tps", "/data/books.tps", "SEC.TPS"},
        {"/data/books.tps\\!Sec.Tps", "/data/books.tps", "SEC.TPS"},
        {"/data/!sec.tps", "/data/!sec.tps", "UNNAMED"},  // "/data" is a folder
        {"C:\\BOOKS\\!jop.tps", "C:/BOOKS/!jop.tps", "UNNAMED"},
        {"C:\\BOOKS\\ALL\\!jop.tps", "C:/BOOKS/ALL.TPS", "JOP.TPS"},
        {"/data/books.tps/!UNNAMED", "/data/books.tps", "UNNAMED"},
        {"/data/books.tps/!", "/data/books.tps", "UNNAMED"},
        {"/data/books/!a/!b", "/data/books.TPS", "A/!B"},
        {"/data/books!x", "/data/books!x.TPS", "UNNAMED"},  // no separator before '!'
        {"/da.ta/books", "/da.ta/books.TPS", "UNNAMED"},    // the extension is the last part's
    };
    // Every case runs through the same three checks, with the full name attached to each failure
    // message.
    for (const auto& c : cases) {
        const TablePath p = split_table_path(c.full, is_dir);
        EXPECT_EQ(p.file, c.file) << c.full;
        EXPECT_EQ(p.table, c.table) << c.full;
        // A case expects a split exactly when the full name has a '!' and the expected file has
        // none. "/data/!sec.tps" keeps its '!' in the file, so no split is expected;
        // "/data/books!x" has no separator before the '!', so none is expected either.
        EXPECT_EQ(p.split, std::string_view(c.full).find('!') != std::string_view::npos &&
                               std::string_view(c.file).find('!') == std::string_view::npos)
            << c.full;
    }
}

}  // namespace
}  // namespace fb::tps
