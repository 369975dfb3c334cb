/*
 * These tests use a real temporary folder. Messages go to a recording message box, and a terminate
 * hook counts program endings instead of ending the process. The error context is cleared around
 * each test, and the thread's FNM buffer is cleared before each one, because it is per-thread
 * state that outlives a test.
 */
#include "dictionary/fnm_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dictionary/error_reporter.h"
#include "dictionary/recording_message_box.h"
#include "dictionary/thread_records.h"
#include "platform/codepage.h"

namespace fb::dict {
namespace {

std::string ansi(const char* utf8) {
    return platform::utf8_to_ansi(utf8);
}

class FnmManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/fb_fnm_manager_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        ErrorReporter::instance().clear_context();
        // Messages that end the program call this hook, so each one adds 1 to ended and the test
        // keeps running.
        previous_hook_ = ErrorReporter::set_terminate_hook([this] { ++ended; });
        thread_records().FNM.clear();
    }
    void TearDown() override {
        ErrorReporter::set_terminate_hook(previous_hook_);
        ErrorReporter::instance().clear_context();
        std::filesystem::remove_all(dir_);
    }

    std::string dir_;
    RecordingMessageBox boxes;
    ScopedMessageBoxHost host{boxes};
    int ended = 0;

  private:
    ErrorReporter::TerminateHook previous_hook_;
};

TEST_F(FnmManagerTest, CreatedOnFirstUseThenAddedReadAndWrittenBack) {
    FnmManager fnm(platform::os_file_system(), dir_);
    fnm.add_use();
    // add_use only counts the use, so the file appears on the first record operation.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/FNM.DAT"));
    EXPECT_FALSE(fnm.read_first());  // created empty: no record, no message
    EXPECT_EQ(fnm.error(), 33);
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/FNM.DAT"));
    // The path is converted to Windows-1251, the text form the buffer holds.
    thread_records().FNM.set_PATH_SEC(ansi("C:\\КНИГИ\\"));
    ASSERT_TRUE(fnm.insert());
    thread_records().FNM.set_PATH_SEC("D:\\");
    ASSERT_TRUE(fnm.write_back());
    thread_records().FNM.clear();
    ASSERT_TRUE(fnm.read_first());
    EXPECT_EQ(thread_records().FNM.PATH_SEC().substr(0, 3), "D:\\");
    // write_back replaced the inserted record, so the file holds one 120-byte record.
    EXPECT_EQ(std::filesystem::file_size(dir_ + "/FNM.DAT"), 120u);
    fnm.drop_use();
    EXPECT_FALSE(fnm.is_open());
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(FnmManagerTest, MissingFolderAndUseBeforeOpeningEndTheProgram) {
    FnmManager fnm(platform::os_file_system(), dir_ + "/nodir");
    // With no add_use, the read fails before any attempt to open and raises message 42.
    EXPECT_FALSE(fnm.read_first());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, ansi("Попытка работы с файлом (FNM) до его открытия") +
                                     "  Press OK to end this application");
    fnm.add_use();
    // The folder is missing, so the open fails on a file that did not exist, which gives message
    // 12. Both messages end the program, so ended reaches 2.
    EXPECT_FALSE(fnm.read_first());
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().text, ansi("Ошибка: (Path Not Found (3)) создания FNM.") +
                                     "  Press OK to end this application");
    EXPECT_EQ(ended, 2);
}

}  // namespace
}  // namespace fb::dict
