/*
 * Drives the participants list through the test driver. The first test checks the caption,
 * columns, picking-mode buttons, fragment search and hand-over through PICK_STR. The second checks
 * that each row opened in the form shows its own picture, or the no-picture message, and that
 * saving keeps the stored photos.
 */
#include "lists/str_tab.h"

#include "lists/parties_fixture.h"
#include "ui/test_images.h"

namespace fb::lists {
namespace {

using dict::FileId;

class StrTab : public PartiesTest {};

TEST_F(StrTab, ColumnsModesSearchAndHandOver) {
    add_str("Иванов Иван", "отец");
    add_str("ООО Вектор", "ИНН 7701000000");
    add_str("Иванова Мария", "мать");
    dict::globals().LIST_MODE_STR = 2;
    ASSERT_EQ(driver_.call(kStrTabProcedure), "");
    EXPECT_EQ(utf8(driver_.current()->caption), "Список участников(сотрудников)");
    EXPECT_EQ(driver_.text("?Tab:1"), "Сотрудники");
    const ui::ControlView* list = driver_.find("?Browse:1");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columns.size(), 3u);
    EXPECT_EQ(utf8(list->columns[0].header), "Вн.№");
    EXPECT_EQ(list->columns[0].picture, "n-14");
    EXPECT_EQ(list->columns[0].align, ui::Column::Align::Right);
    EXPECT_EQ(utf8(list->columns[1].header), "Имя(ФИО или название фирмы)");
    EXPECT_EQ(utf8(list->columns[2].header), "Должность(или реквизиты фирмы)");
    // Rows come in code order, and the three participants got codes 1, 2 and 3 in the order they
    // were added.
    EXPECT_EQ(driver_.rows(),
              (std::vector<std::vector<std::string>>{{"1", "Иванов Иван", "отец"},
                                                     {"2", "ООО Вектор", "ИНН 7701000000"},
                                                     {"3", "Иванова Мария", "мать"}}));
    for (const char* b : {"&Добавить", "&Выбрать"})
        EXPECT_TRUE(driver_.visible(b)) << b;
    for (const char* b : {"&Изменить", "&Удалить", "&View"})
        EXPECT_FALSE(driver_.visible(b)) << b;
    expect_no_buttons_overlap();

    // "иванов" matches "Иванов Иван" and "Иванова Мария" but not "ООО Вектор", so only codes 1 and
    // 3 remain; Home moves to the first row before the column is read.
    ASSERT_EQ(driver_.type("?NAME_P", "иванов"), "");
    ASSERT_EQ(driver_.press("Поиск по фрагменту имени"), "");
    ASSERT_EQ(driver_.key("Home"), "");
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "3"}));
    // Row 2 of the filtered list is code 3, not code 2 as in the full list, so PICK_STR must be 3;
    // an empty procedure() shows that select closed the list.
    ASSERT_EQ(driver_.select(2), "");
    ASSERT_EQ(driver_.press("&Выбрать"), "");
    EXPECT_EQ(procedure(), "");
    EXPECT_EQ(dict::globals().PICK_STR.load(), 3u);
}

// The list walks its rows without their pictures; the form it opens on a row
// still gets that row's picture, and saving a change keeps the others'.
TEST_F(StrTab, TheFormGetsThePictureOfTheRowItOpens) {
    const std::string first = ui::test_images::bmp(20, 10);
    const std::string second = ui::test_images::bmp(30, 40, 24, 0x11);
    // The first two participants are added with 1 and a different picture each, the third with
    // neither.
    add_str("Первый", "", 1, first);
    add_str("Второй", "", 1, second);
    add_str("Третий", "");
    dict::globals().LIST_MODE_STR = 1;
    ASSERT_EQ(driver_.call(kStrTabProcedure), "");
    // Rows are opened out of order, 2 then 1 then 3, so a picture left over from the previously
    // opened row would show up as a mismatch.
    for (int row : {2, 1, 3}) {
        SCOPED_TRACE(row);
        ASSERT_EQ(driver_.select(row), "");
        ASSERT_EQ(driver_.press("&Изменить"), "");
        ASSERT_EQ(procedure(), kUpdateStrProcedure);
        const ui::ControlView* box = driver_.find("?STR:FOT");
        ASSERT_NE(box, nullptr);
        if (row == 3) {
            EXPECT_FALSE(driver_.visible("?STR:FOT"));
            EXPECT_EQ(driver_.text("?MESSAGE1"), "Нет изображения");
        } else {
            EXPECT_TRUE(driver_.visible("?STR:FOT"));
            ASSERT_TRUE(box->image_data);
            EXPECT_EQ(*box->image_data, row == 1 ? first : second);
        }
        // Changing NAME2 and pressing OK saves each record, so the checks after the loop prove a
        // save keeps each stored photo in place without losing or swapping it.
        ASSERT_EQ(driver_.type("?STR:NAME2", "изменен"), "");
        ASSERT_EQ(driver_.press("&OK"), "");
        ASSERT_EQ(procedure(), kStrTabProcedure);
    }
    EXPECT_EQ(stored_str(1).photo, first);
    EXPECT_EQ(stored_str(2).photo, second);
    EXPECT_EQ(stored_str(3).flag, 0);
    EXPECT_EQ(stored_str(3).photo, "");
}

}  // namespace
}  // namespace fb::lists
