// The accounts plan list "Статьи учета(план счетов)" over SBY, one procedure
// for its two names: "sby_tab" hands the picked account number over in
// K_SBYD and shows numbers as "n09"; "sby_tabk" hands it over in K_SBYK and
// shows a zero number blank ("n09b"). Nothing else differs.
//
// Rows in the order of SBY:key2 (the number as text, so "10" lists before
// "2"; an account without a number is not in that key and not listed), the
// locator on SBY:NOM, each row with its balances in its currency and in
// roubles by the account's type (dictionary/account_balance.h). The fragment
// search over SBY:NAME and its reset. At every refresh LIST_MODE_SBY decides
// the buttons: 1 shows "&Добавить", "&Изменить" and "&Удалить", 2 shows
// "&Добавить" and "&Выбрать"; "&View" never shows. Opened with the view
// request the list calls no form and only selects. The forms are Updatesby.
#pragma once

namespace fb::lists {

enum class AccountsList {
    Debit,   // sby_tab: K_SBYD, "n09"
    Credit,  // sby_tabk: K_SBYK, "n09b"
};

void run_accounts_list(AccountsList which);

}  // namespace fb::lists
