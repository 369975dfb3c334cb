// The turnover-balance sheet "bal_tab": the rows of BAL, their totals by
// type and the highlighted account's name (balance_sheet.h).
#include <array>
#include <string>
#include <vector>

#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/thread_records.h"
#include "reports/balance_rebuild.h"
#include "reports/balance_sheet.h"
#include "ui/list_window.h"
#include "ui/procedure.h"

namespace fb::reports {
namespace {

using dict::field;
using dict::FileId;
namespace fld = dict::fld;

constexpr const char* kAmountPicture = "n-_15.2b";
constexpr int kAmountWidth = 104;  // layout units: the headers in the list's bold font

// The twelve amount columns: header and field, in column order.
struct AmountColumn {
    const char* header;
    fld::BAL field;
};
// Index k must match kTotalNames[k] and the sums' index k: column kFirstAmountColumn + k shows
// kAmounts[k], and total k sits under it.
constexpr std::array<AmountColumn, kBalanceAmounts> kAmounts = {{
    {"Вход.ост(вал)", fld::BAL::OST_V},
    {"Вход.ост(руб)", fld::BAL::OST_VR},
    {"Вход.ост(итг)", fld::BAL::OST_VE},
    {"Обр-деб(вал)", fld::BAL::OB_D},
    {"Обр-деб(руб)", fld::BAL::OB_DR},
    {"Обр-деб(итг)", fld::BAL::OST_DE},
    {"Обр-кред(вал)", fld::BAL::OB_K},
    {"Обр-кред(руб)", fld::BAL::OB_KR},
    {"Обр-кре(итг)", fld::BAL::OST_KE},
    {"Исх-ост(вал)", fld::BAL::OST_I},
    {"Исх-ост(руб)", fld::BAL::OST_IR},
    {"Исх-ост(итг)", fld::BAL::OST_IE},
}};

// The names of the totals, by column; the passive ones add "K".
constexpr std::array<const char*, kBalanceAmounts> kTotalNames = {
    "OST_VT",  "OST_VRT",  "OST_VET",  "OB_DEBT", "OB_DEBRT", "OB_DEBET",
    "OB_KRET", "OB_KRERT", "OB_KREET", "OST_IT",  "OST_IRT",  "OST_IET"};
constexpr int kFirstAmountColumn = 2;  // after the type and the number

// Type, number, then the twelve amounts. Their widths, 34 + 78 + 12 * 104 = 1360, plus 40 give the
// list's width of 1400.
std::vector<ui::ListColumn> columns() {
    std::vector<ui::ListColumn> out = {
        {.header = "Тип",
         .field = &field(fld::BAL::PRI),
         .picture = "s1",
         .align = ui::Column::Align::Centre,
         .width = 34},
        {.header = "Счет", .field = &field(fld::BAL::NOM), .picture = "s9", .width = 78}};
    for (const AmountColumn& a : kAmounts)
        out.push_back({.header = a.header,
                       .field = &field(a.field),
                       .picture = kAmountPicture,
                       .align = ui::Column::Align::Right,
                       .width = kAmountWidth});
    return out;
}

// Each total is named "?" + name + suffix; for example k = 0 with "K" gives "?OST_VTK". It is
// bound to sums[k], so a refresh that replaces the sums shows the new values. sums must outlive
// the list.
ui::ListTotals totals_row(const char* caption, BalanceAmounts& sums, const char* suffix) {
    ui::ListTotals row{.caption = caption};
    for (int k = 0; k < kBalanceAmounts; ++k)
        row.totals.push_back({.use = std::string("?") + kTotalNames[k] + suffix,
                              .column = kFirstAmountColumn + k,
                              .value = ui::bind(sums[k])});
    return row;
}

}  // namespace

// Runs after the request form has stored a build. REPORT_ERROR 1 means the dates were wrong.
void run_bal_tab() {
    dict::Globals& g = dict::globals();
    // The request failed its checks: the sheet closes before it shows.
    if (g.REPORT_ERROR == 1) return;
    dict::FileUse sby(FileId::SBY);  // the accounts' names (BAL is the list's own)
    // Declared before the list, so the sums bound in its total rows stay valid for the list's
    // whole life.
    BalanceTotals totals;
    std::string n_deb;

    ui::ListWindow list(ui::ListSpec{
        .procedure = kBalTabProcedure,
        .caption = "Оборотно-сальдовая ведомость(баланс) ",
        .icon = "BOOKS3.ICO",
        .file = FileId::BAL,
        .tabs = {{"Баланс", dict::key_number(dict::keys::BAL::KEY1)}},
        .columns = columns(),
        .header = {{{.text = "Оборотно-сальдовая ведомость с :"},
                    {.use = "?DATA1", .value = ui::bind(g.DATA1), .picture = "D6"},
                    {.text = "по:"},
                    {.use = "?DATA2", .value = ui::bind(g.DATA2), .picture = "d6"}}},
        .totals = {totals_row("АКТИВ:", totals.active, ""),
                   totals_row("ПАССИВ:", totals.passive, "K")},
        .details = {{.use = "?N_DEB", .value = ui::bind(n_deb), .lines = 2}},
        .help_title = "Оборотно-сальдовая ведомость",
        .help_text = "По каждому счету, затронутому проведенными операциями до конца периода: "
                     "входящий остаток на начало периода, обороты по дебету и по кредиту за "
                     "период и исходящий остаток на конец периода, в валюте счета, в рублях и "
                     "итогом (итг).\n"
                     "\n"
                     "Для активного счета исходящий остаток равен входящему плюс оборот по "
                     "дебету минус оборот по кредиту, для пассивного - входящему минус оборот "
                     "по дебету плюс оборот по кредиту.\n"
                     "\n"
                     "Под списком - итоги по активным (АКТИВ:) и пассивным (ПАССИВ:) счетам, "
                     "ниже - наименование выделенного счета. Набор буквы А или П переходит к "
                     "счетам этого типа.",
        .width = 34 + 78 + kBalanceAmounts * kAmountWidth + 40,
        .rows = 14,
    });

    // Refers to the thread's BAL buffer, which holds the highlighted record when the highlight
    // handler reads it.
    const dict::BalRecord& row = dict::thread_records().BAL;
    // Every filling of the list from the file: the totals from all rows again
    // (a failed read keeps the totals shown before).
    list.on_refresh([&] {
        if (const auto rows = read_balance_rows()) totals = balance_totals(*rows);
    });
    // The name is cleared first, so nothing highlighted, or an account the plan lacks, shows an
    // empty name.
    list.on_highlight([&](bool shown) {
        n_deb.clear();
        if (!shown) return;
        dict::SbyRecord& account = dict::thread_records().SBY;
        // Clearing the buffer before setting NOM leaves only the number as the key for the KEY2
        // fetch. On success the fetch fills the SBY buffer, where NAME is read.
        account.clear();
        account.set_NOM(row.NOM());
        if (sby.file().fetch(dict::key_number(dict::keys::SBY::KEY2)))
            n_deb = std::string(account.NAME());
    });
    list.run();
}

// The request form starts the sheet by kBalTabProcedure after a stored build. Both handlers ignore
// their string argument.
void register_balance_sheet() {
    ui::register_procedure(kBalMenProcedure, [](const std::string&) { run_bal_men(); });
    ui::register_procedure(kBalTabProcedure, [](const std::string&) { run_bal_tab(); });
}

}  // namespace fb::reports
