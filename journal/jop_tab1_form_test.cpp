// The journal with the real operation form: what posting from the form does
// to the journal's rows and its delete button.
#include "journal/jop_tab1.h"
#include "journal/operation_form_fixture.h"

namespace fb::journal {
namespace {

class JournalWithTheForm : public OperationFormTest {
  protected:
    JournalWithTheForm() { register_journal_list(); }
    ~JournalWithTheForm() override { ui::unregister_procedure(kJopTab1Procedure); }
    std::vector<std::string> icons() { return driver_.find("?Browse:1")->row_icons; }
};

TEST_F(JournalWithTheForm, AnOperationPostedInItsFormShowsPostedAndIsNotOfferedForDeletion) {
    add_operation({.deb = "50", .kre = "10", .summa_v = 100, .name = "Первая"});
    add_operation({.deb = "50", .kre = "10", .summa_v = 40, .name = "Вторая"});
    ASSERT_EQ(driver_.call(kJopTab1Procedure), "");
    EXPECT_EQ(icons(), (std::vector<std::string>{"~IMINUS.ICO", "~IMINUS.ICO"}));
    struct Case {
        int row;
        const char* leave;  // how the form is left after posting
    };
    for (const Case& c : {Case{1, "&OK"}, Case{2, "&Закрыть"}}) {
        SCOPED_TRACE(c.leave);
        ASSERT_EQ(driver_.select(c.row), "");
        EXPECT_TRUE(driver_.visible("&Удалить"));
        ASSERT_EQ(driver_.press("&Изменить"), "");
        ASSERT_EQ(procedure(), "Updatejop");
        ASSERT_EQ(driver_.press("Провести"), "");
        EXPECT_EQ(shown("?MESSAGE1"), "Проведено!!!");
        ASSERT_EQ(driver_.press(c.leave), "");
        ASSERT_EQ(procedure(), kJopTab1Procedure);
        // Saved or cancelled, the posted operation stays, marked, and is not offered for deletion.
        EXPECT_EQ(icons()[c.row - 1], "~CHECK1.ICO");
        EXPECT_EQ(driver_.text("?JOP:NAME"), c.row == 1 ? "Первая" : "Вторая");
        EXPECT_FALSE(driver_.visible("&Удалить"));
        ASSERT_EQ(driver_.press("Запрос на удаление"), "");
        EXPECT_EQ(driver_.text("?MESSAGE1"), "Удалять нельзя-была проводка !!!");
    }
    EXPECT_EQ(turnovers("50"), (Turnovers{140, 0, 140, 0}));
    EXPECT_EQ(operations(), 2u);
}

}  // namespace
}  // namespace fb::journal
