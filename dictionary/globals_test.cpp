/*
 * Exercises the program-wide variables: their cleared start state, the file names built from the
 * path, fixed-width text, whether path and names stay consistent under concurrent writers, and the
 * two reset methods. Because globals() is one shared instance, every fixture test clears it before
 * and after.
 */
#include "dictionary/globals.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace fb::dict {
namespace {

class GlobalsTest : public ::testing::Test {
  protected:
    void SetUp() override { globals().clear(); }
    void TearDown() override { globals().clear(); }
};

TEST_F(GlobalsTest, StartClearedToSpacesAndZero) {
    Globals& g = globals();
    EXPECT_EQ(g.P_BAZA(), std::string(255, ' '));
    EXPECT_EQ(g.file_name(FileId::SEC), std::string(255, ' '));
    EXPECT_EQ(g.file_name(FileId::SBY), std::string(70, ' '));
    // FNM is not a TPS file, so it has no name variable and reads as empty.
    EXPECT_EQ(g.file_name(FileId::FNM), "");
    EXPECT_EQ(g.K_SBYD.get(), "         ");
    EXPECT_EQ(g.TYP_D.get(), " ");
    EXPECT_EQ(g.N_SHE.get().size(), 200u);
    EXPECT_EQ(g.PICK_GTV, 0u);
    EXPECT_EQ(g.DATA1, 0);
    EXPECT_EQ(g.K_USD, 0.0);
    EXPECT_EQ(g.KOD, 0);
}

TEST_F(GlobalsTest, DatabasePathSetsEveryFileName) {
    Globals& g = globals();
    // The trailing spaces are dropped before P_BAZA is padded back to 255, so trimming the result
    // gives the bare path.
    g.set_database_path("D:\\FAMILY\\      ");
    EXPECT_EQ(trim_right(g.P_BAZA()), "D:\\FAMILY\\");
    const std::pair<FileId, const char*> names[] = {
        {FileId::SEC, "D:\\FAMILY\\!sec.tps"}, {FileId::SBY, "D:\\FAMILY\\!sby.tps"},
        {FileId::JOP, "D:\\FAMILY\\!jop.tps"}, {FileId::GTV, "D:\\FAMILY\\!gtv.tps"},
        {FileId::TVR, "D:\\FAMILY\\!tvr.tps"}, {FileId::PRD, "D:\\FAMILY\\!prd.tps"},
        {FileId::STR, "D:\\FAMILY\\!str.tps"}, {FileId::FBD, "D:\\FAMILY\\!fbd.tps"},
        {FileId::BAL, "D:\\FAMILY\\!bal.tps"}};
    for (auto [file, name] : names) {
        EXPECT_EQ(trim_right(g.file_name(file)), name);
        // Each name is padded to its own width: 70 characters for SBY, 255 for the rest.
        EXPECT_EQ(g.file_name(file).size(), file_name_width(file));
    }
    g.set_database_path("");
    // An empty path leaves only the suffix.
    EXPECT_EQ(trim_right(g.file_name(FileId::SEC)), "!sec.tps");
    // A path of 60 characters (what FNM holds) still fits SBY's 70.
    const std::string path(60, 'p');
    g.set_database_path(path);
    EXPECT_EQ(trim_right(g.file_name(FileId::SBY)), path + "!sby.tps");
}

TEST_F(GlobalsTest, TextVariablesAreFixedWidth) {
    Globals& g = globals();
    g.K_SBYD.set("4010");
    EXPECT_EQ(g.K_SBYD.get(), "4010     ");
    g.K_SBYD.set("1234567890");
    // Ten characters are cut to the nine of a SharedText<9>.
    EXPECT_EQ(g.K_SBYD.get(), "123456789");
    // A single byte outside ASCII passes through unchanged.
    g.TYP_D.set("\xCF");
    EXPECT_EQ(g.TYP_D.get(), "\xCF");
    g.K_SBYD.clear();
    EXPECT_EQ(g.K_SBYD.get(), "         ");
}

TEST_F(GlobalsTest, ThreadsNeverSeeNamesFromTwoPaths) {
    Globals& g = globals();
    g.set_database_path("A/");
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::thread reader([&] {
        while (!stop) {
            const auto set = g.path_and_names();
            for (FileId f : kAllFiles)
                if (is_tps_file(f) && set.names[static_cast<std::size_t>(f)][0] != set.P_BAZA[0])
                    ++mixed;
        }
    });
    std::vector<std::thread> writers;
    for (const char* path : {"A/", "B/"})
        writers.emplace_back([&, path] {
            // Two writers alternate paths 2000 times each while the reader keeps taking snapshots.
            for (int i = 0; i < 2000; ++i)
                g.set_database_path(path);
        });
    for (auto& w : writers)
        w.join();
    stop = true;
    reader.join();
    EXPECT_EQ(mixed, 0);
    // Whichever writer finished last, the final path and its names still match.
    const auto last = g.path_and_names();
    EXPECT_EQ(trim_right(last.names[static_cast<std::size_t>(FileId::SEC)]),
              std::string(trim_right(last.P_BAZA)) + "!sec.tps");
}

TEST_F(GlobalsTest, ClearResetsEverything) {
    Globals& g = globals();
    g.set_database_path("X/");
    g.LIST_MODE_SBY = 2;
    g.PICK_STR = 5;
    g.K_CHF = 80.5;
    g.REPORT_ERROR = 1;
    g.N_KOR.set("name");
    g.clear();
    EXPECT_EQ(g.P_BAZA(), std::string(255, ' '));
    EXPECT_EQ(g.file_name(FileId::JOP), std::string(255, ' '));
    EXPECT_EQ(g.LIST_MODE_SBY, 0);
    EXPECT_EQ(g.PICK_STR, 0u);
    EXPECT_EQ(g.K_CHF, 0.0);
    EXPECT_EQ(g.REPORT_ERROR, 0);
    EXPECT_EQ(g.N_KOR.get(), std::string(200, ' '));
}

}  // namespace
}  // namespace fb::dict

namespace fb::dict {
namespace {

// Not a fixture test, so it clears the shared instance itself at the start and at the end; DATA1
// shows that the report parameters survive clear_hand_overs.
TEST(Globals, ClearingTheHandOversLeavesTheReportParameters) {
    Globals& g = globals();
    g.clear();
    g.K_SBYD.set("10");
    g.K_SBYK.set("20");
    g.PICK_GTV = 1;
    g.PICK_TVR = 2;
    g.PICK_PRD = 3;
    g.PICK_STR = 4;
    g.DATA1 = 77;
    g.clear_hand_overs();
    EXPECT_EQ(g.K_SBYD.get(), std::string(9, ' '));
    EXPECT_EQ(g.K_SBYK.get(), std::string(9, ' '));
    EXPECT_EQ(g.PICK_GTV + g.PICK_TVR + g.PICK_PRD + g.PICK_STR, 0u);
    EXPECT_EQ(g.DATA1.load(), 77);
    g.clear();
}

}  // namespace
}  // namespace fb::dict
