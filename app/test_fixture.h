// What the application shell's tests share: an in-memory working folder for
// FNM.DAT and tamr.INI, the headless driver, the shell's procedures, a test
// clock, and a terminate hook that records a fatal message's end instead of
// ending the test program.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/environment.h"
#include "app/procedures.h"
#include "dictionary/error_reporter.h"
#include "dictionary/fnm_file.h"
#include "dictionary/globals.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/memory_file.h"
#include "ui/desktop.h"
#include "ui/headless_driver.h"
#include "ui/text.h"

namespace fb::app {

class ShellTest : public ::testing::Test {
  protected:
    ShellTest()
        : env_(Environment{&fs_, ""}), clock_({2026, 12, 13, 9, 5, 7, 0}), scoped_clock_(clock_) {
        register_procedures();
        dict::globals().clear();
        previous_hook_ = dict::ErrorReporter::set_terminate_hook([this] { ++ended_; });
    }
    ~ShellTest() override {
        // Every window's thread ends before the hook goes back to ending the program.
        ui::desktop().shutdown();
        dict::ErrorReporter::set_terminate_hook(previous_hook_);
    }

    // The FNM.DAT bytes.
    std::string fnm_bytes() {
        auto c = fs_.contents(std::string(dict::kFnmFileName));
        return std::string(c.begin(), c.end());
    }
    // Stores one FNM record with this PATH_SEC (text in the file's OEM code page).
    void store_path(const std::string& utf8_path) {
        dict::FnmRecord r;
        r.set_path_sec(ui::ansi(utf8_path));
        const std::string stored = platform::ansi_to_oem(std::string_view(r.data(), r.size()));
        ASSERT_TRUE(fs_.set_contents(std::string(dict::kFnmFileName),
                                     std::vector<std::uint8_t>(stored.begin(), stored.end()))
                        .ok());
    }
    // PATH_SEC of the first stored record, trailing spaces removed, UTF-8.
    std::string stored_path() {
        std::string b = fnm_bytes();
        if (b.size() < dict::kFnmRecordSize) return "<none>";
        const std::string path = platform::oem_to_ansi(
            std::string_view(b).substr(dict::kFnmFieldSize, dict::kFnmFieldSize));
        return ui::utf8(ui::trim_right(path));
    }
    std::string procedure() {
        auto v = driver_.current();
        return v ? v->procedure : std::string();
    }

    platform::MemoryFileSystem fs_;
    ScopedEnvironment env_;
    platform::ManualClock clock_;
    platform::ScopedClock scoped_clock_;
    std::atomic<int> ended_{0};
    dict::ErrorReporter::TerminateHook previous_hook_;
    ui::HeadlessDriver driver_;
};

}  // namespace fb::app
