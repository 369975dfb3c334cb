/*
 * Tests run_program with a fake drag setting and the fixture's in-memory folder. It checks from
 * inside run_frame what holds while the frame runs, and afterwards what has been undone; it also
 * tests the settings file on its own. The trace pins the order of the steps, and the drag fake
 * counts how often it was switched.
 */
#include "app/startup.h"

#include "app/settings_file.h"
#include "app/test_fixture.h"
#include "app/thread_objects.h"

namespace fb::app {
namespace {

class Startup : public ShellTest {};

// Inside run_frame, dragging is off, tamr.INI exists, the fuzzy options are set and this thread's
// objects are built. The frame procedure run there creates FNM.DAT and is closed through its exit
// menu, and the 7 returned must come back out of run_program.
TEST_F(Startup, DraggingIsOffWhileTheProgramRunsAndOnAgainAfterANormalExit) {
    platform::FakeDragSetting drag(true);
    std::vector<std::string> trace;
    bool checked = false;
    StartupOptions o;
    o.environment = Environment{&fs_, ""};
    o.drag = &drag;
    o.trace = &trace;
    o.run_frame = [&] {
        EXPECT_FALSE(drag.full_window_drag());
        EXPECT_TRUE(fs_.exists("tamr.INI"));
        const FuzzyMatcherOptions* fuzzy = fuzzy_matcher();
        EXPECT_TRUE(fuzzy && fuzzy->ignore_case && !fuzzy->whole_words_only);
        EXPECT_TRUE(thread_objects_built());
        // The frame runs on a procedure thread of its own, which builds its objects too.
        EXPECT_EQ(driver_.call("Main"), "");
        EXPECT_EQ(procedure(), "Main");
        EXPECT_TRUE(fs_.exists("FNM.DAT"));
        EXPECT_EQ(driver_.menu("&Выход"), "");
        checked = true;
        return 7;
    };
    EXPECT_EQ(run_program(o), 7);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(drag.full_window_drag());
    // Two switches: off before the frame runs and back on after it.
    EXPECT_EQ(drag.set_calls(), 2);
    EXPECT_EQ(fuzzy_matcher(), nullptr);
    EXPECT_FALSE(thread_objects_built());
    EXPECT_EQ(trace, (std::vector<std::string>{"globals cleared", "error reporter", "fuzzy matcher",
                                               "settings file", "thread objects",
                                               "drag switched off", "frame closed",
                                               "drag restored, settings closed", "threads ended"}));
    // tamr.INI holds nothing of ours.
    EXPECT_TRUE(fs_.contents("tamr.INI").empty());
}

// A setting that is already off is never touched, so there is nothing to restore.
TEST_F(Startup, DraggingAlreadyOffIsLeftAlone) {
    platform::FakeDragSetting drag(false);
    StartupOptions o;
    o.environment = Environment{&fs_, ""};
    o.drag = &drag;
    o.run_frame = [&] { return 0; };
    EXPECT_EQ(run_program(o), 0);
    EXPECT_FALSE(drag.full_window_drag());
    EXPECT_EQ(drag.set_calls(), 0);
}

TEST_F(Startup, ProgramWideVariablesStartCleared) {
    // Values left over from an earlier run must be gone by the time the frame runs.
    dict::globals().set_database_path("old\\");
    dict::globals().LIST_MODE_SBY = 2;
    StartupOptions o;
    o.environment = Environment{&fs_, ""};
    platform::FakeDragSetting drag(false);
    o.drag = &drag;
    o.run_frame = [&] {
        // The cleared text variables are 255 spaces, not empty strings.
        EXPECT_EQ(dict::globals().P_BAZA(), std::string(255, ' '));
        EXPECT_EQ(dict::globals().file_name(dict::FileId::SEC), std::string(255, ' '));
        EXPECT_EQ(dict::globals().LIST_MODE_SBY, 0);
        return 0;
    };
    run_program(o);
}

// update writes nothing, so both the file's bytes and the file system's write count stay as they
// were.
TEST(SettingsFile, KeepsWhatTheFileHoldsAndWritesNothingOfItsOwn) {
    platform::MemoryFileSystem fs;
    const std::string ini = "[Other]\nKey=Value\n";
    ASSERT_TRUE(fs.set_contents("tamr.INI", {ini.begin(), ini.end()}).ok());
    SettingsFile s(fs, "");
    ASSERT_EQ(s.open(), 0);
    EXPECT_EQ(s.text(), ini);
    const auto writes = fs.write_count();
    EXPECT_EQ(s.update(), 0);
    s.close();
    EXPECT_EQ(fs.write_count(), writes);
    auto after = fs.contents("tamr.INI");
    EXPECT_EQ(std::string(after.begin(), after.end()), ini);
    // A folder that does not exist: the engine's code 3.
    SettingsFile missing(fs, "nowhere");
    // open reports 3 for a folder that does not exist, where an existing file gave 0.
    EXPECT_EQ(missing.open(), 3);
}

}  // namespace
}  // namespace fb::app
