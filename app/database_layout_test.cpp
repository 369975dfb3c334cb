// Each form of the database path puts the data files where it says, created
// when a window first uses them: the path typed in Fnm_form, taken by the
// frame's "Запуск системы", SEC created by the sign-in and user 1 added.
#include <unistd.h>

#include <filesystem>

#include "app/data_folder_fixture.h"
#include "app/fnm_form.h"
#include "app/main_frame.h"
#include "app/sec_tab.h"

namespace fb::app {
namespace {

namespace fs = std::filesystem;

// Makes `folder` the working folder for the object's lifetime.
class WorkingFolder {
  public:
    explicit WorkingFolder(const std::string& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~WorkingFolder() { fs::current_path(previous_); }

  private:
    fs::path previous_;
};

class DatabaseLayout : public DataFolderTest {
  protected:
    // Types the path into Fnm_form from the frame, starts the sign-in and
    // creates user 1 there.
    void first_use(const std::string& path) {
        ASSERT_EQ(driver_.window(kMainFrameProcedure), "");
        ASSERT_EQ(driver_.menu("&Путь к базам данных"), "");
        ASSERT_EQ(procedure(), kFnmFormProcedure);
        ASSERT_EQ(driver_.type("?P_BAZA", path), "");
        ASSERT_EQ(driver_.press("&OK"), "");
        ASSERT_EQ(driver_.menu("Запуск системы"), "");
        ASSERT_EQ(driver_.window(""), "");  // the latest window: the new sign-in
        ASSERT_EQ(procedure(), kSignInProcedure);
        ASSERT_TRUE(driver_.visible("Создать"));
        ASSERT_EQ(driver_.type("?NAME", "Администратор"), "");
        ASSERT_EQ(driver_.type("?PAROL", "Secret"), "");
        ASSERT_EQ(driver_.type("?PAROL2", "Secret"), "");
        ASSERT_EQ(driver_.press("Создать"), "");
        ASSERT_EQ(driver_.text("?MESSAGE"), "Пользователь 1 создан");
    }
    // The files of the folder (and one level of sub-folders), relative.
    std::set<std::string> files() {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(folder_))
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), folder_).string());
        return out;
    }
};

TEST_F(DatabaseLayout, EachFormOfThePathCreatesItsFilesOnFirstUse) {
    fs::create_directory(folder_ + "/sub");
    struct Case {
        std::string path;
        std::string file;  // what the first use creates, relative to the folder
    };
    const Case cases[] = {
        {folder_ + "/sub/", "sub/!sec.tps"},        {folder_ + "/sub\\", "sub/!sec.tps"},
        {folder_ + "/sub/pre", "sub/pre!sec.tps"},  {folder_ + "/books\\", "books.TPS"},
        {folder_ + "/sub/one.dat/", "sub/one.dat"},
    };
    WorkingFolder here(folder_);
    dict::globals().clear();
    ASSERT_EQ(driver_.call(kMainFrameProcedure), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (const auto& e : fs::directory_iterator(folder_ + "/sub"))
            fs::remove(e.path());
        for (const char* f : {"books.TPS", "FNM.DAT"})
            fs::remove(folder_ + "/" + f);
        first_use(c.path);
        ASSERT_EQ(driver_.cancel(), "");  // the sign-in window
        std::set<std::string> expected = {c.file};
        // FNM.DAT lies in the working folder of the test's file system, not here.
        EXPECT_EQ(files(), expected);
    }
    // An empty path: the files lie in the working folder.
    fs::remove(folder_ + "/books.TPS");
    first_use("");
    EXPECT_TRUE(fs::exists(folder_ + "/!sec.tps"));
}

TEST_F(DatabaseLayout, OneFileWithTablesServesTheSignInAndTheAccessList) {
    dict::globals().clear();
    ASSERT_EQ(driver_.call(kMainFrameProcedure), "");
    first_use(folder_ + "/books\\");
    ASSERT_EQ(driver_.type("?PAROL", "Secret"), "");
    ASSERT_EQ(driver_.press("Готово???"), "");
    ASSERT_EQ(driver_.press("Запуск системы"), "");
    ASSERT_EQ(procedure(), kMainMenuProcedure);
    ASSERT_EQ(driver_.press("?Button4"), "");
    ASSERT_EQ(procedure(), kSecTabProcedure);
    ASSERT_EQ(driver_.rows().size(), 1u);
    EXPECT_EQ(driver_.rows()[0][0], "1");
    EXPECT_EQ(files(), (std::set<std::string>{"books.TPS"}));
}

}  // namespace
}  // namespace fb::app
