/*
 * Builds the open currency positions list over SBY and runs it until the window closes. Four
 * columns read SBY fields directly. The other four are bound to the locals ost_v, ost_r, val_poz
 * and poz, which the prepare callback fills for each record from currency_position of the thread's
 * SBY record at rates_in_force(). The refresh callback asks the window to close when REPORT_ERROR
 * is 1. Both callbacks capture the locals and the list by reference, so they are usable only while
 * run() is executing inside this function.
 */
#include "reports/poz_tab.h"

#include "dictionary/globals.h"
#include "dictionary/thread_records.h"
#include "reports/currency_position.h"
#include "reports/positions_and_liquidity.h"
#include "ui/list_window.h"

namespace fb::reports {

using dict::field;
namespace fld = dict::fld;
using ui::Column;

// These locals must outlive every row drawn, because the bound columns read them after on_prepare
// has set them for the record being shown.
void run_poz_tab() {
    double ost_v = 0, ost_r = 0, val_poz = 0;
    std::string poz;
    // The single tab orders the list by SBY key2; an account missing from that key never becomes a
    // row.
    ui::ListWindow list(ui::ListSpec{
        .procedure = kPozTabProcedure,
        .caption = "Открытые валютные позиции",
        .file = dict::FileId::SBY,
        .tabs = {{"Позиции", dict::key_number(dict::keys::SBY::KEY2)}},
        .columns = {{.header = "Тип",
                     .field = &field(fld::SBY::PRI),
                     .picture = "s1",
                     .align = Column::Align::Centre,
                     .width = 36},
                    {.header = "Номер", .field = &field(fld::SBY::NOM), .picture = "n09b"},
                    {.header = "Вал",
                     .field = &field(fld::SBY::VAL),
                     .picture = "s3",
                     .align = Column::Align::Centre,
                     .width = 44},
                    {.header = "Наименование",
                     .field = &field(fld::SBY::NAME),
                     .picture = "s255",
                     .width = 240},
                    {.header = "Остаток(вал)",
                     .value = ui::bind(ost_v),
                     .picture = "n-19.2b",
                     .align = Column::Align::Right,
                     .width = 125},
                    {.header = "Остаток(руб)",
                     .value = ui::bind(ost_r),
                     .picture = "n-19.2b",
                     .align = Column::Align::Right,
                     .width = 125},
                    // Two decimals right-aligned: the decimal points stand in one column.
                    {.header = "Величина",
                     .value = ui::bind(val_poz),
                     .picture = "n-19.2b",
                     .align = Column::Align::Right,
                     .width = 125},
                    {.header = "Позиция", .value = ui::bind(poz), .picture = "s10", .width = 90}},
        .shown_at_open = {},
        .help_title = "Открытые валютные позиции",
        .help_text =
            "Каждый счет плана счетов с остатком в своей валюте и в рублях.\n"
            "\n"
            "Остаток в валюте, пересчитанный по курсу, заданному в окне отчетов, "
            "сравнивается с рублевым остатком счета. Больше - позиция \"Длинная\", меньше - "
            "\"Короткая\", равны - позиции нет. Величина - разница в рублях.\n"
            "\n"
            "Для рублевых счетов курс равен 1. Валюта, курс которой не задан (0), "
            "оценивается в ноль.",
        .width = 940,
    });
    // The test that opens the window with REPORT_ERROR already 1 finds no window left, so this
    // check takes effect at the first fill as well as at later refreshes.
    list.on_refresh([&] {
        if (dict::globals().REPORT_ERROR == 1)
            list.window().post(ui::Event{ui::EventKind::CloseRequest});
    });
    // The reference is taken once; prepare reads through it each time, so it sees whichever record
    // the list has loaded into the thread's SBY buffer.
    const dict::SbyRecord& account = dict::thread_records().SBY;
    list.on_prepare([&] {
        // Rates are read again for every record, so a rate changed in the globals shows at the
        // next refresh. For example, 100 USD against 2,900 roubles gives size 100 and "Длинная" at
        // rate 30, and no position at 29.
        const CurrencyPosition p = currency_position(account, rates_in_force());
        ost_v = p.ost_v;
        ost_r = p.ost_r;
        val_poz = p.val_poz;
        poz = p.poz;
        return true;
    });
    // run() returns only when the window has closed, by its button or by the posted close request;
    // the captured locals stay valid until then.
    list.run();
}

}  // namespace fb::reports
