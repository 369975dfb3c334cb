/*
 * Drives the account form through a test driver on top of the accounts-plan fixture. Each test
 * opens the accounts list, or a procedure registered on the spot, then presses buttons, types into
 * controls named by their use strings, and reads back texts, messages and the stored SBY records.
 * The helpers work on the driver's current window: enter types only the non-empty entries of a
 * Typed in a fixed order, while prompts and radios read the window's controls. The tests cover
 * adding with recomputed balances and Ctrl+H, then change, view and delete, refused input, and a
 * record changed or deleted by another open of the file.
 */
#include "lists/update_sby.h"

#include <set>

#include "lists/accounts_plan_fixture.h"
#include "ui/procedure.h"
#include "ui/request.h"

namespace fb::lists {
namespace {

using Rows = std::vector<std::string>;

// What a person enters on the form; empty entries are left as they are.
struct Typed {
    // Every entry defaults to the empty string, so designated initializers such as {.cls = "2"}
    // name only the fields a step changes and leave the rest untouched by enter.
    const char *type = "", *cls = "", *nom = "", *name = "", *val = "", *chr = "";
    const char *deb = "", *kre = "", *debr = "", *krer = "";
};

// Helpers act on driver_'s current window, so they give meaningful results only while the account
// form, or the list for open_list, is on top.
class UpdateSby : public AccountsPlanTest {
  protected:
    // The accounts list for maintenance, as the main menu opens it.
    void open_list() {
        dict::globals().LIST_MODE_SBY = 1;
        ASSERT_EQ(driver_.call(kSbyTabProcedure), "");
        ASSERT_EQ(procedure(), kSbyTabProcedure);
    }
    // Types the non-empty entries in the order of fields, type first and the four turnovers last.
    // Any text returned by driver_.type fails the check and carries the control's use name, so the
    // failing field can be told apart.
    void enter(const Typed& t) {
        const std::pair<const char*, const char*> fields[] = {
            {"?SBY:PRI", t.type},  {"?SBY:R_LONG1", t.cls}, {"?SBY:NOM", t.nom},
            {"?SBY:NAME", t.name}, {"?SBY:VAL", t.val},     {"?SBY:R_STR1", t.chr},
            {"?SBY:DEB", t.deb},   {"?SBY:KRE", t.kre},     {"?SBY:DEBR", t.debr},
            {"?SBY:KRER", t.krer},
        };
        for (auto [use, text] : fields)
            if (*text) {
                EXPECT_EQ(driver_.type(use, text), "") << use;
            }
    }
    std::string caption() { return ui::utf8(driver_.current()->caption); }
    // Every caption beside the form's controls.
    std::set<std::string> prompts() {
        std::set<std::string> out;
        for (const ui::ControlView& c : driver_.current()->controls)
            if (c.kind == ui::ControlKind::Prompt) out.insert(ui::utf8(c.text));
        return out;
    }
    // Collects the radio values under the option in the order the window lists its controls. An
    // option that is not found gives an empty list, because o is checked before its id is read.
    Rows radios(const char* option) {
        Rows out;
        const ui::ControlView* o = driver_.find(option);
        for (const ui::ControlView& c : driver_.current()->controls)
            if (c.kind == ui::ControlKind::Radio && o && c.parent == o->id)
                out.push_back(ui::utf8(c.value));
        return out;
    }
};

TEST_F(UpdateSby, InsertShowsTheWholeFormRecomputesTheBalancesAndSavesWhatWasTyped) {
    open_list();
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(procedure(), kUpdateSbyProcedure);
    EXPECT_EQ(caption(), "Запись будет добавлена");
    EXPECT_EQ(driver_.text("?Tab:1"), "Счета учета");
    const std::set<std::string> shown = prompts();
    // Each caption is looked up in a set, so this proves only that it is present, not its order or
    // that it appears once.
    for (const char* p : {"Вн.№:",
                          "Тип",
                          "(Активный или Пассивный)",
                          "Тип счета:",
                          "Признак",
                          "Для А : 1-мгновенная ликвидность",
                          "2-среднесрочная ликвидность",
                          "3-долгосрочная ликвидность",
                          "Для П:  1-обязательства до востребования",
                          "2- среднесрочные обязательства",
                          "3- долгосрочные обязательства",
                          "Номер счета:",
                          "Наименование:",
                          "Валюта",
                          "Валюта счета:",
                          "Характеристика счета",
                          "1-прочие",
                          "2-расходы",
                          "3-доходы",
                          "4-Убыток",
                          "5-Прибыль",
                          "Текущие остатки: по дебету:",
                          "по кредиту:",
                          "Сальдо:",
                          "В рублевом эквиваленте:"})
        EXPECT_TRUE(shown.count(p)) << p;
    // Radio values are compared in window order, so a reordered option fails here even with the
    // same values.
    EXPECT_EQ(radios("?SBY:PRI"), (Rows{"А", "П"}));
    EXPECT_EQ(radios("?SBY:R_LONG1"), (Rows{"1", "2", "3"}));
    EXPECT_EQ(radios("?SBY:VAL"), (Rows{"RUR", "USD", "EUR", "GBP", "CHF", "JPY"}));
    EXPECT_EQ(radios("?SBY:R_STR1"), (Rows{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(driver_.find("&OK")->tooltip, Rows{ui::ansi("Записать запись в базу")});
    EXPECT_TRUE(driver_.visible("&Закрыть"));
    EXPECT_TRUE(driver_.visible("&Help"));
    // No two controls share a place (radios sit inside their option, all on the sheet).
    std::vector<const ui::ControlView*> placed;
    for (const ui::ControlView& c : driver_.current()->controls)
        if (c.kind != ui::ControlKind::Radio && c.kind != ui::ControlKind::Sheet &&
            c.kind != ui::ControlKind::Tab)
            placed.push_back(&c);
    // Each unordered pair is checked once, with k starting after i, so n placed controls give
    // n(n-1)/2 comparisons.
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t k = i + 1; k < placed.size(); ++k) {
            const ui::Rect &a = placed[i]->at, &b = placed[k]->at;
            // Two rectangles overlap exactly when each starts before the other ends on both axes.
            // With a at x=0, w=10 and b at x=10, the test 10 < 10 fails, so controls that only
            // touch pass.
            EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                << ui::utf8(placed[i]->text) << placed[i]->use << " / " << ui::utf8(placed[k]->text)
                << placed[k]->use;
        }

    // A new record starts cleared, with its internal number taken.
    const std::pair<const char*, const char*> cleared[] = {
        {"?SBY:KOD", "1"},     {"?SBY:PRI", ""},      {"?SBY:PRI:2", ""},   {"?SBY:R_LONG1", ""},
        {"?SBY:NOM", ""},      {"?SBY:NAME", ""},     {"?SBY:VAL", ""},     {"?SBY:VAL:2", ""},
        {"?SBY:R_STR1", ""},   {"?SBY:R_STR1:2", ""}, {"?SBY:DEB", "0.00"}, {"?SBY:KRE", "0.00"},
        {"?SBY:DEBR", "0.00"}, {"?SBY:KRER", "0.00"}, {"?SV", "0.00"},      {"?SR", "0.00"},
    };
    // KOD shows 1 here and 2 and 3 for the later adds, so each new record takes the next internal
    // number. The :2 uses are the displays beside the option radios, and they start empty like the
    // options.
    for (auto [use, text] : cleared)
        EXPECT_EQ(driver_.text(use), text) << use;

    // Each value taken refreshes the displays and the balances.
    struct Step {
        const char *use, *typed;
        std::vector<std::pair<const char*, const char*>> shows;
    };
    // Steps run in order and each depends on the ones before. For an active account with DEB 100
    // and KRE 30, SV is 100 - 30 = 70.00, and SR is 9000 - 2700.5 = 6,299.50. Switching the type
    // to П turns both into KRE - DEB, giving -70.00 and -6,299.50. The number 45 is shown
    // zero-filled to nine digits, 000000045, yet stored as 45.
    const Step steps[] = {
        {"?SBY:PRI", "А", {{"?SBY:PRI:2", "А"}}},
        {"?SBY:VAL", "USD", {{"?SBY:VAL:2", "USD"}}},
        {"?SBY:R_STR1", "3", {{"?SBY:R_STR1:2", "3"}}},
        {"?SBY:DEB", "100", {{"?SBY:DEB", "100.00"}, {"?SV", "100.00"}}},
        {"?SBY:KRE", "30", {{"?SV", "70.00"}}},
        {"?SBY:DEBR", "9000", {{"?SR", "9,000.00"}}},
        {"?SBY:KRER", "2700.5", {{"?SR", "6,299.50"}}},
        {"?SBY:PRI", "П", {{"?SBY:PRI:2", "П"}, {"?SV", "-70.00"}, {"?SR", "-6,299.50"}}},
        {"?SBY:NOM", "000000123", {{"?SBY:NOM", "000000123"}}},
        {"?SBY:NOM", "45", {{"?SBY:NOM", "000000045"}}},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(driver_.type(s.use, s.typed), "") << s.use;
        for (auto [use, text] : s.shows)
            EXPECT_EQ(driver_.text(use), text) << s.use << " " << s.typed << ": " << use;
    }
    // Class and name are entered only now, after the balances were checked, since neither takes
    // part in them.
    enter({.cls = "2", .name = "Кредит в банке"});
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), kSbyTabProcedure);
    // The list row shows the type, the zero-filled number, name, currency and both balances as the
    // form computed them for a passive account.
    EXPECT_EQ(
        driver_.rows(),
        (std::vector<Rows>{{"П", "000000045", "Кредит в банке", "USD", "-70.00", "-6,299.50"}}));
    const auto saved = stored(1);
    ASSERT_TRUE(saved);
    EXPECT_EQ(text(saved->NOM()), "45");
    EXPECT_EQ(text(saved->PRI()), "П");
    EXPECT_EQ(saved->R_LONG1(), 2);
    EXPECT_EQ(text(saved->NAME()), "Кредит в банке");
    EXPECT_EQ(text(saved->VAL()), "USD");
    EXPECT_EQ(text(saved->R_STR1()), "3");
    // Turnovers are stored as entered, so 2700.5 comes back exact, while the balances are checked
    // only on screen and in the list row.
    EXPECT_EQ(saved->DEB(), 100);
    EXPECT_EQ(saved->KRE(), 30);
    EXPECT_EQ(saved->DEBR(), 9000);
    EXPECT_EQ(saved->KRER(), 2700.5);

    // Ctrl+H brings back what this form saved last; accounts without a
    // number (two of them) are stored but not listed.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(driver_.press("&Добавить"), "");
        EXPECT_EQ(driver_.text("?SBY:KOD"), std::to_string(i + 2));
        for (const char* use : {"?SBY:PRI", "?SBY:R_LONG1", "?SBY:NAME", "?SBY:VAL", "?SBY:R_STR1",
                                "?SBY:DEB", "?SBY:KRER"}) {
            ASSERT_EQ(driver_.focus(use), "");
            ASSERT_EQ(driver_.key("Ctrl+H"), "");
        }
        const std::pair<const char*, const char*> restored[] = {
            {"?SBY:PRI", "П"},    {"?SBY:R_LONG1", "2"},     {"?SBY:NAME", "Кредит в банке"},
            {"?SBY:VAL", "USD"},  {"?SBY:R_STR1", "3"},      {"?SBY:DEB", "100.00"},
            {"?SBY:KRE", "0.00"}, {"?SBY:KRER", "2,700.50"}, {"?SBY:NOM", ""},
        };
        for (auto [use, shown_text] : restored)
            EXPECT_EQ(driver_.text(use), shown_text) << use;
        ASSERT_EQ(driver_.press("&OK"), "");
        ASSERT_EQ(procedure(), kSbyTabProcedure);
    }
    // stored_numbers gives every stored NOM, including the two empty ones, while numbers gives
    // only what the accounts list shows.
    EXPECT_EQ(stored_numbers(), (Rows{"45", "", ""}));
    EXPECT_EQ(numbers(), Rows{"000000045"});

    // Help opens Updatesby_help over the form, and its Закрыть returns to the form rather than to
    // the list.
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(driver_.press("&Help"), "");
    EXPECT_EQ(procedure(), "Updatesby_help");
    ASSERT_EQ(driver_.press("Закрыть"), "");
    EXPECT_EQ(procedure(), kUpdateSbyProcedure);
}

TEST_F(UpdateSby, ChangeViewAndDeleteRoundTrips) {
    // Turnovers of 100 and 30 in both currencies make SV and SR 70.00 for this active account when
    // the form opens.
    const std::uint32_t kod = add_account(
        {.nom = "5", .type = "А", .name = "Касса", .deb = 100, .kre = 30, .debr = 100, .krer = 30});
    open_list();
    ASSERT_EQ(driver_.select(1), "");
    ASSERT_EQ(driver_.press("&Изменить"), "");
    ASSERT_EQ(procedure(), kUpdateSbyProcedure);
    EXPECT_EQ(caption(), "Запись будет изменена");
    EXPECT_EQ(driver_.text("?SBY:NOM"), "000000005");
    EXPECT_EQ(driver_.text("?SV"), "70.00");
    EXPECT_EQ(driver_.text("?SR"), "70.00");
    // Raising KRE to 150 gives SV 100 - 150 = -50.00, and KRER 0 gives SR 100 - 0 = 100.00; both
    // are recomputed as the values are taken, before any save.
    enter({.name = "Касса дома", .kre = "150", .krer = "0"});
    EXPECT_EQ(driver_.text("?SV"), "-50.00");
    EXPECT_EQ(driver_.text("?SR"), "100.00");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), kSbyTabProcedure);
    EXPECT_EQ(driver_.rows(),
              (std::vector<Rows>{{"А", "000000005", "Касса дома", "RUR", "-50.00", "100.00"}}));
    ASSERT_EQ(stored(kod).has_value(), true);
    EXPECT_EQ(stored(kod)->KRE(), 150);
    EXPECT_EQ(text(stored(kod)->NAME()), "Касса дома");

    // View: every entry read-only, OK only closes.
    ui::register_procedure("view_sby", [kod](const std::string&) {
        dict::FileUse use(dict::FileId::SBY);
        dict::thread_records().SBY.set_KOD(kod);
        if (!use.file().fetch(dict::key_number(dict::keys::SBY::KEY1))) return;
        ui::set_request(ui::Request::View);
        ui::call(kUpdateSbyProcedure);
    });
    ASSERT_EQ(driver_.call("view_sby"), "");
    ASSERT_EQ(procedure(), kUpdateSbyProcedure);
    EXPECT_EQ(caption(), "Просмотр записи");
    EXPECT_EQ(driver_.text("?SV"), "-50.00");
    for (const char* use :
         {"?SBY:KOD", "?SBY:PRI", "?SBY:R_LONG1", "?SBY:NOM", "?SBY:NAME", "?SBY:VAL",
          "?SBY:R_STR1", "?SBY:DEB", "?SBY:KRE", "?SBY:DEBR", "?SBY:KRER"})
        EXPECT_TRUE(driver_.find(use)->read_only) << use;
    // Typing into a read-only entry returns the driver's refusal text instead of an empty string.
    EXPECT_EQ(driver_.type("?SBY:NAME", "Чужая касса"), "?SBY:NAME is read-only");
    (void)driver_.type("?SBY:PRI", "П");
    EXPECT_EQ(driver_.text("?SBY:PRI"), "А");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), kSbyTabProcedure);  // the list under it
    EXPECT_EQ(text(stored(kod)->NAME()), "Касса дома");
    EXPECT_EQ(text(stored(kod)->PRI()), "А");
    // Removing the registration keeps this lambda, with its captured kod, from being called by
    // later tests.
    ui::unregister_procedure("view_sby");

    // Delete asks first; No keeps the record and the form.
    ASSERT_EQ(driver_.select(1), "");
    // Delete opens the same form with its own caption. The confirmation appears only on &OK, and
    // message with an answer reads it and replies, as the checks that follow show.
    ASSERT_EQ(driver_.press("&Удалить"), "");
    EXPECT_EQ(caption(), "Запись будет удалена ???");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(message("no"),
              "Подтвердите Удаление|Вы уверены что желаете удалить выделенную запись?");
    EXPECT_EQ(procedure(), kUpdateSbyProcedure);
    EXPECT_TRUE(stored(kod));
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(message("yes"),
              "Подтвердите Удаление|Вы уверены что желаете удалить выделенную запись?");
    ASSERT_EQ(procedure(), kSbyTabProcedure);
    // After the confirmed delete the list is back on top and empty, since this was its only
    // account.
    EXPECT_FALSE(stored(kod));
    EXPECT_TRUE(driver_.rows().empty());
}

TEST_F(UpdateSby, BadInputIsRefusedAndTheFormStaysOpenWithWhatWasTyped) {
    // Accounts 10 and 20 exist before the form opens. The second is stored with a Latin A, which
    // looks like А but is outside the type list.
    add_account({.nom = "10", .type = "А", .name = "Касса"});
    const std::uint32_t latin = add_account({.nom = "20", .type = "A", .name = "Латинская буква"});
    open_list();
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(procedure(), kUpdateSbyProcedure);
    enter({.nom = "7", .name = "Новый счет"});

    // The number takes only a whole number of up to nine digits.
    for (const char* typed : {"12a", "-5", "1.5", "12.0", "1,234", "1234567890"}) {
        SCOPED_TRACE(typed);
        ASSERT_EQ(driver_.type("?SBY:NOM", typed), "");
        EXPECT_EQ(driver_.text("?SBY:NOM"), typed);  // stays on screen, refused
        EXPECT_EQ(ui::utf8(driver_.find("?SBY:NOM")->refused),
                  "Введите число без минуса (не длиннее 9 знаков)");
        ASSERT_EQ(driver_.press("&OK"), "");
        EXPECT_FALSE(driver_.dialog());
        EXPECT_EQ(procedure(), kUpdateSbyProcedure);
        EXPECT_TRUE(driver_.has_focus("?SBY:NOM"));
    }
    // 10 is accepted as a number but duplicates the existing account, which the last case below
    // relies on.
    ASSERT_EQ(driver_.type("?SBY:NOM", "10"), "");

    // The file's checks in field order, then the number's key; each refusal
    // keeps the form open with what was typed and the focus on its field.
    struct Case {
        Typed then;  // what is chosen after the refusal
        const char* focus;
        std::string message;
    };
    const std::string list = "Ошибка значения|Значение ";
    // Cases run in order, and each refusal is fixed by its then entry before the next &OK. Type,
    // currency, class and characteristic are checked before the number's key, so the duplicate 10
    // is reported only once all four are valid. Focus for the key refusal goes to &OK, not to the
    // number.
    const Case cases[] = {
        {{.type = "А"}, "?SBY:PRI", list + "SBY:pri должно быть в списке: 'А','П'."},
        {{.val = "EUR"},
         "?SBY:VAL",
         list + "SBY:val должно быть в списке: 'RUR','USD','EUR','GBP','CHF','JPY'."},
        {{.cls = "1"}, "?SBY:R_LONG1", list + "SBY:r_long1 должно быть в списке: '1','2','3'."},
        {{.chr = "2"},
         "?SBY:R_STR1",
         list + "SBY:r_str1 должно быть в списке: '1','2','3','4','5'."},
        {{.nom = "11"},
         "&OK",
         "Ошибка дублирования в ключе|Добавление этой записи создает дублирование для ключа: "
         "SBY:key2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        ASSERT_EQ(driver_.press("&OK"), "");
        EXPECT_EQ(message(), c.message);
        ASSERT_EQ(procedure(), kUpdateSbyProcedure);
        EXPECT_TRUE(driver_.has_focus(c.focus));
        EXPECT_EQ(driver_.text("?SBY:NAME"), "Новый счет");
        enter(c.then);
    }
    // Once 11 is typed it shows zero-filled, and after the save the list places it between 10 and
    // 20.
    EXPECT_EQ(driver_.text("?SBY:NOM"), "000000011");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), kSbyTabProcedure);
    EXPECT_EQ(numbers(), (Rows{"000000010", "000000011", "000000020"}));

    // A stored type outside the list is refused on the next save too, and a
    // change to a number another account has is refused by its key.
    ASSERT_EQ(driver_.select(3), "");
    ASSERT_EQ(driver_.press("&Изменить"), "");
    EXPECT_EQ(driver_.text("?SBY:PRI:2"), "A");
    EXPECT_EQ(driver_.text("?SV"), "0.00");  // neither type: no balance
    enter({.nom = "10"});
    // The type check runs before the key, so the duplicate 10 is reported only on the second &OK,
    // after П has been chosen.
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(message(), list + "SBY:pri должно быть в списке: 'А','П'.");
    enter({.type = "П"});
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(message(),
              "Ошибка дублирования в ключе|Добавление этой записи создает дублирование для "
              "ключа: SBY:key2");
    ASSERT_EQ(procedure(), kUpdateSbyProcedure);
    EXPECT_EQ(driver_.text("?SBY:PRI"), "П");
    // Both refusals left the stored record untouched: it keeps number 20 until 21 is saved.
    EXPECT_EQ(text(stored(latin)->NOM()), "20");
    enter({.nom = "21"});
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), kSbyTabProcedure);
    EXPECT_EQ(text(stored(latin)->PRI()), "П");
    EXPECT_EQ(text(stored(latin)->NOM()), "21");
}

// Another copy of the program changes or deletes the account while the form
// has it open (the test thread's managers are a separate open of the file).
TEST_F(UpdateSby, ARecordChangedOrDeletedElsewhereIsNotOverwritten) {
    // Each pass adds the account anew and changes or removes it from the test thread between
    // opening the form and pressing &OK.
    struct Case {
        bool deleted;
        std::string message;
    };
    // The deleted case's message is compared by its beginning only, through the substr below, so
    // whatever follows that text is not checked.
    const Case cases[] = {
        {false, "Запись не обновляется|Запись была изменена другой рабочей станцией."},
        {true,
         "Запись не обновляется|Возникла ошибка (Record Not Available (33)) при внесении "
         "изменений в файл "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        const std::uint32_t kod =
            add_account({.nom = "5", .type = "А", .name = "Касса", .deb = 100, .kre = 30});
        open_list();
        ASSERT_EQ(driver_.select(1), "");
        ASSERT_EQ(driver_.press("&Изменить"), "");
        ASSERT_EQ(procedure(), kUpdateSbyProcedure);
        {
            // This FileUse is the test thread's own open of SBY. The fetch by KEY1 fills its SBY
            // buffer before change or remove acts on that record.
            dict::FileUse use(dict::FileId::SBY);
            dict::thread_records().SBY.set_KOD(kod);
            ASSERT_TRUE(use.file().fetch(dict::key_number(dict::keys::SBY::KEY1)));
            if (c.deleted) {
                ASSERT_TRUE(use.relation().remove());
            } else {
                dict::thread_records().SBY.set_NAME(ui::ansi("Касса (чужая)"));
                dict::thread_records().SBY.set_DEB(500);
                ASSERT_TRUE(use.relation().change());
            }
        }
        // The form's save then meets a record that either differs from what it read or is gone.
        enter({.name = "Касса (моя)", .kre = "40"});
        ASSERT_EQ(driver_.press("&OK"), "");
        const std::string shown = message();
        EXPECT_EQ(shown.substr(0, c.message.size()), c.message);
        ASSERT_EQ(procedure(), kUpdateSbyProcedure);
        if (c.deleted) {
            // Nothing comes back; what was typed stays on the form.
            EXPECT_FALSE(stored(kod));
            EXPECT_EQ(driver_.text("?SBY:NAME"), "Касса (моя)");
            ASSERT_EQ(driver_.press("&Закрыть"), "");
            EXPECT_EQ(message("yes"), "Изменения будут потеряны!|Вы уверены что желаете отменить?");
        } else {
            // The form shows the account as it is now; saving again keeps the
            // other copy's debit turnover.
            EXPECT_EQ(driver_.text("?SBY:NAME"), "Касса (чужая)");
            // SV 500 - 30 = 470.00 comes from the other copy's DEB 500 and the original KRE 30,
            // which shows that the form reloaded the record.
            EXPECT_EQ(driver_.text("?SV"), "470.00");
            EXPECT_EQ(text(stored(kod)->NAME()), "Касса (чужая)");
            enter({.name = "Касса (моя)", .kre = "40"});
            ASSERT_EQ(driver_.press("&OK"), "");
            EXPECT_FALSE(driver_.dialog());
            EXPECT_EQ(text(stored(kod)->NAME()), "Касса (моя)");
            // DEB keeps 500 because this second save types only the name and KRE.
            EXPECT_EQ(stored(kod)->DEB(), 500);
            EXPECT_EQ(stored(kod)->KRE(), 40);
        }
        ASSERT_EQ(procedure(), kSbyTabProcedure);
        ASSERT_EQ(driver_.press("&Закрыть"), "");
        // Only the changed case still has its account. The deleted one is already gone, so the
        // next pass's add_account starts again with a single row, which is why select(1) works.
        if (!c.deleted) {
            // Start the next case over an empty plan.
            dict::FileUse use(dict::FileId::SBY);
            dict::thread_records().SBY.set_KOD(kod);
            ASSERT_TRUE(use.file().fetch(dict::key_number(dict::keys::SBY::KEY1)));
            ASSERT_TRUE(use.relation().remove());
        }
    }
}

}  // namespace
}  // namespace fb::lists
