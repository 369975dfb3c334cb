// The operation form over real data files, without posting: a new
// operation's state, the rouble equivalent, the account fields, the six
// pickers and the codes they leave behind, the calculator and calendar
// buttons, codes too large for the operation, and view mode.
#include "dictionary/globals.h"
#include "journal/operation_form_fixture.h"

namespace fb::journal {
namespace {

using ui::Request;

// Adds two helpers to OperationFormTest, pick and calculate. Each returns "" on success, or the
// text of the first step that failed, so tests wrap them in ASSERT_EQ(..., "").
class UpdateJop : public OperationFormTest {
  protected:
    // Picks row `row` of the list that `button` opens, in picking mode.
    std::string pick(const char* button, const char* list, int row) {
        // The steps run in order: press the button, check the list's procedure name, check that
        // ?Select is visible, select the row, then press ?Select. Each step returns at once on
        // failure, so a later step never acts on a window that did not open.
        if (auto e = driver_.press(button); !e.empty()) return e;
        // Comparing the procedure name catches a button that opened some other window, instead of
        // picking a row there.
        if (procedure() != list) return "the list " + std::string(list) + " is not open";
        // ?Select is the button that hands a row back; without it the list is not in picking mode
        // and nothing could return to the form.
        if (!driver_.visible("?Select")) return "the list does not pick";
        if (auto e = driver_.select(row); !e.empty()) return e;
        if (auto e = driver_.press("?Select"); !e.empty()) return e;
        // Being back on "Updatejop" shows that the list closed and the operation form regained
        // control; any other procedure is reported.
        return procedure() == "Updatejop" ? "" : "the form is not back";
    }
    // Enters `digit` into the calculator the button opens and takes the result.
    std::string calculate(const std::string& digit, const char* button = nullptr) {
        // With no button the calculator must already be open, as after Ctrl+H in the calculator
        // test. The nested if checks the press only when a button is given.
        if (button)
            if (auto e = driver_.press(button); !e.empty()) return e;
        if (procedure() != "Calculator") return "no calculator";
        // The keypad control's name is built from the digit, so "5" presses "?B:KEYPAD5".
        if (auto e = driver_.press("?B:KEYPAD" + digit); !e.empty()) return e;
        if (auto e = driver_.press("?B:OK"); !e.empty()) return e;
        return procedure() == "Updatejop" ? "" : "the form is not back";
    }
};

// Every global is set to a nonzero or mode-1 value before the form opens, so each assertion after
// the open shows that the form itself reset that global.
TEST_F(UpdateJop, NewOperationOpensInRoublesAtRateOneWithOnlyTheCheckOffered) {
    dict::Globals& g = dict::globals();
    // What a previous form or list left behind.
    g.K_SBYD.set("10");
    g.K_SBYK.set("20");
    // The four pick codes are nonzero here, so the later sum is zero only if the form cleared
    // every one of them.
    g.PICK_GTV = 3;
    g.PICK_TVR = 3;
    g.PICK_PRD = 1;
    g.PICK_STR = 1;
    // Only two list modes are set to 1. The check below expects all five modes, including
    // LIST_MODE_TVR, LIST_MODE_PRD and LIST_MODE_STR, to be 2 after the open.
    g.LIST_MODE_SBY = 1;
    g.LIST_MODE_GTV = 1;
    ASSERT_EQ(open_form(Request::Insert), "");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет добавлена");
    EXPECT_EQ(shown("?JOP:KOD"), "1");
    // Both the VAL control's screen text and VAL:2 must read RUR. The rate opens at 1 with six
    // decimals, so an amount starts out equal to its rouble equivalent.
    EXPECT_EQ(driver_.find("?JOP:VAL")->screen, "RUR");
    EXPECT_EQ(shown("?JOP:VAL:2"), "RUR");
    EXPECT_EQ(shown("?JOP:KURS"), "1.000000");
    EXPECT_EQ(shown("?JOP:SUMMA"), "");
    EXPECT_EQ(shown("?PPROV"), "Не Проведено");
    EXPECT_EQ(shown("?JOP:R_LONG1"), "0");
    EXPECT_EQ(shown("?MESSAGE1"), "Не введены все поля");
    // While MESSAGE1 reports missing fields, only ?Check is offered; OK, Post and Unpost stay
    // hidden until the check passes.
    for (const char* hidden : {"?OK", "?Post", "?Unpost"})
        EXPECT_FALSE(driver_.visible(hidden)) << hidden;
    for (const char* shown : {"?Check", "?Cancel", "?Calendar", "?CalcSumma", "?LookupSBYD"})
        EXPECT_TRUE(driver_.visible(shown)) << shown;
    // The shared texts are blank-padded to nine characters (the accounts list test reads "10
    // "), so trim_right turns a cleared value into "".
    EXPECT_EQ(ui::trim_right(g.K_SBYD.get()), "");
    EXPECT_EQ(ui::trim_right(g.K_SBYK.get()), "");
    // The pick codes are unsigned, so their sum is zero only when each one is zero.
    EXPECT_EQ(g.PICK_GTV + g.PICK_TVR + g.PICK_PRD + g.PICK_STR, 0u);
    for (int mode : {int(g.LIST_MODE_SBY), int(g.LIST_MODE_TVR), int(g.LIST_MODE_GTV),
                     int(g.LIST_MODE_PRD), int(g.LIST_MODE_STR)})
        EXPECT_EQ(mode, 2);
    EXPECT_EQ(shown("?JOP:DEB"), "");  // no stale hand-over taken
    // PICK_GTV held 3 before the open, yet the group field is empty: the pick was cleared before
    // any refresh could apply it.
    EXPECT_EQ(shown("?JOP:K_GTV"), "");
    // Nothing typed: closing asks nothing and gives the number back.
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    // No dialog means no prompt to confirm or discard. Together with an empty procedure and zero
    // operations, this shows the new record was dropped without being stored.
    EXPECT_FALSE(driver_.dialog());
    EXPECT_EQ(procedure(), "");
    EXPECT_EQ(operations(), 0u);
}

// The steps build on each other, and each one checks SUMMA after a single change. Amount 10 at
// rate 1 gives 10.00; rate 2.5 gives 25.00; typing 99 into SUMMA is recomputed back to 25.00;
// amount 4 at 2.5 gives 10.00.
TEST_F(UpdateJop, RoubleEquivalentIsAmountTimesRateAtOnceAndNeverWhatWasTyped) {
    ASSERT_EQ(open_form(Request::Insert), "");
    struct Step {
        const char* field;
        const char* typed;
        const char* roubles;
    } steps[] = {
        {"?JOP:SUMMA_V", "10", "10.00"},
        {"?JOP:KURS", "2.5", "25.00"},
        {"?JOP:SUMMA", "99", "25.00"},  // a typed rouble value is replaced
        {"?JOP:SUMMA_V", "4", "10.00"},
    };
    for (const Step& s : steps) {
        // The typed text names the failing step in gtest's output.
        SCOPED_TRACE(s.typed);
        ASSERT_EQ(driver_.type(s.field, s.typed), "");
        EXPECT_EQ(shown("?JOP:SUMMA"), s.roubles);
    }
}

TEST_F(UpdateJop, AccountFieldsShowTheAccountOrMarkANumberThePlanLacks) {
    // A debit turnover whose text is longer than nine characters is no reason
    // to call an account missing.
    add_account("70", "А", "Сбережения", "RUR", 1234567890.12, 0, 1234567890.12, 0);
    ASSERT_EQ(open_form(Request::Insert), "");
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
        const char* name_control;
        const char* name;
        const char* type_control;
        const char* type;
        const char* message1;
    } cases[] = {
        {"?JOP:DEB", "777", "?????", "?N_SBYD", "", "?T_DEB", "", "Счет в базе не найден"},
        {"?JOP:KRE", "777", "????????", "?N_SBYK", "", "?T_KRE", "", "Счет в базе не найден"},
        {"?JOP:DEB", "10", "10", "?N_SBYD", "Касса", "?T_DEB", "(Активный) RUR", ""},
        {"?JOP:KRE", "20", "20", "?N_SBYK", "Кредит банка", "?T_KRE", "(Пассивный )RUR", ""},
        {"?JOP:DEB", "30", "30", "?N_SBYD", "Валютный счет", "?T_DEB", "(Активный) USD", ""},
        {"?JOP:DEB", "70", "70", "?N_SBYD", "Сбережения", "?T_DEB", "(Активный) RUR", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        ASSERT_EQ(driver_.type(c.field, c.typed), "");
        // message1 is non-empty only for the number 777, which no account in the plan has.
        if (*c.message1) {
            // The file's check of the field then refuses what it holds.
            EXPECT_EQ(message().rfind("Ошибка интервала|", 0), 0u);
        }
        EXPECT_FALSE(driver_.dialog());
        // An unknown number shows as question marks: five in the debit field and eight in the
        // credit one. The name and type controls stay blank.
        EXPECT_EQ(shown(c.field), c.shown);
        EXPECT_EQ(shown(c.name_control), c.name);
        EXPECT_EQ(shown(c.type_control), c.type);
        EXPECT_EQ(shown("?MESSAGE1"), c.message1);
        // The focus stays on the typed field whether the number was refused or accepted.
        EXPECT_EQ(focused(), c.field);
    }
}

// All six pickers run in order on one form, so later pickers see what earlier ones left. The goods
// picker comes after group 2 was picked, and that group filters the goods list.
TEST_F(UpdateJop, PickersFillTheirFieldsAndNamesAndMoveTheFocusThere) {
    ASSERT_EQ(open_form(Request::Insert), "");
    struct Case {
        const char* button;
        const char* list;
        int row;
        const char* field;
        const char* code;
        const char* name_control;
        const char* name;
    } cases[] = {
        {"?LookupSBYD", "sby_tab", 3, "?JOP:DEB", "30", "?N_SBYD", "Валютный счет"},
        {"?LookupSBYK", "sby_tabk", 2, "?JOP:KRE", "20", "?N_SBYK", "Кредит банка"},
        {"?LookupGTV", "gtv_tab", 2, "?JOP:K_GTV", "2", "?N_GTV", "Транспорт"},
        {"?LookupSTR", "str_tab", 1, "?JOP:K_STR", "1", "?N_STR", "Иванов Иван"},
        {"?LookupPRD", "prd_tab", 1, "?JOP:K_PRO", "1", "?N_PRD", "Рынок"},
        // The goods list offers only the picked group's goods: "Билет" is its first row.
        {"?LookupTVR", "tvr_tab", 1, "?JOP:K_TOV", "2", "?N_TVR", "Билет"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // pick succeeds only if the list opened in picking mode and control came back to
        // Updatejop.
        ASSERT_EQ(pick(c.button, c.list, c.row), "");
        EXPECT_EQ(shown(c.field), c.code);
        EXPECT_EQ(shown(c.name_control), c.name);
        EXPECT_EQ(focused(), c.field);
    }
    // Account 30, picked for debit, is active in USD; account 20, picked for credit, is passive in
    // RUR. The spacing inside each type text is compared exactly as written.
    EXPECT_EQ(shown("?T_DEB"), "(Активный)USD");  // as every refresh writes it
    EXPECT_EQ(shown("?T_KRE"), "(Пассивный) RUR");
    EXPECT_EQ(shown("?OST_KRERK"), "1,000.00");
    // The account hand-overs are spent; the codes picked stay until the form closes.
    EXPECT_EQ(ui::trim_right(dict::globals().K_SBYD.get()), "");
    EXPECT_EQ(ui::trim_right(dict::globals().K_SBYK.get()), "");
    // Both codes are 2: group 2 from gtv_tab row 2, and goods code 2 from the filtered goods list.
    EXPECT_EQ(dict::globals().PICK_GTV, 2u);
    EXPECT_EQ(dict::globals().PICK_TVR, 2u);
}

// A picked group is kept in PICK_GTV and put back at the next refresh. A typed code changes only
// the field until then.
TEST_F(UpdateJop, PickedGroupComesBackAtTheNextRefreshOverATypedOne) {
    ASSERT_EQ(open_form(Request::Insert), "");
    ASSERT_EQ(pick("?LookupGTV", "gtv_tab", 3), "");
    EXPECT_EQ(shown("?JOP:K_GTV"), "3");
    EXPECT_EQ(shown("?N_GTV"), "Связь");
    ASSERT_EQ(driver_.type("?JOP:K_GTV", "2"), "");
    // Moving the focus to NAME leaves the group field without a refresh, so the name still shows
    // the picked group.
    ASSERT_EQ(driver_.focus("?JOP:NAME"), "");
    EXPECT_EQ(shown("?JOP:K_GTV"), "2");  // typing refreshes nothing
    EXPECT_EQ(shown("?N_GTV"), "Связь");
    // Returning from the calculator refreshes the form. The refresh writes amount 7.00, restores
    // group 3 over the typed 2, and moves the focus to the group field.
    ASSERT_EQ(calculate("7", "?CalcSumma"), "");
    EXPECT_EQ(shown("?JOP:SUMMA_V"), "7.00");
    EXPECT_EQ(shown("?JOP:K_GTV"), "3");
    EXPECT_EQ(shown("?N_GTV"), "Связь");
    EXPECT_EQ(focused(), "?JOP:K_GTV");
}

TEST_F(UpdateJop, GoodsOfAnotherGroupAreRefused) {
    ASSERT_EQ(open_form(Request::Insert), "");
    // Typing a group leaves PICK_GTV unset, so the goods list is not filtered and row 3 is a goods
    // item of group 3.
    ASSERT_EQ(driver_.type("?JOP:K_GTV", "1"), "");   // typed: every goods item is offered
    ASSERT_EQ(pick("?LookupTVR", "tvr_tab", 3), "");  // "Интернет", group 3
    // The refused pick clears both code and name, and puts the message in MESSAGE2.
    EXPECT_EQ(shown("?JOP:K_TOV"), "");
    EXPECT_EQ(shown("?N_TVR"), "");
    EXPECT_EQ(shown("?MESSAGE2"), "Товар не из своей группы !!!");
    EXPECT_EQ(focused(), "?JOP:K_TOV");
    // Row 1 belongs to group 1, matching the typed group, so it is accepted and MESSAGE2 is
    // cleared.
    ASSERT_EQ(pick("?LookupTVR", "tvr_tab", 1), "");  // "Хлеб", group 1
    EXPECT_EQ(shown("?JOP:K_TOV"), "1");
    EXPECT_EQ(shown("?N_TVR"), "Хлеб");
    EXPECT_EQ(shown("?MESSAGE2"), "");
}

// The rouble value is amount times rate: 6 at rate 2 gives 12.00; the rate changed to 3 gives
// 18.00; then amount 5 from the history key gives 15.00 at rate 3.
TEST_F(UpdateJop, CalculatorButtonsAndTheHistoryKeyOnTheAmountFillAmountAndRate) {
    ASSERT_EQ(open_form(Request::Insert), "");
    ASSERT_EQ(driver_.type("?JOP:KURS", "2"), "");
    ASSERT_EQ(calculate("6", "?CalcSumma"), "");
    EXPECT_EQ(shown("?JOP:SUMMA_V"), "6.00");
    EXPECT_EQ(shown("?JOP:SUMMA"), "12.00");
    ASSERT_EQ(calculate("3", "?CalcKurs"), "");
    EXPECT_EQ(shown("?JOP:KURS"), "3.000000");
    EXPECT_EQ(shown("?JOP:SUMMA"), "18.00");
    // Ctrl+H is pressed on SUMMA_V, so the focus is moved there first.
    ASSERT_EQ(driver_.focus("?JOP:SUMMA_V"), "");
    ASSERT_EQ(driver_.key("Ctrl+H"), "");
    ASSERT_EQ(procedure(), "Calculator");
    EXPECT_EQ(shown("?LOCALREGISTER"), "0");  // opened on 0
    // No button is passed: the calculator is already open from the key.
    ASSERT_EQ(calculate("5"), "");
    EXPECT_EQ(shown("?JOP:SUMMA_V"), "5.00");
    EXPECT_EQ(shown("?JOP:SUMMA"), "15.00");
}

TEST_F(UpdateJop, CalendarButtonAsksForTheDateAndCancellingKeepsIt) {
    ASSERT_EQ(open_form(Request::Insert), "");
    const ui::ControlView* button = driver_.find("?Calendar");
    ASSERT_TRUE(button);
    EXPECT_EQ(ui::utf8(button->text), "Выбрать из календаря");
    // The button's tooltip has three lines; only the third is checked by text.
    ASSERT_EQ(button->tooltip.size(), 3u);
    EXPECT_EQ(ui::utf8(button->tooltip[2]), "Вставится автоматически");
    struct Case {
        const char* title;  // the month the calendar opens on
        int d, m, y;        // picked; 0: cancelled
        const char* shown;
    } cases[] = {
        {"Декабрь 2026", 15, 3, 2027, "15/03/2027"},  // no date yet: today's month
        {"Март 2027", 0, 0, 0, "15/03/2027"},
        {"Март 2027", 1, 2, 2026, "1/02/2026"},
    };
    // The cases share one form in order. The first opens the calendar with no date set, the second
    // cancels and keeps the first pick, and the third opens on the month of the date already in
    // the field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_EQ(driver_.press("?Calendar"), "");
        ASSERT_EQ(procedure(), "Calendar");
        EXPECT_EQ(ui::utf8(driver_.current()->caption), "Выбор даты");
        EXPECT_EQ(driver_.text("?TITLE"), c.title);
        // A zero day means the case cancels instead of picking. Either path must return "" and
        // come back to Updatejop.
        ASSERT_EQ(c.d ? driver_.date(c.d, c.m, c.y) : driver_.cancel(), "");
        ASSERT_EQ(procedure(), "Updatejop");
        // The day is shown without a leading zero and the month with one: day 1 of month 2 shows
        // as "1/02/…".
        EXPECT_EQ(driver_.text("?JOP:DATE1"), c.shown);
    }
}

// A group with code 40000 is added so that the refusal can also be reached by picking, not only by
// typing.
TEST_F(UpdateJop, CodesTooLargeForTheOperationAreRefusedTypedOrPicked) {
    add(dict::FileId::GTV, [](dict::ThreadRecords& r) {
        r.GTV.set_KOD(40000);
        r.GTV.set_NAME1(ui::ansi("Большой код"));
    });
    ASSERT_EQ(open_form(Request::Insert), "");
    struct Case {
        const char* field;
        const char* message;
    } cases[] = {
        {"?JOP:K_GTV", "Код группы больше 32767 - не принят"},
        {"?JOP:K_TOV", "Код товара больше 32767 - не принят"},
        {"?JOP:K_PRO", "Код контрагента больше 32767 - не принят"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Each field first gets 2, giving a known value that the refused 40000 must leave in
        // place.
        ASSERT_EQ(driver_.type(c.field, "2"), "");
        ASSERT_EQ(driver_.type(c.field, "40000"), "");
        EXPECT_EQ(shown(c.field), "2");  // kept, not cut to 32767
        EXPECT_EQ(shown("?MESSAGE2"), c.message);
        EXPECT_EQ(focused(), c.field);
        ASSERT_EQ(driver_.type(c.field, "32767"), "");  // the largest one fits
        EXPECT_EQ(shown(c.field), "32767");
        // Resetting to 1 keeps the next case clean. The group field's 1 is also what the final
        // pick expects to survive.
        ASSERT_EQ(driver_.type(c.field, "1"), "");
    }
    ASSERT_EQ(pick("?LookupGTV", "gtv_tab", 4), "");  // the group numbered 40000
    // The picked 40000 is refused the same way as a typed one: the field keeps 1, the name stays
    // group 1's, and MESSAGE2 holds the group message.
    EXPECT_EQ(shown("?JOP:K_GTV"), "1");
    EXPECT_EQ(shown("?N_GTV"), "Продукты");
    EXPECT_EQ(shown("?MESSAGE2"), "Код группы больше 32767 - не принят");
}

TEST_F(UpdateJop, ViewModeLocksTheNumbersDisablesTheButtonsAndOkOnlyCloses) {
    // add_operation({}) stores an operation and returns its number, which the view request then
    // opens.
    const std::uint32_t kod = add_operation({});
    ASSERT_EQ(open_form(Request::View, kod), "");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Просмотр записи");
    // The number, date, amounts and codes are read-only. The list below shows that K_OP, VAL,
    // SUMMA and NAME stay editable.
    for (const char* field :
         {"?JOP:KOD", "?JOP:R_STR1", "?JOP:DATE1", "?JOP:SUMMA_V", "?JOP:KURS", "?JOP:DEB",
          "?JOP:KRE", "?JOP:K_STR", "?JOP:K_PRO", "?JOP:K_GTV", "?JOP:K_TOV"})
        EXPECT_TRUE(driver_.find(field)->read_only) << field;
    for (const char* open : {"?JOP:K_OP", "?JOP:VAL", "?JOP:SUMMA", "?JOP:NAME"})
        EXPECT_FALSE(driver_.find(open)->read_only) << open;
    for (const char* button :
         {"?Check", "?Post", "?Unpost", "?Calendar", "?CalcSumma", "?CalcKurs", "?LookupSBYD",
          "?LookupSBYK", "?LookupSTR", "?LookupPRD", "?LookupGTV", "?LookupTVR"})
        EXPECT_FALSE(driver_.enabled(button)) << button;
    EXPECT_EQ(shown("?N_SBYD"), "Кошелек");
    // ?OK is visible, unlike on the new operation, where it stays hidden until the check passes.
    ASSERT_TRUE(driver_.visible("?OK"));  // the operation passes the check
    // NAME can be typed in view mode, but OK only closes. The stored name read back from the file
    // stays "Покупка".
    ASSERT_EQ(driver_.type("?JOP:NAME", "Другое"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_FALSE(driver_.dialog());
    EXPECT_EQ(procedure(), "");
    EXPECT_EQ(ui::utf8(ui::trim_right(stored(kod)->NAME())), "Покупка");
}

}  // namespace
}  // namespace fb::journal
