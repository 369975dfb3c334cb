/*
 * Checks both accounts plan lists over five accounts added in the fixture's constructor. It covers
 * the column layout and the text order of SBY key2, the balances by account type, and the locator.
 * It also covers the hand-over of the picked number, the buttons each LIST_MODE_SBY value shows,
 * the select-only list of the view request, and the fragment search over names. Each test opens a
 * list with driver_.call and reads cells, buttons, outcomes and globals back.
 */
#include "lists/accounts_list.h"

#include "lists/accounts_plan_fixture.h"
#include "ui/request.h"

namespace fb::lists {
namespace {

using Rows = std::vector<std::string>;

class AccountsList : public AccountsPlanTest {
  protected:
    // The five accounts test different cases. "2" is active RUR; "10" is passive USD with separate
    // rouble turnovers; "0" has no turnover; "" has no number, so key2 leaves it out; "999999999"
    // has a leading blank in its name and equal turnovers.
    AccountsList() {
        add_account({.nom = "2",
                     .type = "А",
                     .name = "Касса",
                     .deb = 100,
                     .kre = 30,
                     .debr = 100,
                     .krer = 30});
        // Account 10 is passive, so its balances show as negative: 100 − 30 gives -70.00 in
        // currency, and 9000 − 2700 gives -6,300.00 in roubles. Active account 2 shows +70.00 in
        // both.
        add_account({.nom = "10",
                     .type = "П",
                     .name = "Кредит БАНКА",
                     .val = "USD",
                     .deb = 100,
                     .kre = 30,
                     .debr = 9000,
                     .krer = 2700});
        add_account({.nom = "0", .type = "А", .name = "Расчётный счёт в банке"});
        add_account({.nom = "", .type = "А", .name = "Без номера"});
        // Turnovers 5 and 5 net to zero, so both balance cells of this row are blank.
        add_account({.nom = "999999999", .type = "П", .name = " Зарплата", .deb = 5, .kre = 5});
    }
};

TEST_F(AccountsList, BothListsShowTheSameColumnsInNumberOrderAsTextAndHandOverTheirOwn) {
    struct Case {
        const char* procedure;
        const char* zero;  // how number 0 shows
        dict::SharedText<9> dict::Globals::*handed, dict::Globals::*untouched;
    };
    // Number 0 shows as nine zeros in sby_tab ("n09") and blank in sby_tabk ("n09b"). The member
    // pointers let one loop check both the global that must change and the one that must not.
    const Case cases[] = {
        {kSbyTabProcedure, "000000000", &dict::Globals::K_SBYD, &dict::Globals::K_SBYK},
        {kSbyTabkProcedure, "", &dict::Globals::K_SBYK, &dict::Globals::K_SBYD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        // Both globals hold "7" before each case, so the untouched one shows it was not written.
        dict::globals().K_SBYD.set("7");
        dict::globals().K_SBYK.set("7");
        // Mode 2 shows &Выбрать, which the pick below needs.
        dict::globals().LIST_MODE_SBY = 2;
        ASSERT_EQ(driver_.call(c.procedure), "");
        ASSERT_EQ(procedure(), c.procedure);
        EXPECT_EQ(ui::utf8(driver_.current()->caption), "Статьи учета(план счетов)");
        EXPECT_EQ(driver_.text("?Tab:1"), "Счета");
        const ui::ControlView* list = driver_.find("?Browse:1");
        ASSERT_NE(list, nullptr);
        struct Heading {
            const char* header;
            ui::Column::Align align;
        };
        const Heading headings[] = {
            {"Тип", ui::Column::Align::Centre},         {"Номер", ui::Column::Align::Left},
            {"Наименование", ui::Column::Align::Left},  {"Валюта", ui::Column::Align::Centre},
            {"Остаток(вал)", ui::Column::Align::Right}, {"Остаток(руб)", ui::Column::Align::Right}};
        ASSERT_EQ(list->columns.size(), std::size(headings));
        for (std::size_t i = 0; i < std::size(headings); ++i) {
            EXPECT_EQ(ui::utf8(list->columns[i].header), headings[i].header);
            EXPECT_EQ(list->columns[i].align, headings[i].align) << i;
        }
        // "10" before "2" as text; the account without a number is not listed.
        const std::vector<Rows> expected = {
            {"А", c.zero, "Расчётный счёт в банке", "RUR", "", ""},
            {"П", "000000010", "Кредит БАНКА", "USD", "-70.00", "-6,300.00"},
            {"А", "000000002", "Касса", "RUR", "70.00", "70.00"},
            {"П", "999999999", " Зарплата", "RUR", "", ""},
        };
        EXPECT_EQ(driver_.rows(), expected);

        // The locator goes to the first number at or after the typed one.
        ASSERT_EQ(driver_.type("?Browse:1", "1"), "");
        EXPECT_EQ(selected_cell(1), "000000010");
        ASSERT_EQ(driver_.type("?Browse:1", "000000002"), "");  // as the list shows it
        EXPECT_EQ(selected_cell(1), "000000002");

        // Row 2 is account 10. The handed number is padded with blanks to nine characters: "10
        // ".
        ASSERT_EQ(driver_.select(2), "");
        ASSERT_EQ(driver_.press("&Выбрать"), "");
        EXPECT_EQ(procedure(), "");
        EXPECT_EQ(ui::last_outcome().response, ui::Response::Completed);
        EXPECT_EQ((dict::globals().*c.handed).get(), "10       ");
        EXPECT_EQ((dict::globals().*c.untouched).get(), "7        ");
    }
    // The file still holds all five accounts in internal-number order, including the blank number,
    // so browsing and picking changed none of them.
    EXPECT_EQ(stored_numbers(), (Rows{"2", "10", "0", "", "999999999"}));
}

TEST_F(AccountsList, TheListModeDecidesTheButtonsAtEveryRefreshAndAViewRequestOnlySelects) {
    struct Case {
        int mode;
        std::vector<const char*> shown, hidden, popup;
    };
    const Case cases[] = {
        {1,
         {"&Добавить", "&Изменить", "&Удалить"},
         {"&Выбрать", "&View"},
         {"&Добавить", "&Изменить", "&Удалить"}},
        {2,
         {"&Добавить", "&Выбрать"},
         {"&Изменить", "&Удалить", "&View"},
         {"&Добавить", "&Выбрать"}},
    };
    // check compares the visible and hidden buttons, and the popup menu's item texts in order.
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.mode);
        for (const char* b : c.shown)
            EXPECT_TRUE(driver_.visible(b)) << b;
        for (const char* b : c.hidden)
            EXPECT_FALSE(driver_.visible(b)) << b;
        Rows popup;
        for (const auto& p : driver_.find("?Browse:1")->popup)
            popup.push_back(ui::utf8(p.text));
        EXPECT_EQ(popup, Rows(c.popup.begin(), c.popup.end()));
    };
    for (const Case& c : cases) {
        dict::globals().LIST_MODE_SBY = static_cast<std::uint8_t>(c.mode);
        ASSERT_EQ(driver_.call(kSbyTabkProcedure), "");
        check(c);
        ASSERT_EQ(driver_.press("&Закрыть"), "");
        // Closing reports Cancelled, while a pick reports Completed.
        EXPECT_EQ(ui::last_outcome().response, ui::Response::Cancelled);
    }

    // The mode is read again when the list gets the focus back: a form that
    // returned finds the buttons of the mode set meanwhile.
    dict::globals().LIST_MODE_SBY = 1;
    ASSERT_EQ(driver_.call(kSbyTabProcedure), "");
    // &Добавить opens Updatesby. The mode is changed while that form is open, and closing the form
    // returns to the list.
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(procedure(), kUpdateSbyProcedure);
    dict::globals().LIST_MODE_SBY = 2;
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    ASSERT_EQ(procedure(), kSbyTabProcedure);
    check(cases[1]);
    ASSERT_EQ(driver_.press("&Закрыть"), "");

    // Opened with the view request: no form, only the select.
    dict::globals().LIST_MODE_SBY = 2;
    // The request is set before the call, so the list opens select-only and its popup offers only
    // &Выбрать.
    ui::set_request(ui::Request::View);
    ASSERT_EQ(driver_.call(kSbyTabProcedure), "");
    Rows popup;
    for (const auto& p : driver_.find("?Browse:1")->popup)
        popup.push_back(ui::utf8(p.text));
    EXPECT_EQ(popup, Rows{"&Выбрать"});
    // The press succeeds, but no form opens: the list stays current.
    ASSERT_EQ(driver_.press("&Добавить"), "");
    EXPECT_EQ(procedure(), kSbyTabProcedure);
    // Row 3 is account 2, so K_SBYD receives "2" padded to nine characters.
    ASSERT_EQ(driver_.select(3), "");
    ASSERT_EQ(driver_.press("&Выбрать"), "");
    EXPECT_EQ(ui::last_outcome().response, ui::Response::Completed);
    EXPECT_EQ(dict::globals().K_SBYD.get(), "2        ");
}

TEST_F(AccountsList, TheFragmentSearchFindsAnyLetterCaseAndTheResetShowsAllAgain) {
    dict::globals().LIST_MODE_SBY = 1;
    ASSERT_EQ(driver_.call(kSbyTabProcedure), "");
    struct Case {
        const char* fragment;
        Rows numbers;
    };
    // The search cases check several rules. Capitals match any case, and Ё is folded like other
    // letters but never matches Е. Leading blanks must match the name, while trailing blanks in
    // the fragment are ignored.
    const Case cases[] = {
        {"БАНК", {"000000000", "000000010"}},  // capitals find lower and mixed case
        {"кредит банка", {"000000010"}},
        {"СЧЁТ", {"000000000"}},       // Ё lower-cased as well
        {"счет", {}},                  // but Е is not Ё
        {" зарплата", {"999999999"}},  // leading blanks must be in the name
        {" касса", {}},
        {"касса    ", {"000000002"}},  // trailing blanks do not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        ASSERT_EQ(driver_.type("?NAME_P", c.fragment), "");
        ASSERT_EQ(driver_.press("Поиск по фрагменту имени"), "");
        EXPECT_EQ(numbers(), c.numbers);
    }
    // The reset empties the fragment field and lists all four numbered accounts again in key2
    // order.
    ASSERT_EQ(driver_.press("Сброс результатов поиска"), "");
    EXPECT_EQ(driver_.text("?NAME_P"), "");
    EXPECT_EQ(numbers(), (Rows{"000000000", "000000010", "000000002", "999999999"}));
}

}  // namespace
}  // namespace fb::lists
