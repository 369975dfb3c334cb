/*
 * Drives the goods form through the fixture's driver_ over the goods and groups data that
 * GoodsTest supplies. The tests cover adding a record with group picks, typed group codes, refused
 * prices, changing, the history key, deleting and the view request. run_goods_form is registered
 * as the procedure "view_goods" to open the form the way a list does: on one fetched record with a
 * view request. open_insert and pick_group are the steps several tests share; each asserts the
 * procedure it expects to be on after every press.
 */
#include "lists/update_tvr.h"

#include "dictionary/file_use.h"
#include "lists/goods_fixture.h"
#include "ui/procedure.h"
#include "ui/request.h"

namespace fb::lists {
namespace {

// The goods form over one goods record, as a list calls it with a request.
void run_goods_form(const std::string& argument) {
    dict::FileUse use(dict::FileId::TVR);
    // The code goes into the record buffer before fetch(0); the view test then sees the record
    // with that code (3 shows "Билет на АВТОБУС").
    dict::thread_records().TVR.set_KOD(std::stoi(argument));
    use.file().fetch(0);
    // The request is set before the call, as the form takes its mode from it when it opens.
    ui::set_request(ui::Request::View);
    ui::call(kUpdateTvrProcedure);
}

class UpdateTvr : public GoodsTest {
  protected:
    // Registered per test and removed in the destructor, so no registration outlives its test.
    UpdateTvr() { ui::register_procedure("view_goods", run_goods_form); }
    ~UpdateTvr() override { ui::unregister_procedure("view_goods"); }

    // From the maintenance list to the form adding a goods record.
    void open_insert() {
        dict::globals().LIST_MODE_TVR = 1;
        ASSERT_EQ(driver_.call("tvr_tab"), "");
        ASSERT_EQ(driver_.press("&Добавить"), "");
        ASSERT_EQ(procedure(), kUpdateTvrProcedure);
    }
    // "Выбрать из списка", then the group on row `row` of the groups list.
    void pick_group(int row) {
        ASSERT_EQ(driver_.press("Выбрать из списка"), "");
        ASSERT_EQ(procedure(), "gtv_tab");
        // Rows count from 1: pick_group(2) yields group 2, and select(2) in the change test
        // matches rows()[1].
        ASSERT_EQ(driver_.select(row), "");
        ASSERT_EQ(driver_.press("&Выбрать"), "");
        ASSERT_EQ(procedure(), kUpdateTvrProcedure);
    }
};

TEST_F(UpdateTvr, PickingAGroupFillsCodeAndNameAndPickingAgainReplacesBoth) {
    dict::globals().PICK_GTV = 3;  // left from an earlier pick: the form clears it
    open_insert();
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет добавлена");
    EXPECT_EQ(driver_.text("?Tab:1"), "Товар(услуга)");
    // Numbered automatically as the next code after the fixture's records, 1 to 6 (the delete test
    // lists them).
    EXPECT_EQ(driver_.text("?TVR:KOD"), "7");
    EXPECT_EQ(driver_.text("?TVR:R_LONG1"), "");
    EXPECT_EQ(driver_.text("?N_GTV"), "");
    EXPECT_TRUE(driver_.visible("(в руб.)"));
    // The form has cleared the stale 3 and set the list mode on opening.
    EXPECT_EQ(dict::globals().PICK_GTV.load(), 0u);
    EXPECT_EQ(dict::globals().LIST_MODE_GTV.load(), 2);

    pick_group(2);
    EXPECT_EQ(driver_.text("?TVR:R_LONG1"), "2");
    EXPECT_EQ(driver_.text("?N_GTV"), "Транспорт");
    // Cleared again after the pick, so only the second pick decides the group below.
    EXPECT_EQ(dict::globals().PICK_GTV.load(), 0u);
    pick_group(3);
    EXPECT_EQ(driver_.text("?TVR:R_LONG1"), "3");
    EXPECT_EQ(driver_.text("?N_GTV"), "Связь");
    // Closing the groups list without a pick keeps the group.
    ASSERT_EQ(driver_.press("Выбрать из списка"), "");
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_EQ(driver_.text("?TVR:R_LONG1"), "3");
    EXPECT_EQ(driver_.text("?N_GTV"), "Связь");

    ASSERT_EQ(driver_.type("?TVR:ZENA", "1234.5"), "");
    ASSERT_EQ(driver_.type("?TVR:NAME1", "Мобильная связь\nтариф на месяц"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), "tvr_tab");
    // stored_goods gives price|group|name; the price is kept with two decimals, so 1234.5 becomes
    // 1234.50.
    EXPECT_EQ(stored_goods(7), "1234.50|3|Мобильная связь\nтариф на месяц");
    // The list stands on the new row and shows its group.
    EXPECT_EQ(driver_.text("?N_GTV"), "Связь");
    // back() is the new row with code 7; its group column shows the name, not the code.
    EXPECT_EQ(driver_.rows().back(), (std::vector<std::string>{"7", "1234.50", "Связь",
                                                               "Мобильная связь\nтариф на месяц"}));
}

TEST_F(UpdateTvr, TypedGroupCodeShowsItsNameOrNone) {
    open_insert();
    struct Case {
        const char *code, *shown, *name;
    };
    const Case cases[] = {
        {"1", "1", "Продукты"}, {"99", "99", ""}, {"2", "2", "Транспорт"}, {"0", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(driver_.type("?TVR:R_LONG1", c.code), "");
        EXPECT_EQ(driver_.text("?TVR:R_LONG1"), c.shown);
        EXPECT_EQ(driver_.text("?N_GTV"), c.name);
    }
}

TEST_F(UpdateTvr, PriceThePictureRefusesKeepsTheFormOpenWithWhatWasTyped) {
    open_insert();
    ASSERT_EQ(driver_.type("?TVR:NAME1", "Сыр"), "");
    // Letters, thirteen whole digits (wider than the picture), a minus.
    for (const char* price : {"12a", "1234567890123", "-5"}) {
        SCOPED_TRACE(price);
        ASSERT_EQ(driver_.type("?TVR:ZENA", price), "");
        // refused carries the picture's refusal. The OK press after it must leave the form open
        // with the typed text and the focus on the price.
        EXPECT_FALSE(driver_.find("?TVR:ZENA")->refused.empty());
        ASSERT_EQ(driver_.press("&OK"), "");
        ASSERT_EQ(procedure(), kUpdateTvrProcedure);
        EXPECT_EQ(driver_.text("?TVR:ZENA"), price);
        EXPECT_TRUE(driver_.has_focus("?TVR:ZENA"));
    }
    // Twelve whole digits and two decimals fit the n_15.2 picture. The group stays 0 because none
    // was given.
    ASSERT_EQ(driver_.type("?TVR:ZENA", "123456789012.99"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), "tvr_tab");
    EXPECT_EQ(stored_goods(7), "123456789012.99|0|Сыр");
}

TEST_F(UpdateTvr, ChangeDeleteAndTheHistoryKey) {
    dict::globals().LIST_MODE_TVR = 1;
    ASSERT_EQ(driver_.call("tvr_tab"), "");
    ASSERT_EQ(driver_.select(2), "");
    ASSERT_EQ(driver_.press("&Изменить"), "");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет изменена");
    EXPECT_EQ(driver_.text("?N_GTV"), "Продукты");
    ASSERT_EQ(driver_.type("?TVR:R_LONG1", "3"), "");
    ASSERT_EQ(driver_.type("?TVR:ZENA", "95"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(stored_goods(2), "95.00|3|Молоко");
    // The list shows the new group's name, Связь for code 3, on the changed row.
    EXPECT_EQ(driver_.rows()[1][2], "Связь");

    // The history key restores each field from the record this form saved last.
    ASSERT_EQ(driver_.press("&Добавить"), "");
    for (const char* field : {"?TVR:ZENA", "?TVR:R_LONG1", "?TVR:NAME1"}) {
        ASSERT_EQ(driver_.focus(field), "");
        // Ctrl+H restores only the focused field, so each field is focused in turn.
        ASSERT_EQ(driver_.key("Ctrl+H"), "");
    }
    EXPECT_EQ(driver_.text("?TVR:ZENA"), "95.00");
    EXPECT_EQ(driver_.text("?TVR:R_LONG1"), "3");
    EXPECT_EQ(driver_.text("?TVR:NAME1"), "Молоко");
    ASSERT_EQ(driver_.focus("?TVR:KOD"), "");
    ASSERT_EQ(driver_.key("Ctrl+H"), "");
    // Even on an add, the code field's history gives 2, the code of the record saved last.
    EXPECT_EQ(driver_.text("?TVR:KOD"), "2");
    ASSERT_EQ(driver_.cancel(), "");
    // The cancel asks a question because fields were changed; "yes" leaves and stores nothing.
    ASSERT_EQ(driver_.answer("yes"), "");  // leave without saving
    ASSERT_EQ(procedure(), "tvr_tab");

    ASSERT_EQ(driver_.select(5), "");
    ASSERT_EQ(driver_.press("&Удалить"), "");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет удалена ???");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(driver_.answer("yes"), "");  // the delete question
    EXPECT_EQ(stored_goods(5), "");
    // The remaining codes are not renumbered after the delete.
    EXPECT_EQ(codes(), (Codes{"1", "2", "3", "4", "6"}));
}

TEST_F(UpdateTvr, ViewLocksTheFieldsAndThePickButtonAndSavesNothing) {
    ASSERT_EQ(driver_.call("view_goods", "3"), "");
    ASSERT_EQ(procedure(), kUpdateTvrProcedure);
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Просмотр записи");
    EXPECT_EQ(driver_.text("?TVR:NAME1"), "Билет на АВТОБУС");
    EXPECT_EQ(driver_.text("?N_GTV"), "Транспорт");
    for (const char* field : {"?TVR:KOD", "?TVR:ZENA", "?TVR:R_LONG1", "?TVR:NAME1"}) {
        EXPECT_TRUE(driver_.find(field)->read_only) << field;
        // Typing into a locked field returns a non-empty error.
        EXPECT_NE(driver_.type(field, "1"), "") << field;
    }
    EXPECT_FALSE(driver_.enabled("Выбрать из списка"));
    ASSERT_EQ(driver_.press("&OK"), "");
    // In view mode OK only closes: nothing is left running, the outcome reads Cancelled, and the
    // record is unchanged.
    EXPECT_EQ(procedure(), "");
    EXPECT_EQ(ui::last_outcome().response, ui::Response::Cancelled);
    EXPECT_EQ(stored_goods(3), "60.00|2|Билет на АВТОБУС");
}

}  // namespace
}  // namespace fb::lists
