/*
 * Tests the access rule on its own, then the access-codes list reached from a signed-in main menu,
 * over a data folder holding users 1, 2 and 5. The fixture's helpers open the list through the
 * menu's button, read the first column as the codes and collect the texts of the list's popup.
 * Most tests sign in first, because what the list shows and offers depends on the signed-in user.
 * The last test opens the list with no user signed in.
 */
#include "app/sec_tab.h"

#include "app/access_rule.h"
#include "app/data_folder_fixture.h"
#include "app/update_sec.h"

namespace fb::app {
namespace {

TEST(AccessRule, WhoSeesAddsAndRenumbers) {
    struct Case {
        int signed_in, code;
        bool sees;
    };
    // Read as {signed_in, code, sees}. User 1 sees any code, 0 included, and other users see only
    // their own code. Signed-in 0 sees nothing, not even code 0.
    const Case cases[] = {{1, 1, true},  {1, 5, true},  {1, 0, true},  {5, 5, true},
                          {5, 1, false}, {5, 6, false}, {0, 0, false}, {0, 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(
            sees_user(static_cast<std::uint8_t>(c.signed_in), static_cast<std::uint8_t>(c.code)),
            c.sees)
            << c.signed_in << " " << c.code;
    // Only user 1 may add users or change codes; 0, 255 and ordinary codes may do neither.
    for (int u : {0, 2, 5, 255}) {
        EXPECT_FALSE(adds_users(static_cast<std::uint8_t>(u))) << u;
        EXPECT_FALSE(changes_codes(static_cast<std::uint8_t>(u))) << u;
    }
    EXPECT_TRUE(adds_users(1));
    EXPECT_TRUE(changes_codes(1));
}

class SecTab : public DataFolderTest {
  protected:
    SecTab() {
        // Three users, so that filtering by the signed-in user shows up in the rows. User 2 is
        // added without a position.
        add_user(1, "Администратор", "Secret", "Глава семьи");
        add_user(2, "Иванова", "ivanova");
        add_user(5, "Петров", "petrov", "Сын");
    }
    // From the main menu of the signed-in user to the access-codes list.
    void open_list() {
        // Pressing ?Button4 returns "" on success, after which the current procedure must be the
        // list.
        ASSERT_TRUE(driver_.enabled("?Button4"));
        ASSERT_EQ(driver_.press("?Button4"), "");
        ASSERT_EQ(procedure(), kSecTabProcedure);
    }
    // The first cell of each row is the code column.
    std::vector<std::string> codes() {
        std::vector<std::string> out;
        for (const auto& row : driver_.rows())
            out.push_back(row.front());
        return out;
    }
    std::vector<std::string> popup() {
        std::vector<std::string> out;
        // The texts of the list's popup, converted from Windows-1251 to UTF-8 so they can be
        // compared with the literals.
        for (const auto& p : driver_.find("?Browse:1")->popup)
            out.push_back(ui::utf8(p.text));
        return out;
    }
};

TEST_F(SecTab, UserOneSeesEveryUserAndAddsButNoPasswordIsListed) {
    ASSERT_EQ(sign_in("1", "Secret"), "");
    open_list();
    auto v = driver_.current();
    EXPECT_EQ(ui::utf8(v->caption), "Коды и пароли для доступа  к системе");
    EXPECT_EQ(driver_.text("?Tab:1"), "Коды и пароли");
    const ui::ControlView* list = driver_.find("?Browse:1");
    ASSERT_EQ(list->columns.size(), 3u);
    EXPECT_EQ(ui::utf8(list->columns[0].header), "Код");
    EXPECT_EQ(list->columns[0].align, ui::Column::Align::Right);
    EXPECT_EQ(ui::utf8(list->columns[1].header), "Имя");
    EXPECT_EQ(ui::utf8(list->columns[2].header), "Должность");
    EXPECT_EQ(codes(), (std::vector<std::string>{"1", "2", "5"}));
    // No cell in any column may contain any stored password, checked as a substring.
    for (const auto& row : driver_.rows())
        for (const std::string& cell : row)
            for (const char* secret : {"Secret", "ivanova", "petrov"})
                EXPECT_EQ(cell.find(secret), std::string::npos) << cell;
    // For user 1, adding is offered both as a button and in the popup, while Select and View are
    // never shown.
    EXPECT_TRUE(driver_.visible("&Добавить"));
    EXPECT_FALSE(driver_.visible("&Select"));
    EXPECT_FALSE(driver_.visible("&View"));
    EXPECT_EQ(popup(), (std::vector<std::string>{"&Добавить", "&Изменить", "&Удалить"}));
    // The locator goes to a code.
    ASSERT_EQ(driver_.type("?Browse:1", "5"), "");
    EXPECT_EQ(
        ui::utf8(ui::trim_right(ui::ansi(driver_.rows()[driver_.find("?Browse:1")->selected][1]))),
        "Петров");
}

TEST_F(SecTab, OtherUsersSeeOnlyTheirOwnRecordAndChangeTheirPassword) {
    ASSERT_EQ(sign_in("5", "petrov"), "");
    open_list();
    // User 5 sees only code 5 and gets no insert, neither as a button nor in the popup.
    EXPECT_EQ(codes(), (std::vector<std::string>{"5"}));
    EXPECT_FALSE(driver_.visible("&Добавить"));
    EXPECT_EQ(popup(), (std::vector<std::string>{"&Изменить", "&Удалить"}));

    // Row 1 is the only row, which is user 5's.
    ASSERT_EQ(driver_.select(1), "");
    ASSERT_EQ(driver_.press("&Изменить"), "");
    ASSERT_EQ(procedure(), kUpdateSecProcedure);
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет изменена");
    EXPECT_TRUE(driver_.find("?SEC:PAROL")->password);
    EXPECT_TRUE(driver_.find("?SEC:KOD")->read_only);  // no taking another user's code
    // Only the first 12 bytes are compared, because "Петров" is six Cyrillic letters of two bytes
    // each in UTF-8.
    EXPECT_EQ(driver_.text("?SEC:NAME").substr(0, 12), "Петров");
    ASSERT_EQ(driver_.type("?SEC:PAROL", "novyi"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), kSecTabProcedure);
    EXPECT_EQ(codes(), (std::vector<std::string>{"5"}));
    // Only user 5's stored password changed; user 1's is untouched.
    EXPECT_EQ(password_of(5), "novyi");
    EXPECT_EQ(password_of(1), "Secret");
}

TEST_F(SecTab, TakenPasswordOrCodeIsRefusedByItsKeyAndTheFormStaysOpen) {
    ASSERT_EQ(sign_in("1", "Secret"), "");
    open_list();
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(procedure(), kUpdateSecProcedure);
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет добавлена");
    // In add mode the code is editable, unlike in change mode, and the OK button's tooltip is two
    // Windows-1251 lines.
    EXPECT_FALSE(driver_.find("?SEC:KOD")->read_only);
    const std::vector<std::string> tip = {ui::ansi("Записать запись"), ui::ansi("в базу")};
    EXPECT_EQ(driver_.find("&OK")->tooltip, tip);

    ASSERT_EQ(driver_.type("?SEC:KOD", "7"), "");
    ASSERT_EQ(driver_.type("?SEC:NAME", "Сидоров"), "");
    struct Case {
        const char* code;
        const char* password;
        const char* key;
    };
    // Each case names the key that found the duplicate: KEY_2 for a password already in use,
    // whatever its letter case, and KEY_1 for code 5, which already belongs to user 5.
    const Case refused[] = {
        {"7", "Secret", "sec:KEY_2"},  // user 1's password
        {"7", "SECRET", "sec:KEY_2"},  // keys ignore letter case
        {"5", "sidorov", "sec:KEY_1"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.password);
        ASSERT_EQ(driver_.type("?SEC:KOD", c.code), "");
        ASSERT_EQ(driver_.type("?SEC:PAROL", c.password), "");
        // Each refusal shows the duplicate-key box. After it is answered the form is still open,
        // so the next case types into the same form.
        ASSERT_EQ(driver_.press("&OK"), "");
        auto d = driver_.dialog();
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(ui::utf8(d->box.title), "Ошибка дублирования в ключе");
        EXPECT_EQ(ui::utf8(d->box.text),
                  std::string("Добавление этой записи создает дублирование для ключа: ") + c.key);
        ASSERT_EQ(driver_.answer("ok"), "");
        EXPECT_EQ(procedure(), kUpdateSecProcedure);
    }
    // A free code with a new password is accepted, and the list then shows code 7 after the other
    // codes.
    ASSERT_EQ(driver_.type("?SEC:KOD", "7"), "");
    ASSERT_EQ(driver_.type("?SEC:PAROL", "sidorov"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), kSecTabProcedure);
    EXPECT_EQ(codes(), (std::vector<std::string>{"1", "2", "5", "7"}));
    EXPECT_EQ(password_of(7), "sidorov");
}

TEST_F(SecTab, TwoSignInsAtOnceKeepTheirOwnUsers) {
    // User 5 is accepted first; user 1 signs in and starts a menu before user
    // 5's window starts its own.
    ASSERT_EQ(check_in("5", "petrov"), "");
    ASSERT_EQ(sign_in("1", "Secret"), "");
    // Goes back to the first sign-in window, which still shows user 5's name, and starts its menu.
    ASSERT_EQ(driver_.window(kSignInProcedure), "");
    EXPECT_EQ(driver_.text("?MESSAGE"), "Петров");
    ASSERT_EQ(driver_.press("Запуск системы"), "");
    ASSERT_EQ(procedure(), kMainMenuProcedure);

    // The latest main menu is user 5's.
    open_list();
    // User 5's menu gives the view of an ordinary user, even though user 1 signed in later.
    EXPECT_EQ(codes(), (std::vector<std::string>{"5"}));
    EXPECT_FALSE(driver_.visible("&Добавить"));
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    ASSERT_EQ(driver_.press("Закрыть"), "");  // closes user 5's main menu

    // User 1's menu still administers.
    ASSERT_EQ(driver_.window(kMainMenuProcedure), "");
    // User 1's menu still carries code 1, so it lists every user and offers adding.
    open_list();
    EXPECT_EQ(codes(), (std::vector<std::string>{"1", "2", "5"}));
    EXPECT_TRUE(driver_.visible("&Добавить"));
}

TEST_F(SecTab, WithoutASignedInUserNothingIsListed) {
    // Opens the list directly, with no sign-in: code 0 sees no row and may not add.
    ASSERT_EQ(driver_.call(kSecTabProcedure), "");
    ASSERT_EQ(procedure(), kSecTabProcedure);
    EXPECT_TRUE(driver_.rows().empty());
    EXPECT_FALSE(driver_.visible("&Добавить"));
}

}  // namespace
}  // namespace fb::app
