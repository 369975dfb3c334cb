/*
 * Tests the tpsutil commands on files the engine itself writes. Most tests call run() in process
 * against an in-memory file system, and one test runs the built executable on a real temporary
 * file. write_sample builds a file with two tables, and BOOK gets two rows, one with a memo. The
 * tests then compare the exact output of tables, dump and def, the error messages and exit
 * statuses, and the fault that check reports after each deliberate damage. A randomised test shows
 * that a damaged file still ends every command with a known status.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/file.h"
#include "platform/memory_file.h"
#include "tps/key_encoder.h"
#include "tps/key_upkeep.h"
#include "tps/memo_segments.h"
#include "tps/pager.h"
#include "tps/record_kinds.h"
#include "tps/table.h"
#include "tps/table_catalog.h"
#include "tps/tpsutil/commands.h"

namespace fb::tps::tpsutil {
namespace {

// Builds one field declaration; size is the field's whole width in bytes, so T:PAIR below has two
// SHORTs in 4 bytes.
FieldDecl field(FieldType type, std::uint16_t offset, std::string label, std::uint16_t size,
                std::uint16_t elements = 1) {
    FieldDecl f;
    f.type = type;
    f.offset = offset;
    f.label = std::move(label);
    f.size = size;
    f.elements = elements;
    return f;
}

// LONG, STRING(10), REAL, DATE, SHORT[2], a STRING over the LONG, a memo.
TableLayout sample_layout() {
    // Offsets run 0, 4, 14, 22, 26, and record_length 30 is the end of T:PAIR (26 + 4); T:RAW
    // reuses bytes 0..3 of T:NUM and does not appear in the dump.
    TableLayout l;
    l.fields.push_back(field(FieldType::Long, 0, "T:NUM", 4));
    FieldDecl name = field(FieldType::String, 4, "T:NAME", 10);
    name.picture = "s10";
    l.fields.push_back(name);
    l.fields.push_back(field(FieldType::Real, 14, "T:SUM", 8));
    l.fields.push_back(field(FieldType::Date, 22, "T:DAY", 4));
    l.fields.push_back(field(FieldType::Short, 26, "T:PAIR", 4, 2));
    FieldDecl over = field(FieldType::String, 0, "T:RAW", 4);
    over.over = true;
    l.fields.push_back(over);
    l.record_length = 30;
    MemoDecl memo;
    memo.label = "T:NOTE";
    memo.size = 300;
    l.memos.push_back(memo);
    KeyDecl key;
    key.label = "T:KEY";
    // Component {0, false} names field index 0 (T:NUM), ascending, as the def output in
    // TablesDefAndDump confirms.
    key.components = {{0, false}};
    l.keys.push_back(key);
    l.oem = true;
    return l;
}

// Lays out one 30-byte record at the offsets of sample_layout in native byte order, padding the
// name with spaces to 10 bytes.
std::string image(std::int32_t num, std::string_view name, double sum, std::uint32_t packed_day,
                  std::int16_t a, std::int16_t b) {
    std::string r(30, '\0');
    std::memcpy(&r[0], &num, 4);
    std::string padded(name);
    padded.resize(10, ' ');
    r.replace(4, 10, padded);
    std::memcpy(&r[14], &sum, 8);
    std::memcpy(&r[22], &packed_day, 4);
    std::memcpy(&r[26], &a, 2);
    std::memcpy(&r[28], &b, 2);
    return r;
}

// Keeps the table's keys current through the engine's key upkeep.
void keep_keys(Pager& pager, Table& t) {
    // The lambda captures both shared pointers, so encoder and upkeep stay alive for as long as
    // the hook does, after keep_keys returns.
    auto encoder = std::make_shared<KeyEncoder>(t.layout(), t.collation());
    auto upkeep = std::make_shared<KeyUpkeep>(pager, t.number(), *encoder);
    t.hooks().keep_keys = [encoder, upkeep](std::uint32_t r, const std::string* old_image,
                                            const std::string* new_image) {
        return upkeep->keep_current(r, old_image, new_image);
    };
}

// Writes the sample table into `path` with the engine: two rows (one with a
// memo), the table named `table`, plus a second table "OTHER".
void write_sample(platform::FileSystem& fs, const std::string& path, const std::string& table) {
    // The final true is passed when the file is written anew; the check test reopens the same file
    // with false.
    std::unique_ptr<Pager> pager;
    ASSERT_TRUE(
        Pager::open(fs, path, platform::Access::ReadWrite, platform::Share::DenyNone, true, pager)
            .ok());
    ASSERT_TRUE(pager->begin_access().ok());
    std::unique_ptr<Table> t;
    ASSERT_TRUE(create_table(*pager, table, sample_layout(), t).ok());
    // Only BOOK gets key upkeep, so its T:KEY entries follow each add; OTHER stays empty.
    keep_keys(*pager, *t);
    std::unique_ptr<Table> other;
    ASSERT_TRUE(create_table(*pager, "OTHER", sample_layout(), other).ok());
    // add() stores the new row number in r; the first row becomes 3, which the memo keys below
    // rely on.
    std::uint32_t r = 0;
    // "Ёжик" in Windows-1251; 31.12.2009.
    ASSERT_TRUE(
        t->add(image(1, "\xA8\xE6\xE8\xEA", 0.1, 31 | 12 << 8 | 2009u << 16, -1, 7), r).ok());
    std::string memo(300, ' ');
    memo.replace(0, 13, "line 1\n\"q\" \xE0\xE1");
    // Each segment from cut_memo goes under memo_key(table, row 3, memo index 0, sequence 0, 1,
    // …); the second insert argument is the key length that splits key from data.
    for (std::size_t s = 0; const auto& seg : cut_memo(memo, true)) {
        const std::string key = memo_key(t->number(), r, 0, static_cast<std::uint16_t>(s++));
        ASSERT_TRUE(pager->insert(key + seg, key.size()).ok());
    }
    // The second row has an empty name, date 0 and no memo, which the dump shows as "", null and
    // "".
    ASSERT_TRUE(t->add(image(-2, "", -1e300, 0, 0, 0), r).ok());
    ASSERT_TRUE(pager->end_access().ok());
    ASSERT_TRUE(pager->close().ok());
}

// Table number 1, rows 3 and 4 (table OTHER is number 2).
const std::string kExpectedDump =
    "{\"rec\":3, \"T:NUM\":1, \"T:NAME\":\"\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\", "
    "\"T:SUM\":0.10000000000000001, \"T:DAY\":\"2009-12-31\", \"T:PAIR\":[-1, 7], "
    "\"T:NOTE\":\"line 1\\n\\\"q\\\" \xD0\xB0\xD0\xB1\"}\n"
    "{\"rec\":4, \"T:NUM\":-2, \"T:NAME\":\"\", \"T:SUM\":-1.0000000000000001e+300, "
    "\"T:DAY\":null, \"T:PAIR\":[0, 0], \"T:NOTE\":\"\"}\n";

// status stays -1 unless the command returns one.
struct Result {
    int status = -1;
    std::string out, err;
};

// Calls the tool's run() directly, capturing both streams so tests can require that errors leave
// out empty.
Result run_in_process(platform::FileSystem& fs, std::vector<std::string> args) {
    std::ostringstream out, err;
    Result r;
    r.status = run(args, fs, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Each test gets a fresh in-memory file system holding /data/books.tps.
class TpsutilTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs_.make_directory("/data").ok());
        write_sample(fs_, "/data/books.tps", "BOOK");
    }
    Result run(std::vector<std::string> args) { return run_in_process(fs_, std::move(args)); }

    platform::MemoryFileSystem fs_;
};

TEST_F(TpsutilTest, TablesDefAndDump) {
    Result r = run({"tables", "/data/books.tps"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "BOOK\nOTHER\n");

    // The lowercase "!book" still reaches table BOOK. The real value 0.1 prints as
    // 0.10000000000000001 and -1e300 as -1.0000000000000001e+300.
    r = run({"dump", "/data/books.tps/!book"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, kExpectedDump);
    // "\!" and the default extension reach the same table.
    EXPECT_EQ(run({"dump", "/data/books.tps\\!BOOK"}).out, kExpectedDump);
    // After the rename only the uppercase ".TPS" exists, yet the path without an extension still
    // opens it.
    ASSERT_TRUE(fs_.rename("/data/books.tps", "/data/books.TPS").ok());
    EXPECT_EQ(run({"dump", "/data/books/!BOOK"}).out, kExpectedDump);

    r = run({"def", "/data/books/!BOOK"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.out.find("\"table\": \"BOOK\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"label\": \"T:NAME\", \"type\": \"STRING\", \"offset\": 4, "
                         "\"size\": 10, \"elements\": 1, \"over\": false, \"picture\": \"s10\"}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"components\": [{\"field\": \"T:NUM\", \"descending\": false}]"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"oem\": true"), std::string::npos);
}

// Every case must fail with kExitError, leave out empty and name its problem in err.
TEST_F(TpsutilTest, ErrorsGoToTheErrorStreamWithANonZeroStatus) {
    ASSERT_TRUE(fs_.set_contents("/data/notes.txt", std::vector<std::uint8_t>(600, 'x')).ok());
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"dump", "/data/missing.tps"}, "File Not Found (error 2)"},
        {{"tables", "/nowhere/books.tps"}, "Path Not Found (error 3)"},
        {{"dump", "/data/books.tps/!NOSUCH"}, "the file has no table \"NOSUCH\""},
        {{"dump", "/data/books.tps"}, "the file has no table \"UNNAMED\""},
        {{"def", "/data/notes.txt"}, "not a TPS file, Invalid Data File (error 36)"},
        {{"check", "/data"}, "is a folder"},
        {{"frobnicate", "/data/books.tps"}, "unknown command"},
        {{"dump"}, "Usage: tpsutil"},
        {{}, "Usage: tpsutil"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, kExitError) << c.message;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Help, alone or after a command, is written to out with kExitOk and nothing in err.
    for (const auto& args : {std::vector<std::string>{"--help"}, {"dump", "--help"}}) {
        const Result help = run(args);
        EXPECT_EQ(help.status, kExitOk);
        EXPECT_NE(help.out.find("dump PATH"), std::string::npos);
        EXPECT_TRUE(help.err.empty());
    }
}

// Each case damages a fresh copy of the sample through the engine, then expects check to print
// exactly one fault line.
TEST_F(TpsutilTest, CheckFindsTheFirstFault) {
    Result r = run({"check", "/data/books.tps"});
    EXPECT_EQ(r.status, kExitOk) << r.out << r.err;
    EXPECT_EQ(r.out, "ok\n");

    using Damage = std::function<void(Pager&, Table&)>;
    // BOOK was created first, so its table number is 1 and its prefix shows as 00000001 in the
    // fault messages.
    const std::uint32_t t = 1;  // table BOOK; its rows are 3 and 4
    struct Case {
        const char* what;
        Damage damage;
        const char* fault;
    } cases[] = {
        {"row count",
         [](Pager&, Table& b) {
             // Sets the stored row count to 5 while only rows 3 and 4 exist.
             ASSERT_TRUE(b.write_counter(kRowsCounter, {5, 0}).ok());
         },
         "table BOOK: row count 5 but 2 rows"},
        {"rows' counter record",
         [&](Pager& p, Table&) { ASSERT_TRUE(p.erase(counter_key(t, kRowsCounter)).ok()); },
         "table BOOK: the rows' counter record is missing"},
        {"short row",
         [&](Pager& p, Table&) {
             ASSERT_TRUE(p.erase(row_key(t, 4)).ok());
             // The replacement row keeps the 9-byte row key but carries only 5 bytes of data.
             ASSERT_TRUE(p.insert(row_key(t, 4) + "short", 9).ok());
         },
         "table BOOK: row 4 holds 5 bytes, the record length is 30"},
        {"entry count",
         [](Pager&, Table& b) {
             // Counter 0 is the entry count of key 1, which holds 2 entries.
             ASSERT_TRUE(b.write_counter(0, {3, 0}).ok());
         },
         "table BOOK: key 1 (T:KEY): entry count 3 but 2 entries"},
        {"row without its entry",
         [&](Pager& p, Table& b) {
             // The erased entry is key index byte 00 then T:NUM 1 as 80000001; the expected
             // message for row 4's T:NUM of -2 shows that value as 7FFFFFFE, with the top bit
             // flipped. The count is lowered to 1 so only the missing entry is reported.
             ASSERT_TRUE(p.erase(table_prefix(t) + std::string("\x00\x80\x00\x00\x01", 5)).ok());
             ASSERT_TRUE(b.write_counter(0, {1, 0}).ok());
         },
         "table BOOK: key 1 (T:KEY): row 3 has no entry"},
        {"row without its entry, but the key is incomplete from there",
         [&](Pager& p, Table& b) {
             ASSERT_TRUE(p.erase(table_prefix(t) + std::string("\x00\x80\x00\x00\x01", 5)).ok());
             // Same damage, but the second counter value 3 marks the key as incomplete from row 3,
             // so check reports nothing.
             ASSERT_TRUE(b.write_counter(0, {1, 3}).ok());
         },
         nullptr},
        {"entry without its row",
         [&](Pager& p, Table& b) {
             const std::string key = table_prefix(t) + std::string("\x00\x80\x00\x00\x32", 5);
             // Adds an entry whose data names row 99 and raises the count to 3, so the only fault
             // is the entry pointing at a missing row.
             ASSERT_TRUE(p.insert(key + std::string("\x00\x00\x00\x63", 4), key.size()).ok());
             ASSERT_TRUE(b.write_counter(0, {3, 0}).ok());
         },
         "table BOOK: key 1 (T:KEY): entry 000000010080000032 has no row"},
        {"entry that does not match its row",
         [&](Pager& p, Table&) {
             // Row 4 now holds T:NUM 5 while its entry still encodes -2 (7FFFFFFE), so the two no
             // longer match.
             std::string row = image(5, "", -1e300, 0, 0, 0);
             ASSERT_TRUE(p.erase(row_key(t, 4)).ok());
             ASSERT_TRUE(p.insert(row_key(t, 4) + row, 9).ok());
         },
         "table BOOK: key 1 (T:KEY): entry 00000001007FFFFFFE does not match row 4"},
        {"memo segment without its row",
         [&](Pager& p, Table&) {
             const std::string key = memo_key(t, 99, 0, 0);
             ASSERT_TRUE(p.insert(key + "x", key.size()).ok());
         },
         "table BOOK: memo segment 00000001FC00000063000000 belongs to no row"},
        {"segment of an undeclared memo",
         [&](Pager& p, Table&) {
             // Memo index 1 is the second memo; the messages count keys and memos from 1, so it
             // reports memo 2 against 1 declared.
             const std::string key = memo_key(t, 3, 1, 0);
             ASSERT_TRUE(p.insert(key + "x", key.size()).ok());
         },
         "table BOOK: row 3 has segments of memo 2, the table declares 1"},
    };
    // A new file system for each case keeps one damage from adding to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MemoryFileSystem fs;
        ASSERT_TRUE(fs.make_directory("/data").ok());
        write_sample(fs, "/data/books.tps", "BOOK");
        {
            std::unique_ptr<Pager> pager;
            ASSERT_TRUE(Pager::open(fs, "/data/books.tps", platform::Access::ReadWrite,
                                    platform::Share::DenyNone, false, pager)
                            .ok());
            ASSERT_TRUE(pager->begin_access().ok());
            std::unique_ptr<Table> book;
            ASSERT_TRUE(open_table(*pager, "BOOK", {}, book).ok());
            c.damage(*pager, *book);
            ASSERT_TRUE(pager->end_access().ok());
            ASSERT_TRUE(pager->close().ok());
        }
        r = run_in_process(fs, {"check", "/data/books.tps"});
        if (c.fault == nullptr) {
            EXPECT_EQ(r.status, kExitOk) << r.out;
            EXPECT_EQ(r.out, "ok\n");
        } else {
            // A found fault gives kExitFault, distinct from kExitError, and goes to out rather
            // than err.
            EXPECT_EQ(r.status, kExitFault) << r.err;
            EXPECT_EQ(r.out, std::string(c.fault) + "\n");
            // Only the named table is checked when the PATH names one.
            EXPECT_EQ(run_in_process(fs, {"check", "/data/books.tps/!OTHER"}).status, kExitOk);
        }
    }
}

TEST(TpsutilDamage, DamagedFilesEndInAnErrorNotACrash) {
    // Bytes of a good file changed at random: every command ends with a
    // status and, for an error, a message (a damaged tree once made the table
    // list run on forever).
    std::uint32_t seed = 777;
    // A fixed-seed linear congruential generator, with the multiplier and increment of the classic
    // rand(), returns 15 bits, so every run damages the same bytes.
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    platform::MemoryFileSystem fs;
    ASSERT_TRUE(fs.make_directory("/data").ok());
    write_sample(fs, "/data/books.tps", "BOOK");
    const auto good = fs.contents("/data/books.tps");
    for (int i = 0; i < 1000; ++i) {
        auto bytes = good;
        // Changes 1 to 4 bytes per copy, 1000 copies in all.
        const int changes = 1 + rnd() % 4;
        for (int c = 0; c < changes; ++c) {
            bytes[rnd() % bytes.size()] = static_cast<std::uint8_t>(rnd());
        }
        ASSERT_TRUE(fs.set_contents("/data/x.tps", bytes).ok());
        for (const char* command : {"check", "dump", "def", "tables"}) {
            const Result r = run_in_process(fs, {command, "/data/x.tps/!BOOK"});
            // Any status other than the three known ones, or an error without a message, fails the
            // test.
            ASSERT_TRUE(r.status == kExitOk || r.status == kExitFault || r.status == kExitError);
            ASSERT_TRUE(r.status != kExitError || !r.err.empty()) << command;
        }
    }
}

// The built executable, on a real file the engine wrote.
TEST(TpsutilBinary, DumpsAFileTheEngineWrote) {
    // mkdtemp replaces the XXXXXX in place and returns null on failure.
    char dir_template[] = "/tmp/tpsutil_test_XXXXXX";
    const char* dir = mkdtemp(dir_template);
    ASSERT_NE(dir, nullptr);
    const std::string path = std::string(dir) + "/books.tps";
    // The table is named UNNAMED, the name dump uses when the path gives no "!table", so the plain
    // file path below reaches it.
    write_sample(platform::os_file_system(), path, "UNNAMED");

    auto run_binary = [&](const std::string& args) {
        const std::string out_file = std::string(dir) + "/out.txt";
        const std::string err_file = std::string(dir) + "/err.txt";
        // TPSUTIL_BINARY must be defined by the build. Every path is single-quoted for the shell,
        // and out and err go to files that are read back.
        const std::string command = std::string("'") + TPSUTIL_BINARY + "' " + args + " >'" +
                                    out_file + "' 2>'" + err_file + "'";
        Result r;
        const int raw = std::system(command.c_str());
        // A command ended by a signal leaves status -1.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream o(out_file), e(err_file);
        std::stringstream so, se;
        so << o.rdbuf();
        se << e.rdbuf();
        r.out = so.str();
        r.err = se.str();
        return r;
    };

    Result r = run_binary("dump '" + path + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kExpectedDump);
    r = run_binary("check '" + path + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok\n");
    r = run_binary("dump '" + std::string(dir) + "/nothing.tps'");
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("File Not Found"), std::string::npos) << r.err;

    // The three files are removed first because rmdir only removes an empty folder.
    for (const char* f : {"/books.tps", "/out.txt", "/err.txt"}) {
        std::remove((std::string(dir) + f).c_str());
    }
    rmdir(dir);
}

}  // namespace
}  // namespace fb::tps::tpsutil
