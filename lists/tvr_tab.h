// The goods list "tvr_tab" ("Список товаров и услуг"): TVR in the order of
// TVR:key1 (tab "Товары(услуги)", locator on TVR:KOD), columns code, price,
// the goods' group name (n_gtv, looked up in GTV for each row, blank when no
// group has the code) and name; under the list two read-only boxes show the
// highlighted row's group name and full name. A fragment of the name
// ("Поиск" / "Сброс результатов поиска") limits the rows.
//
// Opened from the main menu for maintenance (LIST_MODE_TVR 1: insert,
// change and delete shown) and from the operation form for picking (2:
// insert and select shown, change and delete hidden); decided again at
// every refresh. While picking, a group picked before (PICK_GTV not 0)
// limits the rows to that group's goods. "&Выбрать" leaves the code in
// PICK_TVR; Updatetvr is its form.
#pragma once

namespace fb::lists {

inline constexpr const char* kTvrTabProcedure = "tvr_tab";

void run_tvr_tab();

}  // namespace fb::lists
