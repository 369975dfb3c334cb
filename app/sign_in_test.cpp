/*
 * Tests the sign-in rule without a window, using a map-backed user lookup, then drives the sign-in
 * window headlessly over a SEC file in a test data folder. The window-free cases pin how codes
 * wrap and how passwords compare, and what message, focus and user code each verdict carries. The
 * window cases follow creating the first user, wrong inputs, repeated checks, two windows both
 * creating user 1, the main frame's start item and a database folder that cannot be created. Each
 * window test opens the procedure through the driver, then types into, presses and reads controls
 * by name.
 */
#include "app/sign_in.h"

#include <filesystem>
#include <map>
#include <set>

#include "app/data_folder_fixture.h"
#include "app/main_frame.h"
#include "app/main_menu.h"
#include "app/sign_in_check.h"

namespace fb::app {
namespace {

namespace fs = std::filesystem;

// ---- The check without a window -------------------------------------------

class Users : public UserLookup {
  public:
    // Stores a record under its code, replacing any earlier record with the same code; the name
    // and password pass through ui::ansi, the code page the check receives them in.
    void add(std::uint8_t code, const char* name, const char* password) {
        dict::SecRecord r;
        r.set_KOD(code);
        r.set_NAME(ui::ansi(name));
        r.set_PAROL(ui::ansi(password));
        rows_[code] = r;
    }
    // Counts every call, hit or miss, and copies the stored record out only on a hit, so a miss
    // leaves user as it was.
    bool find_user(std::uint8_t code, dict::SecRecord& user) override {
        ++lookups;
        auto it = rows_.find(code);
        if (it == rows_.end()) return false;
        user = it->second;
        return true;
    }
    int lookups = 0;

  private:
    std::map<std::uint8_t, dict::SecRecord> rows_;
};

TEST(SignInCheck, CodesAndPasswords) {
    Users users;
    users.add(0, "Никто", "zero");  // a record the code key leaves out
    // The long name shows that the accepted message keeps only a leading part of the name, as the
    // first cases expect.
    users.add(1, "Администратор с очень длинным именем пользователя", "Secret");
    users.add(5, "Петров", "");
    using F = SignInVerdict::Focus;
    struct Case {
        int code;
        const char* password;
        bool accepted;
        const char* message;
        F focus;
        int user;
    };
    // A code of 257 is accepted as user 1, while 256 is refused as a bad code, just as code 0 is.
    // Trailing spaces on a password are ignored but case is not, and user 5's empty password
    // matches an empty or blank entry. Every refusal carries user code 0.
    const Case cases[] = {
        {1, "Secret", true, "Администратор с очень длинным", F::None, 1},
        {1, "Secret   ", true, "Администратор с очень длинным", F::None, 1},
        {257, "Secret", true, "Администратор с очень длинным", F::None, 1},
        {5, "", true, "Петров", F::None, 5},
        {5, "   ", true, "Петров", F::None, 5},
        {1, "secret", false, "Ошибка в пароле???", F::Password, 0},
        {1, "Secre", false, "Ошибка в пароле???", F::Password, 0},
        {1, "", false, "Ошибка в пароле???", F::Password, 0},
        {5, "x", false, "Ошибка в пароле???", F::Password, 0},
        {7, "Secret", false, "Ошибка в коде???", F::Code, 0},
        {0, "zero", false, "Ошибка в коде???", F::Code, 0},
        {256, "zero", false, "Ошибка в коде???", F::Code, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " '" + c.password + "'");
        // The check takes the password in the ANSI code page and gives its message in that code
        // page, so the message is turned back into UTF-8 before it is compared.
        const SignInVerdict v = check_sign_in(users, c.code, ui::ansi(c.password));
        EXPECT_EQ(v.accepted, c.accepted);
        EXPECT_EQ(ui::utf8(v.message), c.message);
        EXPECT_EQ(v.focus, c.focus);
        EXPECT_EQ(v.user_code, c.user);
    }
}

TEST(SignInCheck, FirstUserPasswordTypedTwice) {
    struct Case {
        const char* password;
        const char* repeated;
        const char* refusal;
    };
    // An empty refusal means both entries are accepted. A blank entry counts as empty, the
    // comparison is case-sensitive, and trailing spaces on either entry are ignored, as the last
    // case shows.
    const Case cases[] = {
        {"", "", "Пароль не может быть пустым"},
        {"   ", "   ", "Пароль не может быть пустым"},
        {"abc", "abd", "Пароли не совпадают"},
        {"abc", "ABC", "Пароли не совпадают"},
        {"abc", "", "Пароли не совпадают"},
        {"abc", "abc", ""},
        {"пароль", "пароль  ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + "/" + c.repeated);
        EXPECT_EQ(ui::utf8(first_user_refusal(ui::ansi(c.password), ui::ansi(c.repeated))),
                  c.refusal);
    }
}

// ---- The window over SEC in a folder of its own ----------------------------

class SignIn : public DataFolderTest {
  protected:
    // An ASSERT inside a helper returns only from the helper, so callers carry on after a failed
    // open. The second assertion checks that the newly opened window, not an earlier one, is
    // current.
    void open() {
        ASSERT_EQ(driver_.call(kSignInProcedure), "");
        ASSERT_EQ(procedure(), kSignInProcedure);
    }
};

// With no SEC records the window offers to create user 1: the name and repeated-password fields
// show, while the code field and both the check and start buttons are hidden. Opening the window
// has already created !sec.tps.
TEST_F(SignIn, EmptyFolderOffersUserOneThenSignsInAndStartsTheMainMenu) {
    open();
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Ввод кода пользователя и пароля ");
    EXPECT_EQ(driver_.current()->icon, "LOCKEYS1.ICO");
    EXPECT_EQ(driver_.text("?MESSAGE"), "Первый пользователь (код 1)");
    EXPECT_TRUE(driver_.visible("?NAME"));
    EXPECT_TRUE(driver_.visible("?PAROL2"));
    EXPECT_FALSE(driver_.visible("?KOD"));
    EXPECT_FALSE(driver_.visible("Готово???"));
    EXPECT_FALSE(driver_.visible("Запуск системы"));
    EXPECT_TRUE(driver_.find("?PAROL")->password);
    EXPECT_TRUE(driver_.find("?PAROL2")->password);
    EXPECT_TRUE(fs::exists(folder_ + "/!sec.tps"));

    ASSERT_EQ(driver_.type("?NAME", "Администратор"), "");
    // With both password entries still empty, create is refused as an empty password before any
    // match is checked.
    ASSERT_EQ(driver_.press("Создать"), "");
    EXPECT_EQ(driver_.text("?MESSAGE"), "Пароль не может быть пустым");
    ASSERT_EQ(driver_.type("?PAROL", "abc"), "");
    ASSERT_EQ(driver_.type("?PAROL2", "abd"), "");
    // A mismatch clears both password fields and puts focus back on the first, so both must be
    // typed again.
    ASSERT_EQ(driver_.press("Создать"), "");
    EXPECT_EQ(driver_.text("?MESSAGE"), "Пароли не совпадают");
    EXPECT_EQ(driver_.text("?PAROL"), "");
    EXPECT_EQ(driver_.text("?PAROL2"), "");
    EXPECT_TRUE(driver_.has_focus("?PAROL"));

    ASSERT_EQ(driver_.type("?PAROL", "Secret"), "");
    ASSERT_EQ(driver_.type("?PAROL2", "Secret"), "");
    // After creation the window switches to the normal sign-in, with code 1 filled in and the
    // password cleared, so the new password has to be typed once more.
    ASSERT_EQ(driver_.press("Создать"), "");
    EXPECT_EQ(driver_.text("?MESSAGE"), "Пользователь 1 создан");
    EXPECT_FALSE(driver_.visible("?NAME"));
    EXPECT_TRUE(driver_.visible("?KOD"));
    EXPECT_EQ(driver_.text("?KOD"), "1");
    EXPECT_EQ(driver_.text("?PAROL"), "");

    ASSERT_EQ(driver_.type("?PAROL", "Secret"), "");
    // Acceptance shows the user's name and swaps the check button for the start button.
    ASSERT_EQ(driver_.press("Готово???"), "");
    EXPECT_EQ(driver_.text("?MESSAGE"), "Администратор");
    EXPECT_FALSE(driver_.visible("Готово???"));
    EXPECT_TRUE(driver_.visible("Запуск системы"));
    // Locked: the main menu starts for the user that was checked.
    EXPECT_EQ(driver_.type("?KOD", "5"), "?KOD is read-only");
    EXPECT_EQ(driver_.type("?PAROL", "x"), "?PAROL is read-only");

    // The main menu has to start on a thread other than the sign-in window's.
    const int sign_in_thread = driver_.current()->thread;
    ASSERT_EQ(driver_.press("Запуск системы"), "");
    ASSERT_EQ(procedure(), kMainMenuProcedure);
    EXPECT_NE(driver_.current()->thread, sign_in_thread);
    EXPECT_EQ(driver_.windows().size(), 1u);  // the sign-in window has closed
}

// Both sign-in windows see an empty SEC. The one opened second is current; it creates user 1 and
// is then closed.
TEST_F(SignIn, TwoWindowsOfferingUserOneCreateItOnce) {
    open();
    open();
    ASSERT_EQ(driver_.type("?PAROL", "Secret"), "");
    ASSERT_EQ(driver_.type("?PAROL2", "Secret"), "");
    ASSERT_EQ(driver_.press("Создать"), "");
    EXPECT_EQ(driver_.text("?MESSAGE"), "Пользователь 1 создан");
    ASSERT_EQ(driver_.cancel(), "");

    // The first window still offers; user 1 exists by now.
    ASSERT_EQ(procedure(), kSignInProcedure);
    ASSERT_EQ(driver_.type("?PAROL", "Other"), "");
    ASSERT_EQ(driver_.type("?PAROL2", "Other"), "");
    // The first window's create now collides on SEC:KEY_1, which is reported in a dialog. Once the
    // dialog is answered, the window falls back to signing in the existing user 1 with that user's
    // password, not the one typed here.
    ASSERT_EQ(driver_.press("Создать"), "");
    auto d = driver_.dialog();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(ui::utf8(d->box.text),
              "Добавление этой записи создает дублирование для ключа: sec:KEY_1");
    ASSERT_EQ(driver_.answer("ok"), "");
    // It goes on to the usual sign-in, for the user 1 the other window made.
    EXPECT_TRUE(driver_.visible("?KOD"));
    EXPECT_FALSE(driver_.visible("?NAME"));
    ASSERT_EQ(driver_.type("?PAROL", "Secret"), "");
    ASSERT_EQ(driver_.press("Готово???"), "");
    EXPECT_TRUE(driver_.visible("Запуск системы"));
}

// Each case opens a fresh window over the same three users. A code refusal clears the code and
// keeps the password, and a password refusal keeps the code and clears the password. On acceptance
// both fields keep their text.
TEST_F(SignIn, WrongInputsAreRefusedWithTheirMessages) {
    add_user(1, "Администратор", "Secret");
    add_user(5, "Петров", "");
    add_user(0, "Никто", "zero");
    struct Case {
        const char* code;
        const char* password;
        const char* message;
        const char* focus;  // nullptr: accepted
        const char* code_after;
        const char* password_after;
    };
    const Case cases[] = {
        {"7", "Secret", "Ошибка в коде???", "?KOD", "", "Secret"},
        {"0", "zero", "Ошибка в коде???", "?KOD", "", "zero"},
        {"256", "zero", "Ошибка в коде???", "?KOD", "", "zero"},
        {"1", "wrong", "Ошибка в пароле???", "?PAROL", "1", ""},
        {"1", "secret", "Ошибка в пароле???", "?PAROL", "1", ""},
        {"1", "", "Ошибка в пароле???", "?PAROL", "1", ""},
        {"5", "x", "Ошибка в пароле???", "?PAROL", "5", ""},
        {"257", "Secret", "Администратор", nullptr, "257", "Secret"},
        {"1", "Secret   ", "Администратор", nullptr, "1", "Secret"},
        {"5", "", "Петров", nullptr, "5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " '" + c.password + "'");
        open();
        EXPECT_FALSE(driver_.visible("?NAME"));
        ASSERT_EQ(driver_.type("?KOD", c.code), "");
        ASSERT_EQ(driver_.type("?PAROL", c.password), "");
        ASSERT_EQ(driver_.press("Готово???"), "");
        EXPECT_EQ(driver_.text("?MESSAGE"), c.message);
        EXPECT_EQ(driver_.text("?KOD"), c.code_after);
        // Trailing spaces are trimmed from the read-back password before comparing, so the
        // accepted "Secret   " case expects "Secret".
        EXPECT_EQ(ui::utf8(ui::trim_right(ui::ansi(driver_.text("?PAROL")))), c.password_after);
        if (c.focus) {
            EXPECT_TRUE(driver_.has_focus(c.focus));
            EXPECT_TRUE(driver_.visible("Готово???"));
            EXPECT_FALSE(driver_.visible("Запуск системы"));
        } else {
            EXPECT_FALSE(driver_.visible("Готово???"));
            EXPECT_TRUE(driver_.visible("Запуск системы"));
        }
        // Closing the window starts nothing.
        ASSERT_EQ(driver_.cancel(), "");
        EXPECT_TRUE(driver_.windows().empty());
    }
}

// After a refused code the password stays in its field, so only the code is retyped before the
// second check.
TEST_F(SignIn, RepeatedChecksAfterAFailureSucceed) {
    add_user(1, "Администратор", "Secret");
    open();
    ASSERT_EQ(driver_.type("?KOD", "2"), "");
    ASSERT_EQ(driver_.type("?PAROL", "Secret"), "");
    ASSERT_EQ(driver_.press("Готово???"), "");
    EXPECT_EQ(driver_.text("?MESSAGE"), "Ошибка в коде???");
    ASSERT_EQ(driver_.type("?KOD", "1"), "");
    ASSERT_EQ(driver_.press("Готово???"), "");
    EXPECT_EQ(driver_.text("?MESSAGE"), "Администратор");
}

// Each pick of the frame's start item opens one more sign-in window, each on a thread of its own
// and none on the frame's thread. The first pick already sets SEC's file name from the stored
// path.
TEST_F(SignIn, FrameStartItemTakesThePathAndOpensOneMoreSignInEachTime) {
    dict::globals().clear();
    ASSERT_EQ(driver_.call(kMainFrameProcedure), "");
    const int frame_thread = driver_.current()->thread;
    ASSERT_EQ(driver_.menu("Запуск системы"), "");
    // The names follow the stored path before the sign-in reads anything.
    EXPECT_EQ(ui::utf8(ui::trim_right(dict::globals().file_name(dict::FileId::SEC))),
              folder_ + "/!sec.tps");
    // Returns to the frame's window so that the second menu pick goes to the frame rather than to
    // the sign-in window just opened.
    ASSERT_EQ(driver_.window(kMainFrameProcedure), "");
    ASSERT_EQ(driver_.menu("Запуск системы"), "");
    int sign_ins = 0;
    std::set<int> threads;
    for (const ui::ViewPtr& v : driver_.windows()) {
        if (v->procedure != kSignInProcedure) continue;
        ++sign_ins;
        threads.insert(v->thread);
    }
    EXPECT_EQ(sign_ins, 2);
    EXPECT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads.count(frame_thread), 0u);
}

// A path whose folder does not exist makes creating !sec.tps fail with Path Not Found. Answering
// the dialog's OK ends the program, which shows up here as ended_ reaching 1.
TEST_F(SignIn, MissingDatabaseFolderEndsTheProgramWithMessage12) {
    // "missing" would name one file holding every table; its folder "no" is missing.
    use_path(folder_ + "/no/missing/");
    ASSERT_EQ(driver_.call(kSignInProcedure), "");
    auto d = driver_.dialog();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(ui::utf8(d->box.title), "Ошибка создания файла");
    EXPECT_EQ(ui::utf8(d->box.text), "Ошибка: (Path Not Found (3)) создания " + folder_ +
                                         "/no/missing/!sec.tps.  Press OK to end this application");
    ASSERT_EQ(driver_.answer("ok"), "");
    EXPECT_EQ(ended_, 1);
}

}  // namespace
}  // namespace fb::app
