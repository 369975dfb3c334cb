/*
 * Tests the goods groups list on the GoodsTest data, whose three groups Продукты, Транспорт and
 * Связь have codes 1 to 3. One test walks both modes' buttons, then a mode change caught at a
 * later refresh, then a pick that leaves 3 in PICK_GTV. The other adds, changes and deletes groups
 * through Updategtv and checks what the file stores.
 */
#include "lists/gtv_tab.h"

#include "lists/goods_fixture.h"

namespace fb::lists {
namespace {

class GtvTab : public GoodsTest {};

TEST_F(GtvTab, ModesShowTheirButtonsAndSelectHandsTheCodeOver) {
    struct Case {
        int mode;
        std::vector<const char*> shown, hidden;
    };
    // Each mode lists the buttons it must show and those it must hide; view stays hidden in both.
    const Case cases[] = {
        {1, {"&Добавить", "&Изменить", "&Удалить"}, {"&Выбрать", "&View"}},
        {2, {"&Добавить", "&Выбрать"}, {"&Изменить", "&Удалить", "&View"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode is set before the call because the list reads it at its refresh.
        dict::globals().LIST_MODE_GTV = static_cast<std::int16_t>(c.mode);
        ASSERT_EQ(driver_.call("gtv_tab"), "");
        EXPECT_EQ(ui::utf8(driver_.current()->caption), "Группы товаров и услуг");
        EXPECT_EQ(driver_.text("?Tab:1"), "Группы");
        EXPECT_EQ(driver_.rows(), (std::vector<std::vector<std::string>>{
                                      {"1", "Продукты"}, {"2", "Транспорт"}, {"3", "Связь"}}));
        for (const char* b : c.shown)
            EXPECT_TRUE(driver_.visible(b)) << b;
        for (const char* b : c.hidden)
            EXPECT_FALSE(driver_.visible(b)) << b;
        ASSERT_EQ(driver_.press("&Закрыть"), "");
    }
    // A refresh while picking shows insert and select and leaves change and
    // delete as a maintenance refresh showed them.
    dict::globals().LIST_MODE_GTV = 1;
    ASSERT_EQ(driver_.call("gtv_tab"), "");
    // The mode changes after the list is open. Inserting and closing the form brings the list back
    // through a refresh that reads 2: insert and select are unhidden, while change and delete stay
    // as mode 1 left them.
    dict::globals().LIST_MODE_GTV = 2;
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    ASSERT_EQ(procedure(), "gtv_tab");
    for (const char* b : {"&Добавить", "&Выбрать", "&Изменить", "&Удалить"})
        EXPECT_TRUE(driver_.visible(b)) << b;
    // Typing 3 into the browse moves the highlight to code 3 through the locator on GTV:KOD.
    // Select then hands 3 over and closes the list, so procedure() is empty.
    ASSERT_EQ(driver_.type("?Browse:1", "3"), "");
    ASSERT_EQ(driver_.press("&Выбрать"), "");
    EXPECT_EQ(procedure(), "");
    EXPECT_EQ(dict::globals().PICK_GTV.load(), 3u);
}

TEST_F(GtvTab, FormAddsChangesAndDeletesGroups) {
    dict::globals().LIST_MODE_GTV = 1;
    ASSERT_EQ(driver_.call("gtv_tab"), "");
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(procedure(), "Updategtv");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет добавлена");
    EXPECT_EQ(driver_.text("?Tab:1"), "Группа");
    // The new group is offered code 4, the next after the three stored groups.
    EXPECT_EQ(driver_.text("?GTV:KOD"), "4");
    EXPECT_EQ(driver_.find("?OK")->tooltip,
              (std::vector<std::string>{ui::ansi("Записать запись в базу")}));
    ASSERT_EQ(driver_.type("?GTV:NAME1", "Бытовая химия"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), "gtv_tab");

    ASSERT_EQ(driver_.select(2), "");
    ASSERT_EQ(driver_.press("&Изменить"), "");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет изменена");
    ASSERT_EQ(driver_.type("?GTV:NAME1", "Транспорт и поездки"), "");
    ASSERT_EQ(driver_.press("&OK"), "");

    // Row 1, group 1 Продукты, is deleted once the question is answered, which leaves codes 2 to 4
    // stored.
    ASSERT_EQ(driver_.select(1), "");
    ASSERT_EQ(driver_.press("&Удалить"), "");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет удалена ???");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(driver_.answer("yes"), "");  // the delete question
    ASSERT_EQ(procedure(), "gtv_tab");
    EXPECT_EQ(stored_groups(),
              (std::vector<std::string>{"2 Транспорт и поездки", "3 Связь", "4 Бытовая химия"}));
    // Goods of a deleted group keep its code.
    EXPECT_EQ(stored_goods(1), "45.50|1|Хлеб РЖАНОЙ");

    // The history key brings back the name this form saved last.
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(driver_.focus("?GTV:NAME1"), "");
    // Ctrl+H recalls the name this form last saved. That is the changed name of group 2, not the
    // added group, because the change was saved later.
    ASSERT_EQ(driver_.key("Ctrl+H"), "");
    EXPECT_EQ(driver_.text("?GTV:NAME1"), "Транспорт и поездки");
}

}  // namespace
}  // namespace fb::lists
