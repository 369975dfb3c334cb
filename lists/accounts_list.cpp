/*
 * Opens the accounts plan list in its debit or credit variant and runs it until closed. The
 * variant chooses the procedure name, the number column's picture and which global receives the
 * pick. Rows are read through the thread's SBY record. The two balance columns show the locals
 * ost_v and ost_r, which on_prepare refills for each row from account_balance. on_refresh
 * reapplies LIST_MODE_SBY to the buttons, and on_select copies the account number into the chosen
 * hand-over global.
 */
#include "lists/accounts_list.h"

#include "dictionary/account_balance.h"
#include "dictionary/globals.h"
#include "dictionary/thread_records.h"
#include "lists/accounts_plan.h"
#include "ui/list_window.h"

namespace fb::lists {

using dict::field;
namespace fld = dict::fld;
using ui::Column;

void run_accounts_list(AccountsList which) {
    const bool debit = which == AccountsList::Debit;
    // These locals are declared before the ListWindow, and the list's balance columns display them
    // through ui::bind.
    double ost_v = 0, ost_r = 0;
    ui::ListWindow list(ui::ListSpec{
        .procedure = debit ? kSbyTabProcedure : kSbyTabkProcedure,
        .caption = "Статьи учета(план счетов)",
        .icon = "karti.ico",
        .file = dict::FileId::SBY,
        .tabs = {{"Счета", dict::key_number(dict::keys::SBY::KEY2)}},
        .columns = {{.header = "Тип",
                     .field = &field(fld::SBY::PRI),
                     .picture = "s1",
                     .align = Column::Align::Centre,
                     .width = 36},
                    {.header = "Номер",
                     .field = &field(fld::SBY::NOM),
                     .picture = debit ? "n09" : "n09b"},
                    {.header = "Наименование",
                     .field = &field(fld::SBY::NAME),
                     .picture = "s255",
                     .width = 260},
                    {.header = "Валюта",
                     .field = &field(fld::SBY::VAL),
                     .picture = "s3",
                     .align = Column::Align::Centre,
                     .width = 56},
                    {.header = "Остаток(вал)",
                     .value = ui::bind(ost_v),
                     .picture = "n-19.2b",
                     .align = Column::Align::Right},
                    {.header = "Остаток(руб)",
                     .value = ui::bind(ost_r),
                     .picture = "n-19.2b",
                     .align = Column::Align::Right}},
        .update = kUpdateSbyProcedure,
        .search = ui::ListSearch{.name = &field(fld::SBY::NAME), .width = 50},
        .select_caption = "&Выбрать",
        .view_caption = "&View",
        .shown_at_open = {},  // the mode shows them at the first refresh
        .width = 900,
    });
    // The callbacks read the current row through this reference to the thread's SBY record.
    const dict::SbyRecord& account = dict::thread_records().SBY;
    list.on_prepare([&] {
        // An account of neither type has no balance; its row shows none.
        const auto balance = dict::account_balance(account);
        // Without a balance both columns get 0, which the "n-19.2b" picture leaves blank. The test
        // shows this for accounts 0 and 999999999.
        ost_v = balance ? balance->currency : 0;
        ost_r = balance ? balance->roubles : 0;
        return true;
    });
    // The mode is read at every refresh, not once at open, so a change made while a form was open
    // takes effect when the list refreshes.
    list.on_refresh([&] { list.apply_mode(dict::globals().LIST_MODE_SBY); });
    // debit is captured by value, and the ternary picks K_SBYD or K_SBYK at select time.
    list.on_select([&, debit] {
        (debit ? dict::globals().K_SBYD : dict::globals().K_SBYK).set(account.NOM());
    });
    list.run();
}

}  // namespace fb::lists
