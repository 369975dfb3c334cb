/*
 * Shows the account form over SBY and blocks in run until it is closed. Type, currency and
 * characteristic each appear twice: as an option group that edits the field and as a display
 * beside it that shows the stored value. Two screen-only values, SV and SR, are bound to the
 * locals sv and sr. Each refresh recomputes them from the record on screen, giving the balance in
 * the account's currency and in roubles.
 */
#include "lists/update_sby.h"

#include "dictionary/account_balance.h"
#include "dictionary/thread_records.h"
#include "lists/accounts_plan.h"
#include "ui/form_window.h"

namespace fb::lists {

using dict::field;
namespace fld = dict::fld;
using ui::FieldKind;

void run_update_sby() {
    // Declared before the form so the SV and SR bindings refer to variables that outlive it; both
    // show 0 until the first refresh sets them.
    double sv = 0, sr = 0;
    ui::FormWindow f(ui::FormSpec{
        .procedure = kUpdateSbyProcedure,
        .caption = "Статья учета(счет плана счетов)",
        .icon = "karti.ico",
        .file = dict::FileId::SBY,
        .tab = "Счета учета",
        .fields = {{.prompt = {"Вн.№:"}, .field = &field(fld::SBY::KOD), .picture = "n_6b"},
                   {.prompt = {"Тип"},
                    .field = &field(fld::SBY::PRI),
                    .kind = FieldKind::Option,
                    .choices = {"А", "П"},
                    .notes = {"(Активный или Пассивный)"}},
                   {.prompt = {"Тип счета:"},
                    .field = &field(fld::SBY::PRI),
                    .kind = FieldKind::Display,
                    .picture = "s1",
                    .beside = true},
                   {.prompt = {"Признак"},
                    .field = &field(fld::SBY::R_LONG1),
                    .kind = FieldKind::Option,
                    .choices = {"1", "2", "3"},
                    .notes = {"Для А : 1-мгновенная ликвидность", "2-среднесрочная ликвидность",
                              "3-долгосрочная ликвидность",
                              "Для П:  1-обязательства до востребования",
                              "2- среднесрочные обязательства", "3- долгосрочные обязательства"}},
                   {.prompt = {"Номер счета:"}, .field = &field(fld::SBY::NOM), .picture = "n09b"},
                   {.prompt = {"Наименование:"},
                    .field = &field(fld::SBY::NAME),
                    .picture = "s255",
                    .width = 420},
                   {.prompt = {"Валюта"},
                    .field = &field(fld::SBY::VAL),
                    .kind = FieldKind::Option,
                    .choices = {"RUR", "USD", "EUR", "GBP", "CHF", "JPY"}},
                   {.prompt = {"Валюта счета:"},
                    .field = &field(fld::SBY::VAL),
                    .kind = FieldKind::Display,
                    .picture = "s3",
                    .beside = true},
                   {.prompt = {"Характеристика счета"},
                    .field = &field(fld::SBY::R_STR1),
                    .kind = FieldKind::Option,
                    .choices = {"1", "2", "3", "4", "5"},
                    .notes = {"1-прочие", "2-расходы", "3-доходы", "4-Убыток", "5-Прибыль"}},
                   {.field = &field(fld::SBY::R_STR1),
                    .kind = FieldKind::Display,
                    .picture = "s1",
                    .beside = true},
                   {.prompt = {"Текущие остатки: по дебету:"},
                    .field = &field(fld::SBY::DEB),
                    .picture = "n-_15.2"},
                   {.prompt = {"по кредиту:"},
                    .field = &field(fld::SBY::KRE),
                    .picture = "n-_15.2",
                    .beside = true},
                   {.prompt = {"Сальдо:"},
                    .variable = "SV",
                    .value = ui::bind(sv),
                    .kind = FieldKind::Display,
                    .picture = "n-19.2",
                    .beside = true},
                   {.prompt = {"В рублевом эквиваленте:"},
                    .field = &field(fld::SBY::DEBR),
                    .picture = "n-15.2"},
                   {.field = &field(fld::SBY::KRER), .picture = "n-15.2", .beside = true},
                   {.variable = "SR",
                    .value = ui::bind(sr),
                    .kind = FieldKind::Display,
                    .picture = "n-19.2",
                    .beside = true}},
        .ok_tip = {"Записать запись в базу"},
        .help_title = "Статья учета(счет плана счетов)",
        .help_text =
            "Счет плана счетов.\n"
            "\n"
            "Тип: А - активный, П - пассивный. Признак - класс ликвидности счета (для "
            "пассивного - срочность обязательств). Номер счета - целое число не длиннее "
            "девяти цифр, у каждого счета свой. Валюта - одна из шести: RUR, USD, EUR, GBP, "
            "CHF, JPY.\n"
            "\n"
            "Обороты по дебету и кредиту ведет проводка операций; здесь их можно исправить "
            "вручную. Сальдо активного счета - дебет минус кредит, пассивного - кредит минус "
            "дебет, в валюте счета и в рублях.\n"
            "\n"
            "Ctrl+H в поле возвращает значение из последней записанной этой формой записи.",
        .prompt_width = 200,
    });
    // The refresh reads the record through this per-thread SBY buffer, so it sees the record
    // currently on screen.
    const dict::SbyRecord& account = dict::thread_records().SBY;
    // The balances of the record on screen; an account without a type has none.
    f.on_refresh([&] {
        // The conditional writes 0 into both displays when account_balance yields nothing, rather
        // than leaving the previous record's balance showing.
        const auto balance = dict::account_balance(account);
        sv = balance ? balance->currency : 0;
        sr = balance ? balance->roubles : 0;
    });
    f.run();
}

}  // namespace fb::lists
