// The documents list over real data files: its controls, the order of entry,
// the search by the short name, and the form it opens on a document.
#include "documents/tdk_tab.h"

#include "documents/test_fixture.h"

namespace fb::documents {
namespace {

// Three documents whose dates run opposite to their entry order, so a date order and the entry
// order give opposite lists.
class TdkTab : public DocumentsTest {
  protected:
    TdkTab() {
        // Entered in this order, dated the other way round.
        add_document(day(3, 3, 2026), "Письмо в ЖЭК о протечке", "Прошу устранить протечку крыши");
        add_document(day(2, 2, 2026), "Договор аренды гаража", "Арендодатель передает гараж");
        add_document(day(1, 1, 2026), "ПИСЬМО В БАНК", "Прошу закрыть счет");
    }
    // Focus and Home bring the list back to its first row after a search or an insert has moved
    // it, so column() reads from the top.
    void show_from_the_top() {
        ASSERT_EQ(driver_.focus("?Browse:1"), "");
        ASSERT_EQ(driver_.key("Home"), "");
    }
};

TEST_F(TdkTab, ListsDocumentsInTheOrderTheyWereEnteredWithItsButtons) {
    ASSERT_EQ(driver_.call("tdk_tab"), "");
    ASSERT_EQ(procedure(), "tdk_tab");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Деловая переписка");
    // Rows follow entry order, so the newest date, on the first entry, comes first.
    EXPECT_EQ(column(0), (std::vector<std::string>{"3/03/2026", "2/02/2026", "1/01/2026"}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"Письмо в ЖЭК о протечке",
                                                   "Договор аренды гаража", "ПИСЬМО В БАНК"}));
    const ui::ControlView* list = driver_.find("?Browse:1");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->columns.size(), 2u);
    EXPECT_EQ(ui::utf8(list->columns[0].header), "Дата");
    EXPECT_EQ(list->columns[0].align, ui::Column::Align::Right);
    EXPECT_EQ(ui::utf8(list->columns[1].header), "Краткое наименование документа");
    EXPECT_EQ(driver_.text("?Tab:1"), "Документы");
    for (const char* shown : {"&Добавить", "&Изменить", "&Удалить", "&Закрыть", "&Help", "Поиск",
                              "Сброс результатов поиска"})
        EXPECT_TRUE(driver_.visible(shown)) << shown;
    for (const char* hidden : {"?Select", "?View"})
        EXPECT_FALSE(driver_.visible(hidden)) << hidden;
    const ui::ControlView* close = driver_.find("?Close");
    ASSERT_TRUE(close);
    ASSERT_EQ(close->tooltip.size(), 2u);
    EXPECT_EQ(ui::utf8(close->tooltip[0]) + "|" + ui::utf8(close->tooltip[1]),
              "Закрыть это|приложение");

    // The locator goes by the number.
    ASSERT_EQ(driver_.type("?Browse:1", "2"), "");
    // Typing "2" on the locator selects document 2, the second entered.
    ASSERT_GE(driver_.find("?Browse:1")->selected, 0);
    const auto rows = driver_.rows();
    EXPECT_EQ(rows[driver_.find("?Browse:1")->selected][1], "Договор аренды гаража");
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    // Closing leaves no procedure running.
    EXPECT_EQ(procedure(), "");
}

TEST_F(TdkTab, SearchFindsAFragmentOfTheShortNameInAnyCaseAndNeverTheBody) {
    ASSERT_EQ(driver_.call("tdk_tab"), "");
    struct Case {
        const char* fragment;
        std::vector<std::string> names;
    };
    // Each fragment is matched against the short name alone, ignoring case: "письмо" finds both
    // the mixed-case and the upper-case name, and "прошу", found only in bodies, finds nothing.
    const Case cases[] = {
        {"письмо", {"Письмо в ЖЭК о протечке", "ПИСЬМО В БАНК"}},
        {"жэк", {"Письмо в ЖЭК о протечке"}},
        {"ГАРАЖ", {"Договор аренды гаража"}},
        {"прошу", {}},  // only in the bodies
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        ASSERT_EQ(driver_.type("?NAME_P", c.fragment), "");
        ASSERT_EQ(driver_.press("Поиск"), "");
        show_from_the_top();
        EXPECT_EQ(column(1), c.names);
    }
    // The reset empties the search field and brings back all three rows.
    ASSERT_EQ(driver_.press("Сброс результатов поиска"), "");
    EXPECT_EQ(driver_.text("?NAME_P"), "");
    show_from_the_top();
    EXPECT_EQ(column(1).size(), 3u);
}

TEST_F(TdkTab, ChangeOpensTheChosenDocumentWithItsBodyAndSavesIt) {
    ASSERT_EQ(driver_.call("tdk_tab"), "");
    // select(2) lands on the second document entered, as the expected number and name below show.
    ASSERT_EQ(driver_.select(2), "");
    ASSERT_EQ(driver_.press("&Изменить"), "");
    ASSERT_EQ(procedure(), "Updatefbd");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет изменена");
    EXPECT_EQ(driver_.text("?FBD:KOD"), "2");
    EXPECT_EQ(driver_.text("?FBD:NAME"), "Договор аренды гаража");
    EXPECT_EQ(driver_.text("?FBD:TDK"), "Арендодатель передает гараж");
    ASSERT_EQ(driver_.type("?FBD:TDK", "Арендодатель передает гараж и ключи"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), "tdk_tab");
    // stored() is in entry order, so index 1 is document 2, and document 1's body must be left as
    // it was.
    EXPECT_EQ(stored()[1].body, "Арендодатель передает гараж и ключи");
    EXPECT_EQ(stored()[0].body, "Прошу устранить протечку крыши");
}

TEST_F(TdkTab, NewDocumentTakesTheNextNumberAndIsListedLastWhateverItsDate) {
    ASSERT_EQ(driver_.call("tdk_tab"), "");
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(procedure(), "Updatefbd");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет добавлена");
    // The new document gets the number after the three stored.
    EXPECT_EQ(driver_.text("?FBD:KOD"), "4");
    ASSERT_EQ(driver_.type("?FBD:DATE1", "1.12.2025"), "");
    ASSERT_EQ(driver_.type("?FBD:NAME", "Заявление"), "");
    ASSERT_EQ(driver_.type("?FBD:TDK", "Текст заявления"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), "tdk_tab");
    show_from_the_top();
    // Though dated before all the others, the new document is listed last because the list keeps
    // entry order.
    EXPECT_EQ(column(0),
              (std::vector<std::string>{"3/03/2026", "2/02/2026", "1/01/2026", "1/12/2025"}));
    const auto docs = stored();
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_EQ(docs[3].kod, 4u);
    EXPECT_EQ(docs[3].date, day(1, 12, 2025));
    EXPECT_EQ(docs[3].name, "Заявление");
    EXPECT_EQ(docs[3].body, "Текст заявления");
}

TEST_F(TdkTab, DeleteRemovesTheChosenDocumentAfterTheQuestion) {
    ASSERT_EQ(driver_.call("tdk_tab"), "");
    ASSERT_EQ(driver_.select(2), "");
    ASSERT_EQ(driver_.press("&Удалить"), "");
    ASSERT_EQ(procedure(), "Updatefbd");
    // OK on the delete form opens a question; answering yes removes the row and returns to the
    // list.
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет удалена ???");
    EXPECT_EQ(driver_.text("?FBD:NAME"), "Договор аренды гаража");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_TRUE(driver_.dialog());
    ASSERT_EQ(driver_.answer("yes"), "");
    ASSERT_EQ(procedure(), "tdk_tab");
    show_from_the_top();
    EXPECT_EQ(column(1), (std::vector<std::string>{"Письмо в ЖЭК о протечке", "ПИСЬМО В БАНК"}));
    const auto docs = stored();
    ASSERT_EQ(docs.size(), 2u);
    // The remaining documents keep their numbers 1 and 3; nothing is renumbered.
    EXPECT_EQ(docs[0].kod, 1u);
    EXPECT_EQ(docs[1].kod, 3u);
    EXPECT_EQ(docs[1].body, "Прошу закрыть счет");
}

}  // namespace
}  // namespace fb::documents
