// tpsutil keys, load, build and pack, run as the built executable on real
// files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// status is the child's exit code, or -1 when it did not exit normally; out and err hold all it
// wrote to standard output and error.
struct Result {
    int status = -1;
    std::string out, err;
};

class TpsutilLoadTest : public ::testing::Test {
  protected:
    // mkdtemp gives each test a fresh directory, so tests never share files; file_ is the TPS file
    // most tests load into.
    void SetUp() override {
        char dir_template[] = "/tmp/tpsutil_load_XXXXXX";
        const char* dir = mkdtemp(dir_template);
        ASSERT_NE(dir, nullptr);
        dir_ = dir;
        file_ = dir_ + "/books.tps";
    }
    // remove_all deletes the directory together with every file the commands made in it.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the executable with `args`, `input` on its standard input.
    Result tpsutil(const std::string& args, const std::string& input = "") {
        // std::system returns only the exit status, so the streams go through files in the test
        // directory; input is written in binary mode so bytes and line ends reach the child
        // unchanged.
        const std::string in_file = dir_ + "/in.txt";
        const std::string out_file = dir_ + "/out.txt";
        const std::string err_file = dir_ + "/err.txt";
        std::ofstream(in_file, std::ios::binary) << input;
        // TPSUTIL_BINARY names the executable; every path is single-quoted for the shell, so a
        // path must not itself contain a single quote.
        const std::string command = std::string("'") + TPSUTIL_BINARY + "' " + args + " <'" +
                                    in_file + "' >'" + out_file + "' 2>'" + err_file + "'";
        Result r;
        const int raw = std::system(command.c_str());
        // WIFEXITED and WEXITSTATUS decode the wait status that std::system returns; a child ended
        // by a signal leaves -1.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream o(out_file, std::ios::binary), e(err_file, std::ios::binary);
        std::stringstream so, se;
        so << o.rdbuf();
        se << e.rdbuf();
        r.out = so.str();
        r.err = se.str();
        return r;
    }

    // Single quotes keep a backslash literal, so a path such as books.tps\!Extra reaches tpsutil
    // as one word.
    std::string q(const std::string& path) const { return "'" + path + "'"; }

    std::string dir_, file_;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A dump line without its record number.
std::string without_rec(const std::string& line) {
    // A dump line opens with the record number and ", ", so cutting at the first comma-space
    // leaves the remaining members and the closing brace; a line without one is kept whole.
    const auto comma = line.find(", ");
    return comma == std::string::npos ? line : line.substr(comma + 2);
}

std::vector<std::string> records_of(const std::string& dump) {
    std::vector<std::string> out;
    for (const auto& line : lines_of(dump)) {
        const auto colon = line.find(':');
        // The record number is the text between the first ':' and the first ',': {"rec":12,
        // "JOP:KOD":1} gives "12".
        out.push_back(line.substr(colon + 1, line.find(',') - colon - 1));
    }
    return out;
}

// A JOP row as dump prints it (after "rec"); the fields not given are cleared.
std::string jop_dump(unsigned kod, const std::string& date, const std::string& summa,
                     const std::string& name) {
    // SUMMA comes as text, so the exact printed form of a real, such as -1.0000000000000001e+300,
    // can be expected.
    return "\"JOP:KOD\":" + std::to_string(kod) + ", \"JOP:DATE1\":" + date +
           ", \"JOP:K_OP\":0, \"JOP:DEB\":\"\", \"JOP:KRE\":\"\", \"JOP:VAL\":\"\", "
           "\"JOP:KURS\":0, \"JOP:SUMMA_V\":0, \"JOP:SUMMA\":" +
           summa +
           ", \"JOP:K_GTV\":0, \"JOP:K_TOV\":0, \"JOP:K_PRO\":0, \"JOP:K_STR\":0, "
           "\"JOP:NAME\":\"" +
           name +
           "\", \"JOP:R_LONG1\":0, \"JOP:R_LONG2\":0, \"JOP:R_REAL1\":0, \"JOP:R_REAL2\":0, "
           "\"JOP:R_STR1\":\"\", \"JOP:R_STR2\":\"\"}";
}

// "Оплата за квартиру" and "Ёлка".
const std::string kRent =
    "\xD0\x9E\xD0\xBF\xD0\xBB\xD0\xB0\xD1\x82\xD0\xB0 \xD0\xB7\xD0\xB0 "
    "\xD0\xBA\xD0\xB2\xD0\xB0\xD1\x80\xD1\x82\xD0\xB8\xD1\x80\xD1\x83";
const std::string kTree = "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0";

// These rows cover a lower-case member name, an ignored rec, a blank line that must not count, a
// null DATE, a real at 17 digits, and escaped tab and quote in text; every member not named stays
// cleared.
const std::string kJopRows =
    "{\"JOP:KOD\":1, \"jop:date1\":\"2024-03-15\", \"JOP:SUMMA\":1250.5, \"JOP:NAME\":\"" + kRent +
    "\"}\n"
    "{\"rec\":77, \"JOP:KOD\":2, \"JOP:DATE1\":\"2023-12-31\", \"JOP:SUMMA\":-3.25, "
    "\"JOP:NAME\":\"" +
    kTree +
    "\"}\n"
    "\n"
    "{\"JOP:KOD\":3, \"JOP:DATE1\":null, \"JOP:SUMMA\":0.10000000000000001}\n"
    "{\"JOP:KOD\":4, \"JOP:DATE1\":\"2024-01-01\", \"JOP:SUMMA\":-1e300, "
    "\"JOP:NAME\":\"tab\\tq\\\"\"}\n";

TEST_F(TpsutilLoadTest, LoadedRowsDumpBackEqual) {
    for (const char* tx : {"", " --tx"}) {
        SCOPED_TRACE(tx);
        std::filesystem::remove(file_);
        // Each pass removes the file first so load creates it; the --tx pass adds the same rows in
        // one transaction and must dump identically.
        Result r = tpsutil("load " + q(file_) + " jop" + tx, kJopRows);
        ASSERT_EQ(r.status, 0) << r.err;
        r = tpsutil("dump " + q(file_));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> want = {
            jop_dump(1, "\"2024-03-15\"", "1250.5", kRent),
            jop_dump(2, "\"2023-12-31\"", "-3.25", kTree),
            jop_dump(3, "null", "0.10000000000000001", ""),
            jop_dump(4, "\"2024-01-01\"", "-1.0000000000000001e+300", "tab\\tq\\\""),
        };
        const auto got = lines_of(r.out);
        ASSERT_EQ(got.size(), want.size()) << r.out;
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(without_rec(got[i]), want[i]);

        // What dump prints loads again into the same rows.
        const std::string copy = dir_ + "/copy.tps";
        std::filesystem::remove(copy);
        // Feeding dump's own output, rec members included, into a new file checks that load
        // accepts the shape dump prints.
        Result c = tpsutil("load " + q(copy) + " JOP", r.out);
        ASSERT_EQ(c.status, 0) << c.err;
        c = tpsutil("dump " + q(copy));
        const auto again = lines_of(c.out);
        ASSERT_EQ(again.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(without_rec(again[i]), want[i]);
        EXPECT_EQ(tpsutil("check " + q(file_)).out, "ok\n");
    }
}

TEST_F(TpsutilLoadTest, CreatesTheTableAsTheProgramDeclaresIt) {
    // The part after \! names a table inside books.tps, listed below as EXTRA, and a plain path
    // gives the table listed as UNNAMED; empty input still creates the table.
    ASSERT_EQ(tpsutil("load " + q(file_ + "\\!Extra") + " SEC", "").status, 0);
    ASSERT_EQ(tpsutil("load " + q(file_) + " JOP", "").status, 0);
    EXPECT_EQ(tpsutil("tables " + q(file_)).out, "EXTRA\nUNNAMED\n");
    const Result def = tpsutil("def " + q(file_));
    // The created declaration carries the OEM attribute and the layout's keys, such as JOP:KEY2.
    EXPECT_NE(def.out.find("\"oem\": true"), std::string::npos) << def.out;
    EXPECT_NE(def.out.find("\"label\": \"JOP:KEY2\""), std::string::npos) << def.out;
    // An existing table of another declaration is not written to.
    const Result r = tpsutil("load " + q(file_) + " SBY", "{}\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("47"), std::string::npos) << r.err;
    // FNM is not a layout load knows, so the command is refused.
    EXPECT_NE(tpsutil("load " + q(file_) + " FNM", "").status, 0);
}

TEST_F(TpsutilLoadTest, KeysListRecordsInKeyOrder) {
    // KOD 10 to 14 become records 0 to 4 in dump order; the dates and sums are chosen so KEY2 and
    // KEY3 each order them unlike KEY1.
    const std::string rows =
        "{\"JOP:KOD\":10, \"JOP:DATE1\":\"2024-03-15\", \"JOP:SUMMA\":5}\n"
        "{\"JOP:KOD\":11, \"JOP:DATE1\":\"1999-12-31\", \"JOP:SUMMA\":-7.5}\n"
        "{\"JOP:KOD\":12, \"JOP:DATE1\":\"2024-03-02\", \"JOP:SUMMA\":-0.25}\n"
        "{\"JOP:KOD\":13, \"JOP:DATE1\":\"2024-03-15\", \"JOP:SUMMA\":1e6}\n"
        "{\"JOP:KOD\":14, \"JOP:DATE1\":\"2001-01-09\", \"JOP:SUMMA\":-1e6}\n";
    ASSERT_EQ(tpsutil("load " + q(file_) + " JOP", rows).status, 0);
    const auto rec = records_of(tpsutil("dump " + q(file_)).out);
    ASSERT_EQ(rec.size(), 5u);
    // order turns row indexes into the expected keys output, one record number per line.
    auto order = [&](std::initializer_list<int> rows_in_order) {
        std::string s;
        for (const int i : rows_in_order)
            s += rec[static_cast<std::size_t>(i)] + "\n";
        return s;
    };
    struct Case {
        const char* key;
        std::string want;
    };
    // A key can be named by its label in any case or by its number, so JOP:KEY2, jop:key2 and 2
    // must give one order.
    const Case cases[] = {
        {"JOP:KEY2", order({1, 4, 2, 0, 3})},  // DATE, duplicates in record order
        {"jop:key2", order({1, 4, 2, 0, 3})}, {"2", order({1, 4, 2, 0, 3})},
        {"JOP:KEY3", order({4, 1, 2, 0, 3})},  // REAL, negatives first
        {"JOP:KEY1", order({0, 1, 2, 3, 4})},
    };
    for (const auto& c : cases) {
        const Result r = tpsutil("keys " + q(file_) + " " + c.key);
        EXPECT_EQ(r.status, 0) << c.key << ": " << r.err;
        EXPECT_EQ(r.out, c.want) << c.key;
    }
    // A number past the layout's keys, 0, and a label without its prefix are all unknown: status
    // 2, nothing on standard output, and the name quoted in the error.
    for (const char* unknown : {"JOP:KEY9", "9", "0", "KEY2"}) {
        const Result r = tpsutil("keys " + q(file_) + " " + unknown);
        EXPECT_EQ(r.status, 2) << unknown;
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(std::string("no key \"") + unknown + "\""), std::string::npos)
            << r.err;
    }
}

TEST_F(TpsutilLoadTest, AMalformedLineIsRefusedByNumberAndTheRowsBeforeItStay) {
    const std::string good =
        "{\"JOP:KOD\":1, \"JOP:NAME\":\"a\"}\n{\"JOP:KOD\":2, \"JOP:NAME\":\"b\"}\n";
    struct Case {
        std::string line;
        std::string why;
    };
    const Case cases[] = {
        {"{\"JOP:KOD\":3, \"JOP:NAME\":\"c\"", "'}' expected"},
        {"[1, 2]", "JSON object"},
        {"{\"JOP:KOD\":3, \"JOP:KOD\":4}", "given twice"},
        {"{\"JOP:NOPE\":1}", "JOP:NOPE"},
        {"{\"JOP:K_OP\":40000}", "out of the field's range"},
        {"{\"JOP:KOD\":-1}", "out of the field's range"},
        {"{\"JOP:KOD\":1.5}", "whole number"},
        {"{\"JOP:DATE1\":\"2023-02-29\"}", "no such date"},
        {"{\"JOP:DATE1\":\"15.03.2024\"}", "YYYY-MM-DD"},
        {"{\"JOP:DEB\":\"1234567890\"}", "longer than the field"},
        {"{\"JOP:NAME\":\"\xE2\x82\xAC\xF0\x9F\x98\x80\"}", "Windows-1251"},
        {"{\"JOP:SUMMA\":\"12\"}", "a number expected"},
        {"{\"JOP:NAME\":5}", "text expected"},
    };
    for (const char* tx : {"", " --tx"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line + tx);
            std::filesystem::remove(file_);
            const std::string input = good + c.line + "\n{\"JOP:KOD\":9}\n";
            const Result r = tpsutil("load " + q(file_) + " JOP" + tx, input);
            // The --tx pass must end the same way: a malformed line calls finish(true), which
            // commits the rows before it.
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find("line 3: "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
            const Result d = tpsutil("dump " + q(file_));
            const auto rows = lines_of(d.out);
            ASSERT_EQ(rows.size(), 2u) << d.out;
            EXPECT_NE(rows[1].find("\"JOP:KOD\":2,"), std::string::npos);
            EXPECT_EQ(tpsutil("check " + q(file_)).out, "ok\n");
        }
    }
}

TEST_F(TpsutilLoadTest, ARowAUniqueKeyRefusesLeavesNothingBehind) {
    for (const char* tx : {"", " --tx"}) {
        SCOPED_TRACE(tx);
        std::filesystem::remove(file_);
        ASSERT_EQ(tpsutil("load " + q(file_) + " JOP", "{\"JOP:KOD\":5}\n").status, 0);
        const Result r = tpsutil("load " + q(file_) + " JOP" + tx,
                                 "{\"JOP:KOD\":6, \"JOP:K_STR\":1}\n"
                                 "{\"JOP:KOD\":5, \"JOP:K_STR\":2}\n"
                                 "{\"JOP:KOD\":7}\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("line 2: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("40"), std::string::npos) << r.err;
        const auto rows = lines_of(tpsutil("dump " + q(file_)).out);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_NE(rows[1].find("\"JOP:KOD\":6,"), std::string::npos);
        // The refused row left no entry in any key (the first row's K_STR is
        // 0, which the key leaves out).
        EXPECT_EQ(tpsutil("keys " + q(file_) + " JOP:KEY5").out, records_of(rows[1])[0] + "\n");
        EXPECT_EQ(tpsutil("check " + q(file_)).out, "ok\n");
    }
}

TEST_F(TpsutilLoadTest, MemosAndBlobsLoadFromTheShapeDumpPrints) {
    // FBD's memo as text ("Заметка" and a line break), STR's blob as base64.
    const std::string note = "\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0\\nend";
    const Result d = tpsutil("def " + q(file_ + "\\!F") + " FBD");
    (void)d;
    // FBD goes into table F and STR into table S of the same file, each created by its own load.
    ASSERT_EQ(
        tpsutil("load " + q(file_ + "\\!F") + " FBD", "{\"FBD:TDK\":\"" + note + "\"}\n").status,
        0);
    Result r = tpsutil("dump " + q(file_ + "\\!F"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"FBD:TDK\":\"" + note + "\""), std::string::npos) << r.out;

    // "AAEC/w==" is the bytes 00 01 02 FF.
    r = tpsutil("load " + q(file_ + "\\!S") + " STR",
                "{\"STR:KOD\":1, \"STR:FOT\":\"AAEC/w==\"}\n{\"STR:KOD\":2}\n");
    ASSERT_EQ(r.status, 0) << r.err;
    r = tpsutil("dump " + q(file_ + "\\!S"));
    const auto rows = lines_of(r.out);
    ASSERT_EQ(rows.size(), 2u) << r.out;
    EXPECT_NE(rows[0].find("\"STR:FOT\":\"AAEC/w==\""), std::string::npos) << rows[0];
    // The row with no STR:FOT dumps its blob as an empty string.
    EXPECT_NE(rows[1].find("\"STR:FOT\":\"\""), std::string::npos) << rows[1];
    r = tpsutil("load " + q(file_ + "\\!S") + " STR", "{\"STR:FOT\":\"not base64!\"}\n");
    // The reason names the line and then the member before the cause.
    EXPECT_NE(r.err.find("line 1: STR:FOT: malformed base64"), std::string::npos) << r.err;
    EXPECT_EQ(tpsutil("check " + q(file_)).out, "ok\n");
}

TEST_F(TpsutilLoadTest, BuildAndPackLeaveACheckedFile) {
    std::string rows;
    // Three hundred rows with 200-character names give build and pack far more than a few records;
    // SUMMA is i % 17, so every seventeenth row has a sum of 0.
    for (int i = 1; i <= 300; ++i)
        rows += "{\"JOP:KOD\":" + std::to_string(i) + ", \"JOP:SUMMA\":" + std::to_string(i % 17) +
                ", \"JOP:NAME\":\"" + std::string(200, 'x') + "\"}\n";
    ASSERT_EQ(tpsutil("load " + q(file_) + " JOP", rows).status, 0);
    const std::string dump = tpsutil("dump " + q(file_)).out;
    const std::string by_sum = tpsutil("keys " + q(file_) + " JOP:KEY3").out;

    Result r = tpsutil("build " + q(file_));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tpsutil("check " + q(file_)).out, "ok\n");
    r = tpsutil("pack " + q(file_ + "\\!UNNAMED"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tpsutil("check " + q(file_)).out, "ok\n");
    // Build and pack must leave the records and KEY3's order exactly as they were.
    EXPECT_EQ(tpsutil("dump " + q(file_)).out, dump);
    EXPECT_EQ(tpsutil("keys " + q(file_) + " JOP:KEY3").out, by_sum);
    // i % 17 is 0 for i = 17, 34, ..., 289, which is 17 rows, leaving 283 in the key.
    EXPECT_EQ(lines_of(by_sum).size(), 300u - 17u);  // sums of 0 are left out of the key

    r = tpsutil("build " + q(dir_ + "/nothing.tps"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("File Not Found"), std::string::npos) << r.err;
}

// The JOP:KOD values of a dump, in record order.
std::vector<long> kods_of(const std::string& dump) {
    std::vector<long> out;
    for (const auto& line : lines_of(dump)) {
        const auto at = line.find("\"JOP:KOD\":");
        // at + 10 skips the ten characters of "JOP:KOD": and stol stops at the comma; a line
        // without KOD records -1.
        out.push_back(at == std::string::npos ? -1 : std::stol(line.substr(at + 10)));
    }
    return out;
}

TEST_F(TpsutilLoadTest, ARowWithoutItsNumberIsNumberedAsTheProgramNumbersIt) {
    for (const char* tx : {"", " --tx"}) {
        SCOPED_TRACE(tx);
        std::filesystem::remove(file_);
        // Rows with KOD missing, 0 or null get the highest KOD so far plus 1: 1 and 2 in the empty
        // table, 11 after 10, then 12, because the 5 loaded in between is not the highest.
        const Result r = tpsutil("load " + q(file_) + " JOP" + tx,
                                 "{\"JOP:NAME\":\"a\"}\n"
                                 "{\"JOP:KOD\":0, \"JOP:NAME\":\"b\"}\n"
                                 "{\"JOP:KOD\":10}\n"
                                 "{\"JOP:KOD\":null, \"JOP:NAME\":\"c\"}\n"
                                 "{\"JOP:KOD\":5}\n"
                                 "{\"JOP:NAME\":\"d\"}\n");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(kods_of(tpsutil("dump " + q(file_)).out),
                  (std::vector<long>{1, 2, 10, 11, 5, 12}));
        // A number given twice is still refused, not renumbered.
        const Result again = tpsutil("load " + q(file_) + " JOP" + tx, "{\"JOP:KOD\":10}\n");
        EXPECT_EQ(again.status, 2);
        EXPECT_NE(again.err.find("line 1: "), std::string::npos) << again.err;
        EXPECT_EQ(tpsutil("check " + q(file_)).out, "ok\n");
    }
}

// Two load processes into one file at once: every row of both is there, once, and the numbers
// the loads drew are all different.
TEST_F(TpsutilLoadTest, TwoLoadsAtOnceAddEveryRowWithNumbersOfTheirOwn) {
    const int rows = 150;
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "new file" : "existing file");
        std::filesystem::remove(file_);
        // In the existing-file pass the seed holds KOD 1000000, so every drawn number is above it,
        // while the explicit ones, p*1000 + i, reach at most 2147.
        if (!fresh) {
            // Numbers drawn from now on are above 1000000.
            const std::string seed = "{\"JOP:KOD\":1000000, \"JOP:NAME\":\"first\"}\n";
            ASSERT_EQ(tpsutil("load " + q(file_) + " JOP", seed).status, 0);
        }
        std::string command;
        for (int p = 1; p <= 2; ++p) {
            const std::string base = dir_ + "/p" + std::to_string(p);
            std::ofstream in(base + ".in", std::ios::binary);
            for (int i = 0; i < rows; ++i) {
                // In a file that has rows, every third row brings its own number, below
                // every number drawn.
                in << "{";
                if (!fresh && i % 3 == 0) in << "\"JOP:KOD\":" << (p * 1000 + i) << ", ";
                in << "\"JOP:NAME\":\"p" << p << "-" << i << "\"}\n";
            }
            // Both loads run as background subshells and a plain wait joins them; wait alone
            // reports 0, so each load's own status is written to its .status file.
            command += "('" + std::string(TPSUTIL_BINARY) + "' load " + q(file_) + " JOP <'" +
                       base + ".in' >'" + base + ".out' 2>'" + base + ".err'; echo $? >'" + base +
                       ".status') & ";
        }
        command += "wait";
        ASSERT_EQ(std::system(command.c_str()), 0);
        for (int p = 1; p <= 2; ++p) {
            const std::string base = dir_ + "/p" + std::to_string(p);
            std::ifstream status(base + ".status"), err(base + ".err");
            std::stringstream e;
            e << err.rdbuf();
            int code = -1;
            status >> code;
            EXPECT_EQ(code, 0) << e.str();
        }
        const std::string dump = tpsutil("dump " + q(file_)).out;
        const auto lines = lines_of(dump);
        // Every row of both loads appears, plus the seed row in the existing file.
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(2 * rows + (fresh ? 0 : 1)));
        std::map<std::string, int> names;
        for (const auto& line : lines) {
            const auto at = line.find("\"JOP:NAME\":\"");
            ASSERT_NE(at, std::string::npos);
            // at + 12 skips the twelve characters of "JOP:NAME":" and the name runs to the next
            // quote; each p-i name must occur exactly once.
            ++names[line.substr(at + 12, line.find('"', at + 12) - at - 12)];
        }
        for (int p = 1; p <= 2; ++p) {
            for (int i = 0; i < rows; ++i) {
                EXPECT_EQ(names["p" + std::to_string(p) + "-" + std::to_string(i)], 1)
                    << "p" << p << "-" << i;
            }
        }
        auto kods = kods_of(dump);
        std::sort(kods.begin(), kods.end());
        // After sorting, no two neighbours may be equal, so the loads drew no number twice;
        // front() above 0 shows no row kept KOD 0.
        EXPECT_EQ(std::adjacent_find(kods.begin(), kods.end()), kods.end());
        EXPECT_GT(kods.front(), 0);
        EXPECT_EQ(tpsutil("check " + q(file_)).out, "ok\n");
    }
}

}  // namespace
