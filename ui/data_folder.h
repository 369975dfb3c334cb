// A fresh folder of real data files for a test (included by tests only): made
// as the database path with the program-wide variables cleared, a terminate
// hook that counts a fatal message's end instead of ending the test program,
// and records added or read back through the test thread's own managers. Its
// end stops every window's thread, frees the thread's managers, gives the
// hook back, removes the folder and clears the variables again. It installs
// no renderer, so the Qt tests use it beside their own.
//
//   ui::DataFolder data;
//   data.add(FileId::SBY, [](dict::ThreadRecords& r) { r.SBY.set_NOM("10"); ... });
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "dictionary/error_reporter.h"
#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "ui/desktop.h"

namespace fb::ui {

class DataFolder {
  public:
    DataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fb_data_XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
        dict::globals().clear();
        dict::globals().set_database_path(path_ + "/");
        previous_hook_ = dict::ErrorReporter::set_terminate_hook([this] { ++ended_; });
    }
    ~DataFolder() {
        // Every window's thread ends before the files go and the hook is given back.
        desktop().shutdown();
        dict::free_thread_managers();
        dict::ErrorReporter::set_terminate_hook(previous_hook_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        dict::globals().clear();  // no path left to the folder gone
        EXPECT_EQ(ended_, 0) << "a fatal message ended the program";
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // The folder, without a trailing separator ("" when none could be made).
    const std::string& path() const { return path_; }

    // Adds one record through this thread's managers: the buffer is cleared,
    // `fill` sets its fields (and memos through file_manager(file).memo()),
    // and a record of a numbered file left at number 0 takes the next one.
    // Returns the record's number in its auto key (0 for files without one).
    double add(dict::FileId file, const std::function<void(dict::ThreadRecords&)>& fill) {
        dict::FileUse use(file);
        dict::clear_record(file, dict::thread_records().bytes(file).data());
        for (std::string& m : use.file().table().memos())
            m.clear();
        fill(dict::thread_records());
        EXPECT_TRUE(use.file().insert());
        const auto keys = dict::keys_of(file);
        if (keys.empty() || !keys.front().autonumber) return 0;
        const dict::FieldDef& f = dict::fields_of(file)[keys.front().components[0]];
        return dict::read_number(f, dict::thread_records().bytes(file).data());
    }

    // Reads every record of a file in the order of one of its keys, through
    // this thread's managers; `read` sees each one in the thread's buffer.
    void each(dict::FileId file, std::uint8_t key,
              const std::function<void(dict::ThreadRecords&)>& read) {
        dict::FileUse use(file);
        for (bool ok = use.file().first(key); ok; ok = use.file().next())
            read(dict::thread_records());
    }

  private:
    std::string path_;
    std::atomic<int> ended_{0};
    dict::ErrorReporter::TerminateHook previous_hook_;
};

}  // namespace fb::ui
