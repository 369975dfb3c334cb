/*
 * Runs the goods list against six fixture goods: four in named groups, one with group code 0 and
 * one whose group code no group has. The tests cover the columns and the boxes following the
 * highlighted row, and how LIST_MODE_TVR and PICK_GTV together decide the rows and buttons. They
 * also cover the case-insensitive name search, alone and combined with a picked group, and a
 * refresh that switches to picking before select hands the code over.
 */
#include "lists/tvr_tab.h"

#include "lists/goods_fixture.h"

namespace fb::lists {
namespace {

// The codes of all six goods in code order: the rows expected when nothing limits the list.
const Codes kAll = {"1", "2", "3", "4", "5", "6"};

class TvrTab : public GoodsTest {
  protected:
    // Types the fragment, runs the search, then returns focus to the list and goes to its first
    // row so that codes() reads from the top.
    void search(const std::string& fragment) {
        ASSERT_EQ(driver_.type("?NAME_P", fragment), "");
        ASSERT_EQ(driver_.press("Поиск"), "");
        ASSERT_EQ(driver_.focus("?Browse:1"), "");
        ASSERT_EQ(driver_.key("Home"), "");
    }
};

TEST_F(TvrTab, ColumnsGroupNamesAndTheBoxesFollowTheHighlightedRow) {
    dict::globals().LIST_MODE_TVR = 1;
    ASSERT_EQ(driver_.call("tvr_tab"), "");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Список товаров и услуг");
    EXPECT_EQ(driver_.text("?Tab:1"), "Товары(услуги)");
    EXPECT_TRUE(driver_.visible("Поиск по фрагменту имени товара:"));
    EXPECT_TRUE(driver_.visible("Поиск"));
    EXPECT_TRUE(driver_.visible("Сброс результатов поиска"));
    const ui::ControlView* list = driver_.find("?Browse:1");
    ASSERT_EQ(list->columns.size(), 4u);
    const char* headers[] = {"Вн.№", "Базовая цена", "Группа товаров",
                             "Наименование товара(краткое)"};
    const ui::Column::Align aligns[] = {ui::Column::Align::Right, ui::Column::Align::Right,
                                        ui::Column::Align::Left, ui::Column::Align::Left};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ui::utf8(list->columns[i].header), headers[i]);
        EXPECT_EQ(list->columns[i].align, aligns[i]) << i;
    }
    // Prices show two decimals, and goods 5 and 6 show a blank group name.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "45.50", "Продукты", "Хлеб РЖАНОЙ"},
        {"2", "89.90", "Продукты", "Молоко"},
        {"3", "60.00", "Транспорт", "Билет на АВТОБУС"},
        {"4", "700.00", "Связь", "Интернет"},
        {"5", "10.00", "", "Без группы"},
        {"6", "50.00", "", "Мыло"}};
    EXPECT_EQ(driver_.rows(), rows);
    // The boxes under the list show the highlighted row's group and name,
    // blank for a group code of 0 and for one no group has.
    struct Case {
        int row;
        const char *group, *name;
    };
    const Case cases[] = {{1, "Продукты", "Хлеб РЖАНОЙ"},
                          {4, "Связь", "Интернет"},
                          {5, "", "Без группы"},
                          {6, "", "Мыло"},
                          {3, "Транспорт", "Билет на АВТОБУС"}};
    // Before any selection the first row, code 1 in group "Продукты", is highlighted.
    EXPECT_EQ(driver_.text("?N_GTV"), "Продукты");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(driver_.select(c.row), "");
        EXPECT_EQ(driver_.text("?N_GTV"), c.group);
        EXPECT_EQ(driver_.text("?TVR:NAME1"), c.name);
    }
    // The last case left row 3 highlighted, so Down moves to row 4, in group "Связь".
    ASSERT_EQ(driver_.key("Down"), "");
    EXPECT_EQ(driver_.text("?N_GTV"), "Связь");
    // The locator goes to a code.
    ASSERT_EQ(driver_.type("?Browse:1", "5"), "");
    EXPECT_EQ(driver_.text("?TVR:NAME1"), "Без группы");
}

TEST_F(TvrTab, PickedGroupLimitsTheRowsOnlyWhilePicking) {
    struct Case {
        int mode;
        std::uint32_t picked;
        Codes codes;
    };
    // Case {2, 3}: picking with group 3 picked keeps only good 4. Case {1, 1}: a picked group has
    // no effect outside picking.
    const Case cases[] = {
        {1, 0, kAll},        // from the main menu
        {1, 1, kAll},        // the main menu's list ignores a picked group
        {2, 0, kAll},        // picking, no group picked
        {2, 1, {"1", "2"}},  // picking after group 1 was picked
        {2, 3, {"4"}},       //
        {2, 9, {"6"}},       // a code no group has still matches its goods
        {2, 7, {}},          // a group without goods
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.picked);
        dict::globals().LIST_MODE_TVR = static_cast<std::uint8_t>(c.mode);
        dict::globals().PICK_GTV = c.picked;
        // Each case opens a fresh list and closes it with "&Закрыть", so the list reads the
        // globals set just before.
        ASSERT_EQ(driver_.call("tvr_tab"), "");
        EXPECT_EQ(codes(), c.codes);
        const bool picking = c.mode == 2;
        EXPECT_TRUE(driver_.visible("&Добавить"));
        EXPECT_EQ(driver_.visible("&Выбрать"), picking);
        EXPECT_EQ(driver_.visible("&Изменить"), !picking);
        EXPECT_EQ(driver_.visible("&Удалить"), !picking);
        EXPECT_FALSE(driver_.visible("&View"));
        ASSERT_EQ(driver_.press("&Закрыть"), "");
    }
}

TEST_F(TvrTab, FragmentSearchIgnoresLetterCaseAndWorksWithThePickedGroup) {
    dict::globals().LIST_MODE_TVR = 2;
    dict::globals().PICK_GTV = 0;
    ASSERT_EQ(driver_.call("tvr_tab"), "");
    struct Case {
        const char* fragment;
        Codes codes;
    };
    // "о" matches "Хлеб РЖАНОЙ" and "Билет на АВТОБУС" through their capital О, and "Молоко" and
    // "Мыло" through lower case, giving 1, 2, 3 and 6. "молоко и хлеб" names two goods but matches
    // none, because the whole fragment must appear in one name.
    const Case cases[] = {
        {"автобус", {"3"}},      // lower case finds capitals, Cyrillic
        {"хлеб ржаной", {"1"}},  // and mixed case
        {"ЛО", {"2", "6"}},      // capitals find lower case
        {"о", {"1", "2", "3", "6"}}, {"молоко и хлеб", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        search(c.fragment);
        EXPECT_EQ(codes(), c.codes);
    }
    // After a search the first match, code 1, is highlighted, so the name box shows its name.
    search("о");
    EXPECT_EQ(driver_.text("?TVR:NAME1"), "Хлеб РЖАНОЙ");
    // Reset clears the fragment box and brings all six goods back.
    ASSERT_EQ(driver_.press("Сброс результатов поиска"), "");
    EXPECT_EQ(driver_.text("?NAME_P"), "");
    ASSERT_EQ(driver_.key("Home"), "");
    EXPECT_EQ(codes(), kAll);
    ASSERT_EQ(driver_.press("&Закрыть"), "");

    // Both limits at once: group 1's goods whose name holds the fragment.
    dict::globals().PICK_GTV = 1;
    ASSERT_EQ(driver_.call("tvr_tab"), "");
    EXPECT_EQ(codes(), (Codes{"1", "2"}));
    search("МОЛ");
    EXPECT_EQ(codes(), (Codes{"2"}));
}

TEST_F(TvrTab, RefreshWhilePickingHidesChangeAndDeleteAndSelectHandsTheCodeOver) {
    // The list opens in mode 1 and the mode is switched to 2 while it is open; only the refresh
    // after the insert form closes makes the buttons follow.
    dict::globals().LIST_MODE_TVR = 1;
    ASSERT_EQ(driver_.call("tvr_tab"), "");
    dict::globals().LIST_MODE_TVR = 2;
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    // Closing the insert form returns to the list rather than ending it.
    ASSERT_EQ(procedure(), "tvr_tab");
    EXPECT_TRUE(driver_.visible("&Выбрать"));
    EXPECT_FALSE(driver_.visible("&Изменить"));
    EXPECT_FALSE(driver_.visible("&Удалить"));
    ASSERT_EQ(driver_.select(4), "");
    ASSERT_EQ(driver_.press("&Выбрать"), "");
    // Select closes the list with a Completed response and leaves code 4 in PICK_TVR.
    EXPECT_EQ(procedure(), "");
    EXPECT_EQ(dict::globals().PICK_TVR.load(), 4u);
    EXPECT_EQ(ui::last_outcome().response, ui::Response::Completed);
}

}  // namespace
}  // namespace fb::lists
