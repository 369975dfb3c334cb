// The operation form's check, post and un-post buttons over real data files:
// the texts, focus and buttons of the refresh and check sites for each
// verdict, posting and un-posting with the turnovers they leave, the posted
// state's locks, a new operation posted and then cancelled, a posting
// another copy of the program made first, and a posted operation's deletion.
#include "journal/operation_form_fixture.h"

namespace fb::journal {
namespace {

using ui::Request;

// Adds two summaries as short strings, so each case states the bottom row and the locks as one
// value.
class UpdateJopPosting : public OperationFormTest {
  protected:
    // The buttons of the bottom row that show, in their order.
    std::string buttons_shown() {
        std::string out;
        for (const char* b : {"?OK", "?Post", "?Unpost"})
            if (driver_.visible(b)) out += std::string(out.empty() ? "" : " ") + (b + 1);
        return out;
    }
    // The fields and buttons the posted state locks, as "disabled/hidden" counts.
    std::string locks() {
        int disabled = 0, hidden = 0;
        for (const char* f :
             {"?JOP:DEB", "?JOP:KRE", "?JOP:SUMMA_V", "?JOP:DATE1", "?JOP:KURS", "?JOP:VAL"})
            disabled += driver_.enabled(f) ? 0 : 1;
        for (const char* b : {"?CalcSumma", "?CalcKurs", "?Calendar", "?LookupSBYD", "?LookupSBYK"})
            hidden += driver_.visible(b) ? 0 : 1;
        // Disabled fields over hidden buttons: "0/0" for an open form, "6/5" when all six fields
        // are disabled and all five buttons hidden.
        return std::to_string(disabled) + "/" + std::to_string(hidden);
    }
};

// Each case opens the form on a fresh operation and reads the message lines, the focused control
// and the bottom row twice: after the refresh that the opening does, then after pressing Check.
// The three accounts added here serve the cases that use "21", "51" and "32".
TEST_F(UpdateJopPosting, RefreshAndCheckButtonShowTheirTextsFocusAndButtonsForEachVerdict) {
    add_account("21", "П", "Долг", "RUR", 0, 0, 500, 0);      // passive, balance -500
    add_account("51", "А", "Копилка", "RUR", 0, 0, 99.6, 0);  // active, balance 99.60
    add_account("32", "А", "Доллары в банке", "USD", 10, 0, 1000, 0);
    struct Side {
        const char* message1;
        const char* message2;
        const char* focus;
        const char* buttons;
    };
    struct Case {
        const char* name;
        // An empty Operation gives the case "0" that passes both sites; every other case sets only
        // the fields it names.
        Operation op;
        Side refresh, check;
    } cases[] = {
        {"0",
         {},
         {"Ошибок в реквизитах нет", "", "?JOP:KOD", "OK Post"},
         {"Ошибок не обнаружено", "", "?JOP:DATE1", "OK Post"}},
        {"99: the check alone wants the description",
         {.name = ""},
         {"Ошибок в реквизитах нет", "", "?JOP:KOD", "OK Post"},
         {"Не введены все поля", "", "?JOP:DATE1", ""}},
        {"1",
         {.deb = "10", .kre = "10"},
         {"Проводка счета на себя 10         10", "", "?JOP:KOD", ""},
         {"Проводка счета на себя 10         10", "", "?JOP:SUMMA_V", ""}},
        {"2 plain",
         {.deb = "30", .kre = "40", .val = "USD"},
         {"У счетов разные валюты", "", "?JOP:VAL=RUR", ""},
         {"У счетов разные валюты", "", "?JOP:VAL=RUR", "Post"}},
        {"2, a currency operation",
         {.deb = "30", .kre = "10", .val = "USD", .kurs = 31.5},
         {"Ошибок нет - Валютная операция!!!", "", "?JOP:KOD", "OK Post"},
         {"Ошибок нет-Валютная операция !!!", "", "?JOP:DATE1", "OK Post"}},
        {"2, a currency-choice error",
         {.deb = "30", .kre = "10"},
         {"&&& Ошибки в выборе валют !!!", "", "?JOP:DATE1", ""},
         {"---Ошибки в выборе валют !!!", "", "?JOP:DATE1", ""}},
        {"3",
         {.deb = "60"},
         {"3 Овердрафт по счету Дебет ???", "3 Овердрафт по счету Дебет ???", "?JOP:DEB", ""},
         {"Овердрафт по счету Дебет ???", "Овердрафт по счету Дебет ???", "?JOP:DEB", ""}},
        {"4",
         {.deb = "20", .summa_v = 2000},
         {"4 Овердрафт по счету Дебет ???", "4 Овердрафт по счету Дебет ???", "?JOP:DEB", ""},
         {"Овердрафт по счету Дебет ???", "Овердрафт по счету Дебет ???", "?JOP:DEB", ""}},
        {"5",
         {.deb = "10", .kre = "50"},
         {"5 Овердрафт по счету Кредит ???", "", "?JOP:KRE", ""},
         {"Овердрафт по счету Кредит ???", "", "?JOP:KRE", ""}},
        {"5 at the check site only: -0.40 rounds to 0 at the refresh",
         {.deb = "10", .kre = "51"},
         {"Ошибок в реквизитах нет", "", "?JOP:KOD", "OK Post"},
         {"Овердрафт по счету Кредит ???", "", "?JOP:KRE", ""}},
        {"6",
         {.deb = "10", .kre = "21"},
         {"6 Овердрафт по счету Кредит ???", "", "?JOP:KRE", ""},
         {"Овердрафт по счету Кредит ???", "", "?JOP:KRE", ""}},
        {"7",
         {.deb = "30", .kre = "32"},
         {"Ошибка в выборе валюты ???", "", "?JOP:VAL=RUR", ""},
         {"Ошибка в выборе валюты ???", "", "?JOP:VAL=RUR", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // open_form answers an empty string on success; the code that add_operation returns picks
        // the record.
        ASSERT_EQ(open_form(Request::Change, add_operation(c.op)), "");
        // The refresh side is read before Check is pressed; swapping the two would read the
        // check's texts twice.
        for (const auto& [site, expected] : {std::pair{"refresh", c.refresh}, {"check", c.check}}) {
            SCOPED_TRACE(site);
            if (std::string(site) == "check") {
                ASSERT_EQ(driver_.press("Проверить"), "");
            }
            EXPECT_EQ(shown("?MESSAGE1"), expected.message1);
            EXPECT_EQ(shown("?MESSAGE2"), expected.message2);
            EXPECT_EQ(focused(), expected.focus);
            EXPECT_EQ(buttons_shown(), expected.buttons);
        }
        // Nothing was typed, so closing asks nothing, and no procedure is left running when the
        // next case opens the form again.
        ASSERT_EQ(driver_.press("&Закрыть"), "");
        ASSERT_FALSE(driver_.dialog());
        ASSERT_EQ(procedure(), "");
    }
}

// Posting and then un-posting must leave both accounts as they were, and the form can still save
// the operation afterwards.
TEST_F(UpdateJopPosting, PostAndUnpostMoveTheTurnoversAndTheFormSavesAfterwards) {
    struct Case {
        const char* name;
        Operation op;
        Turnovers debit_posted, credit_posted;  // accounts as stored after posting
    } cases[] = {
        {"roubles", {.deb = "50", .kre = "10"}, {100, 0, 100, 0}, {0, 100, 1000, 100}},
        // 100 USD bought at 31.5 with roubles: the rouble account gets only its rouble turnover.
        {"currency",
         {.deb = "30", .kre = "10", .val = "USD", .kurs = 31.5},
         {100, 0, 3150, 0},
         {0, 0, 1000, 3150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // c_str points into the case's own strings, which live as long as the cases array.
        const char* debit = c.op.deb.c_str();
        const char* credit = c.op.kre.c_str();
        // Read before the operation is added, to compare against after the un-posting.
        const Turnovers debit_before = turnovers(debit), credit_before = turnovers(credit);
        const std::uint32_t kod = add_operation(c.op);
        ASSERT_EQ(open_form(Request::Change, kod), "");
        ASSERT_EQ(driver_.press("Проверить"), "");
        ASSERT_EQ(buttons_shown(), "OK Post");
        // While unposted, no field is disabled and no button hidden.
        EXPECT_EQ(locks(), "0/0");

        ASSERT_EQ(driver_.press("Провести"), "");
        EXPECT_FALSE(driver_.dialog());
        EXPECT_EQ(shown("?MESSAGE1"), "Проведено!!!");
        EXPECT_EQ(shown("?PPROV"), "Проводка вып");
        EXPECT_EQ(shown("?JOP:R_LONG1"), "1");
        EXPECT_EQ(buttons_shown(), "OK Unpost");
        EXPECT_EQ(locks(), "6/5");  // at once, not only from the next refresh
        EXPECT_EQ(turnovers(debit), c.debit_posted);
        EXPECT_EQ(turnovers(credit), c.credit_posted);
        // The stored record, not only the form, carries the posted mark.
        EXPECT_EQ(stored(kod)->R_LONG1(), 1);

        ASSERT_EQ(driver_.press("Удалить проводку"), "");
        EXPECT_FALSE(driver_.dialog());
        EXPECT_EQ(shown("?MESSAGE1"), "Проводка удалена");
        EXPECT_EQ(shown("?PPROV"), "Не проведено");
        EXPECT_EQ(shown("?JOP:R_LONG1"), "0");
        EXPECT_EQ(buttons_shown(), "OK Post");
        EXPECT_EQ(locks(), "6/5");  // until the form closes
        // Un-posting takes back exactly the turnovers that the posting added.
        EXPECT_EQ(turnovers(debit), debit_before);
        EXPECT_EQ(turnovers(credit), credit_before);
        EXPECT_EQ(stored(kod)->R_LONG1(), 0);

        // Saved afterwards, with a description changed meanwhile: the postings
        // of this form are no change of another station's.
        ASSERT_EQ(driver_.type("?JOP:NAME", "Исправлено"), "");
        ASSERT_EQ(driver_.press("&OK"), "");
        EXPECT_FALSE(driver_.dialog());
        EXPECT_EQ(procedure(), "");
        // trim_right drops trailing blanks from the stored field before the comparison.
        EXPECT_EQ(ui::utf8(ui::trim_right(stored(kod)->NAME())), "Исправлено");
        // Saving writes the form's posted mark, which is 0 after the un-posting.
        EXPECT_EQ(stored(kod)->R_LONG1(), 0);
    }
}

// The same typing makes two operations: the first is closed with nothing changed after its
// posting, the second with its description changed afterwards.
TEST_F(UpdateJopPosting, NewOperationPostedAndThenClosedStaysInTheJournalPosted) {
    // Typed as a person does, posted, then closed without "&OK".
    auto enter = [&](const char* name) {
        // The element type is spelled out because a braced list of pairs cannot be deduced in a
        // range for.
        for (const auto& [field, text] :
             std::initializer_list<std::pair<const char*, const char*>>{{"?JOP:DATE1", "1.12.2026"},
                                                                        {"?JOP:K_OP", "2"},
                                                                        {"?JOP:SUMMA_V", "40"},
                                                                        {"?JOP:DEB", "50"},
                                                                        {"?JOP:KRE", "10"},
                                                                        {"?JOP:K_STR", "1"},
                                                                        {"?JOP:K_PRO", "1"},
                                                                        {"?JOP:K_GTV", "1"},
                                                                        {"?JOP:K_TOV", "1"},
                                                                        {"?JOP:NAME", name}})
            ASSERT_EQ(driver_.type(field, text), "") << field;
        // ASSERT inside this lambda returns only from the lambda: a failure ends the typing, and
        // the test goes on.
        ASSERT_EQ(driver_.press("Проверить"), "");
        ASSERT_EQ(shown("?MESSAGE1"), "Ошибок не обнаружено");
        ASSERT_EQ(driver_.press("Провести"), "");
        ASSERT_EQ(shown("?MESSAGE1"), "Проведено!!!");
    };
    ASSERT_EQ(open_form(Request::Insert), "");
    enter("Хлеб");
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_FALSE(driver_.dialog());  // nothing to lose: the posting stored it
    EXPECT_EQ(procedure(), "");
    // The first operation is stored under code 1; the form offers 2 for the next one below.
    ASSERT_EQ(operations(), 1u);
    EXPECT_EQ(stored(1)->R_LONG1(), 1);
    EXPECT_EQ(stored(1)->K_OP(), 2);
    EXPECT_EQ(turnovers("50"), (Turnovers{40, 0, 40, 0}));

    // A change typed after the posting is what the question is about; the posting stays.
    ASSERT_EQ(open_form(Request::Insert), "");
    EXPECT_EQ(shown("?JOP:KOD"), "2");
    enter("Молоко");
    ASSERT_EQ(driver_.type("?JOP:NAME", "Молоко и хлеб"), "");
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    // The question is joined with "|"; answering "yes" closes the form and drops only the change
    // typed after the posting.
    EXPECT_EQ(message("yes"), "Изменения будут потеряны!|Вы уверены что желаете отменить?");
    EXPECT_EQ(procedure(), "");
    ASSERT_EQ(operations(), 2u);
    EXPECT_EQ(ui::utf8(ui::trim_right(stored(2)->NAME())), "Молоко");
    EXPECT_EQ(stored(2)->R_LONG1(), 1);
    // 40 from each of the two postings: 40 + 40 = 80.
    EXPECT_EQ(turnovers("50"), (Turnovers{80, 0, 80, 0}));
}

// Another copy flips the stored posted mark after the form has read it; the button then reports
// the record as changed elsewhere, shows the stored state and moves no turnovers.
TEST_F(UpdateJopPosting, APostingAnotherCopyMadeFirstIsReportedAndNotRepeated) {
    struct Case {
        const char* name;
        std::int32_t stored_mark, theirs;  // when the form opens; what the other copy sets
        const char* button;
        const char* pprov;
        const char* buttons;
    } cases[] = {
        {"posted elsewhere", 0, 1, "Провести", "Проведено", "OK Unpost"},
        {"un-posted elsewhere", 1, 0, "Удалить проводку", "Не Проведено", "OK Post"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t kod = add_operation({.posted = c.stored_mark});
        ASSERT_EQ(open_form(Request::Change, kod), "");
        // Check is pressed only in the unposted case, before Post; the posted case presses its
        // un-post button directly.
        if (c.stored_mark == 0) {
            ASSERT_EQ(driver_.press("Проверить"), "");
        }
        // Changes the record on disk behind the open form, as the other copy would.
        change_stored(kod, [&](dict::JopRecord& r) { r.set_R_LONG1(c.theirs); });
        ASSERT_EQ(driver_.press(c.button), "");
        EXPECT_EQ(message(), "Запись не обновляется|Запись была изменена другой рабочей станцией.");
        EXPECT_EQ(shown("?PPROV"), c.pprov);
        EXPECT_EQ(shown("?JOP:R_LONG1"), std::to_string(c.theirs));
        EXPECT_EQ(buttons_shown(), c.buttons);
        // Account "50" stays at zero and "10" keeps what it held: neither a posting nor an
        // un-posting took place here.
        EXPECT_EQ(turnovers("50"), Turnovers{});  // nothing posted or taken back
        EXPECT_EQ(turnovers("10"), (Turnovers{0, 0, 1000, 0}));
        EXPECT_EQ(stored(kod)->R_LONG1(), c.theirs);
        ASSERT_EQ(driver_.press("&Закрыть"), "");
        EXPECT_FALSE(driver_.dialog());
        ASSERT_EQ(procedure(), "");
    }
}

// The operation is removed from disk between Check and Post, so the posting cannot update it.
TEST_F(UpdateJopPosting, APostingThatFailsLeavesTheOperationShownUnposted) {
    const std::uint32_t kod = add_operation({});
    ASSERT_EQ(open_form(Request::Change, kod), "");
    ASSERT_EQ(driver_.press("Проверить"), "");
    {  // another copy of the program deletes the operation meanwhile
        // The file is used only within this block, which ends before the button is pressed.
        dict::FileUse use(dict::FileId::JOP);
        dict::thread_records().JOP.set_KOD(kod);
        ASSERT_TRUE(use.file().fetch(0));
        ASSERT_TRUE(use.relation().remove());
    }
    ASSERT_EQ(driver_.press("Провести"), "");
    // rfind with start 0 checks only that the message begins with this title, whatever text
    // follows.
    EXPECT_EQ(message().rfind("Запись не обновляется|", 0), 0u);
    EXPECT_EQ(shown("?MESSAGE1"), "Проводка не выполнена !!!");
    EXPECT_EQ(shown("?PPROV"), "Не Проведено");
    EXPECT_EQ(shown("?JOP:R_LONG1"), "0");
    EXPECT_EQ(buttons_shown(), "OK Post");
    // A failed posting leaves nothing locked.
    EXPECT_EQ(locks(), "0/0");
    EXPECT_EQ(turnovers("50"), Turnovers{});
    EXPECT_EQ(turnovers("10"), (Turnovers{0, 0, 1000, 0}));
}

// Opening a posted operation locks the amount fields at once; un-posting and a later refresh keep
// them locked, while the post and un-post buttons follow the mark.
TEST_F(UpdateJopPosting, PostedOperationOpensLockedAndStaysLockedAfterUnposting) {
    const std::uint32_t kod = add_operation({.posted = 1});
    ASSERT_EQ(open_form(Request::Change, kod), "");
    EXPECT_EQ(shown("?PPROV"), "Проведено");
    EXPECT_EQ(locks(), "6/5");
    EXPECT_EQ(buttons_shown(), "OK Unpost");
    // The description, the K_STR field, its lookup and Check stay usable in the posted state.
    for (const char* open : {"?JOP:NAME", "?JOP:K_STR", "?LookupSTR", "?Check"})
        EXPECT_TRUE(driver_.enabled(open) && driver_.visible(open)) << open;
    ASSERT_EQ(driver_.press("Удалить проводку"), "");
    EXPECT_EQ(shown("?MESSAGE1"), "Проводка удалена");
    EXPECT_EQ(locks(), "6/5");
    // A refresh (a list called and closed) unlocks nothing either.
    ASSERT_EQ(driver_.press("?LookupSTR"), "");
    ASSERT_EQ(procedure(), "str_tab");
    ASSERT_EQ(driver_.cancel(), "");
    ASSERT_EQ(procedure(), "Updatejop");
    EXPECT_EQ(shown("?PPROV"), "Не Проведено");
    EXPECT_EQ(locks(), "6/5");
    EXPECT_EQ(buttons_shown(), "OK Post");
}

// A delete request on a posted operation is refused with a message and the form stays open; on an
// unposted one, the form asks for confirmation and deletes it, and the posted operation is still
// stored.
TEST_F(UpdateJopPosting, DeletingFromTheFormRefusesAPostedOperation) {
    const std::uint32_t posted = add_operation({.posted = 1});
    const std::uint32_t unposted = add_operation({});
    ASSERT_EQ(open_form(Request::Delete, posted), "");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет удалена ???");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_FALSE(driver_.dialog());
    EXPECT_EQ(shown("?MESSAGE1"), "Удалить нельзя - были проводки");
    EXPECT_EQ(procedure(), "Updatejop");
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_EQ(operations(), 2u);

    ASSERT_EQ(open_form(Request::Delete, unposted), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(message("yes"),
              "Подтвердите Удаление|Вы уверены что желаете удалить выделенную запись?");
    EXPECT_EQ(procedure(), "");
    // Only the unposted operation is gone, so two operations became one.
    EXPECT_EQ(operations(), 1u);
    EXPECT_TRUE(stored(posted));
}

}  // namespace
}  // namespace fb::journal
