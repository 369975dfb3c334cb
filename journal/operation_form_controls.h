// The controls of the operation form "Updatejop" ("Ввод-корректировка
// реквизитов операции", one tab "Операция"), one below the other: number and
// document, the date with its calendar button, the operation's sign and
// currency (each also shown as a value), amount and rate with their
// calculator buttons, the rouble equivalent, the debit and then the credit
// account block (number, name, picker, type and currency, balances), the
// participant, counterparty, goods group and goods item with their names and
// pickers, the description, the posted flag and posted-state text, the two
// message lines; at the bottom "&OK", "&Закрыть", "Проверить", "Провести"
// and "Удалить проводку".
//
// Use names: the fields "?JOP:..." (the sign's and currency's values shown
// as "?JOP:K_OP:2", "?JOP:VAL:2", the posted flag "?JOP:R_LONG1"), the
// form's values "?" and their names ("?MESSAGE1", "?PPROV", "?N_SBYD",
// "?T_DEB", "?OST_DEBD", ...), the buttons "?Calendar", "?CalcSumma",
// "?CalcKurs", "?LookupSBYD", "?LookupSBYK", "?LookupSTR", "?LookupPRD",
// "?LookupGTV", "?LookupTVR", "?Check", "?Post", "?Unpost".
#pragma once

#include <string>

#include "ui/form_window.h"

namespace fb::journal {

inline constexpr const char* kUpdateJopProcedure = "Updatejop";

// The form's own values (texts Windows-1251), shown by its displays.
struct OperationFormValues {
    std::string MESSAGE1, MESSAGE2;  // 60 and 40 characters
    std::string PPROV;               // 12 characters
    std::string N_SBYD, N_SBYK;      // first 100 characters of SBY:NAME
    std::string T_DEB, T_KRE;        // "(Активный) RUR"
    double OST_DEBD = 0, OST_DEBRD = 0, OST_KREK = 0, OST_KRERK = 0;
    std::string N_STR, N_PRD, N_GTV, N_TVR;
};

// The form's controls table, its displays bound to `values`.
ui::FormSpec operation_form_spec(OperationFormValues& values);

// Adds the check, post and un-post buttons to the bottom row, after
// "&Закрыть", and widens the window for them when it needs to.
void add_posting_buttons(ui::FormWindow& form);

}  // namespace fb::journal
