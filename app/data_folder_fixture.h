// Shell tests over real data files: a fresh folder of their own as the
// database path (in FNM and in the file names), users added to SEC through
// the test thread's managers, and the way from the sign-in to the main menu.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "app/main_menu.h"
#include "app/sign_in.h"
#include "app/test_fixture.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"

namespace fb::app {

class DataFolderTest : public ShellTest {
  protected:
    DataFolderTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fb_shell_XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
        use_path(folder_ + "/");
    }
    ~DataFolderTest() override {
        ui::desktop().shutdown();
        dict::free_thread_managers();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // The database path of FNM and of the file names now.
    void use_path(const std::string& path) {
        store_path(path);
        dict::globals().set_database_path(ui::ansi(path));
    }
    // Adds a user through this thread's managers.
    void add_user(std::uint8_t code, const char* name, const char* password,
                  const char* position = "") {
        dict::relation_manager(dict::FileId::SEC).open();
        dict::SecRecord& r = dict::thread_records().SEC;
        r.clear();
        r.set_KOD(code);
        r.set_NAME(ui::ansi(name));
        r.set_DOLJ(ui::ansi(position));
        r.set_PAROL(ui::ansi(password));
        EXPECT_TRUE(dict::file_manager(dict::FileId::SEC).insert());
        dict::relation_manager(dict::FileId::SEC).close();
    }
    // The stored password of a user (UTF-8, trailing spaces removed); "<none>"
    // when there is no such user.
    std::string password_of(std::uint8_t code) {
        dict::relation_manager(dict::FileId::SEC).open();
        dict::SecRecord& r = dict::thread_records().SEC;
        r.clear();
        r.set_KOD(code);
        const bool found = dict::file_manager(dict::FileId::SEC).fetch(0);
        std::string out = found ? ui::utf8(ui::trim_right(r.PAROL())) : "<none>";
        dict::relation_manager(dict::FileId::SEC).close();
        return out;
    }
    // Opens a sign-in window, signs in and checks: "" when accepted, else the
    // message line.
    std::string check_in(const std::string& code, const std::string& password) {
        if (auto e = driver_.call(kSignInProcedure); !e.empty()) return e;
        if (auto e = driver_.type("?KOD", code); !e.empty()) return e;
        if (auto e = driver_.type("?PAROL", password); !e.empty()) return e;
        if (auto e = driver_.press("Готово???"); !e.empty()) return e;
        return driver_.visible("Запуск системы") ? "" : driver_.text("?MESSAGE");
    }
    // Signs in and starts the main menu: "" when the menu is open.
    std::string sign_in(const std::string& code, const std::string& password) {
        if (auto e = check_in(code, password); !e.empty()) return e;
        if (auto e = driver_.press("Запуск системы"); !e.empty()) return e;
        return procedure() == kMainMenuProcedure ? "" : "no main menu";
    }

    std::string folder_;
};

}  // namespace fb::app
