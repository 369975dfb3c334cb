/*
 * Tests the counterparties list and its Updateprd form on the PartiesTest data folder, seeded with
 * three counterparties coded 1 to 3 in the order added. The tests cover the buttons of modes 0 to
 * 2 and a pick, the columns, the boxes under the list and the fragment search. They then cover
 * insert, change, and a view opened on a stored record through call_form_on.
 */
#include "lists/prd_tab.h"

#include "lists/parties_fixture.h"

namespace fb::lists {
namespace {

using dict::FileId;

class PrdTab : public PartiesTest {
  protected:
    PrdTab() {
        // Two of the names contain the search fragment in different letter cases, which the search
        // test needs; the second name does not.
        add_prd("ООО Ромашка", "Москва, ул. Лесная, 1", "Поставщик\nцветов");
        add_prd("Рынок на Садовой", "Санкт-Петербург", "");
        add_prd("ромашковый чай", "", "Покупатель");
    }
};

TEST_F(PrdTab, ModesShowTheirButtonsAndSelectHandsTheCodeOver) {
    struct Case {
        int mode;
        std::vector<const char*> shown, hidden;
    };
    // The actions are hidden at open, the mode shows its own; view never shows.
    const Case cases[] = {
        {0, {}, {"&Выбрать", "&Добавить", "&Изменить", "&Удалить", "&View"}},
        {1, {"&Добавить", "&Изменить", "&Удалить"}, {"&Выбрать", "&View"}},
        {2, {"&Добавить", "&Выбрать"}, {"&Изменить", "&Удалить", "&View"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        dict::globals().LIST_MODE_PRD = static_cast<std::int16_t>(c.mode);
        ASSERT_EQ(driver_.call(kPrdTabProcedure), "");
        EXPECT_EQ(utf8(driver_.current()->caption),
                  "Список контрагентов(поставщиков,покупателей товаров и услуг)");
        for (const char* b : c.shown)
            EXPECT_TRUE(driver_.visible(b)) << b;
        for (const char* b : c.hidden)
            EXPECT_FALSE(driver_.visible(b)) << b;
        expect_no_buttons_overlap();
        // Only mode 2 shows select; the other modes are closed instead of picked from.
        if (c.mode != 2) {
            ASSERT_EQ(driver_.press("&Закрыть"), "");
            continue;
        }
        // Row 2 is code 2, Рынок на Садовой, so PICK_PRD ends as 2 and the list closes.
        ASSERT_EQ(driver_.select(2), "");
        ASSERT_EQ(driver_.press("&Выбрать"), "");
        EXPECT_EQ(procedure(), "");
        EXPECT_EQ(dict::globals().PICK_PRD.load(), 2u);
    }
}

TEST_F(PrdTab, ColumnsSearchAndTheBoxesUnderTheList) {
    ASSERT_EQ(driver_.call(kPrdTabProcedure), "");
    EXPECT_EQ(driver_.text("?Tab:1"), "Поставщики товаров,услуг");
    const ui::ControlView* list = driver_.find("?Browse:1");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columns.size(), 2u);
    EXPECT_EQ(utf8(list->columns[0].header), "Вн.№");
    EXPECT_EQ(list->columns[0].align, ui::Column::Align::Right);
    EXPECT_EQ(utf8(list->columns[1].header), "Основное наименование");
    EXPECT_EQ(driver_.rows(),
              (std::vector<std::vector<std::string>>{
                  {"1", "ООО Ромашка"}, {"2", "Рынок на Садовой"}, {"3", "ромашковый чай"}}));
    // The boxes show the highlighted row's address and information.
    EXPECT_EQ(driver_.text("?PRD:NAME2"), "Москва, ул. Лесная, 1");
    // The newline stored in the information reaches the box unchanged.
    EXPECT_EQ(driver_.text("?PRD:NAME3"), "Поставщик\nцветов");
    EXPECT_EQ(driver_.find("?PRD:NAME2")->kind, ui::ControlKind::RichText);
    // Row 3 has no address, so its box must go empty rather than keep row 1's text.
    ASSERT_EQ(driver_.select(3), "");
    EXPECT_EQ(driver_.text("?PRD:NAME2"), "");
    EXPECT_EQ(driver_.text("?PRD:NAME3"), "Покупатель");

    // The fragment in capitals matches both ООО Ромашка and ромашковый чай, so the search ignores
    // letter case. Home brings the view to the first row before the column is read.
    ASSERT_EQ(driver_.type("?NAME_P", "РОМАШК"), "");
    ASSERT_EQ(driver_.press("Поиск по фрагменту имени"), "");
    ASSERT_EQ(driver_.key("Home"), "");
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "3"}));
    // Reset empties the fragment box and shows all three rows again.
    ASSERT_EQ(driver_.press("Сброс результатов поиска"), "");
    EXPECT_EQ(driver_.text("?NAME_P"), "");
    ASSERT_EQ(driver_.key("Home"), "");
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(PrdTab, TheFormAddsChangesAndViewsACounterparty) {
    dict::globals().LIST_MODE_PRD = 1;
    ASSERT_EQ(driver_.call(kPrdTabProcedure), "");
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(procedure(), kUpdatePrdProcedure);
    EXPECT_EQ(utf8(driver_.current()->caption), "Запись будет добавлена");
    EXPECT_EQ(driver_.text("?Tab:1"), "Поставшик");
    EXPECT_EQ(driver_.find("&OK")->tooltip,
              std::vector<std::string>{ansi("Сохранить запись в базе")});
    for (const char* use : {"?PRD:NAME1", "?PRD:NAME2", "?PRD:NAME3"})
        EXPECT_EQ(driver_.find(use)->kind, ui::ControlKind::Text) << use;
    // The new counterparty is offered code 4, the next after the three seeded ones.
    EXPECT_EQ(driver_.text("?PRD:KOD"), "4");
    EXPECT_EQ(driver_.text("?PRD:KOD:Prompt"), "Вн.№:");
    EXPECT_EQ(driver_.text("?PRD:NAME1:Prompt"), "Имя:");
    EXPECT_EQ(driver_.text("?PRD:NAME3:Prompt"), "Доп.информация:");
    EXPECT_EQ(driver_.text("?PRD:NAME2:Prompt"), "Адрес:");
    ASSERT_EQ(driver_.type("?PRD:NAME1", "ИП Сидоров"), "");
    ASSERT_EQ(driver_.type("?PRD:NAME2", "Тверь,\nпр. Мира, 5"), "");
    ASSERT_EQ(driver_.type("?PRD:NAME3", "оптом"), "");
    expect_no_buttons_overlap();
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), kPrdTabProcedure);
    // Back in the list, the box shows the new record's two-line address, so the highlight rests on
    // the row just added.
    EXPECT_EQ(driver_.text("?PRD:NAME2"), "Тверь,\nпр. Мира, 5");

    ASSERT_EQ(driver_.select(1), "");
    ASSERT_EQ(driver_.press("&Изменить"), "");
    EXPECT_EQ(utf8(driver_.current()->caption), "Запись будет изменена");
    ASSERT_EQ(driver_.type("?PRD:NAME1", "ООО Ромашка и К"), "");
    ASSERT_EQ(driver_.press("&OK"), "");

    // Reads every stored record in key 0 order, trimming trailing blanks from the name, address
    // and information.
    std::vector<std::string> stored;
    each(FileId::PRD, 0, [&](dict::ThreadRecords& r) {
        stored.push_back(std::to_string(r.PRD.KOD()) + " " + utf8(ui::trim_right(r.PRD.NAME1())) +
                         "|" + utf8(ui::trim_right(r.PRD.NAME2())) + "|" +
                         utf8(ui::trim_right(r.PRD.NAME3())));
    });
    // Record 1 has only its name changed; its address and information stay as seeded.
    EXPECT_EQ(stored, (std::vector<std::string>{
                          "1 ООО Ромашка и К|Москва, ул. Лесная, 1|Поставщик\nцветов",
                          "2 Рынок на Садовой|Санкт-Петербург|", "3 ромашковый чай||Покупатель",
                          "4 ИП Сидоров|Тверь,\nпр. Мира, 5|оптом"}));

    ASSERT_EQ(driver_.press("&Закрыть"), "");

    // A view locks the fields and its OK only closes.
    ASSERT_EQ(call_form_on(FileId::PRD, 2, ui::Request::View, kUpdatePrdProcedure), "");
    EXPECT_EQ(utf8(driver_.current()->caption), "Просмотр записи");
    EXPECT_EQ(driver_.text("?PRD:NAME1"), "Рынок на Садовой");
    EXPECT_TRUE(driver_.find("?PRD:NAME1")->read_only);
    // OK in a view saves nothing and only closes, so no procedure is left running.
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(procedure(), "");
}

}  // namespace
}  // namespace fb::lists
