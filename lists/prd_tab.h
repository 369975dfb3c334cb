// The counterparties list "prd_tab" ("Список контрагентов(поставщиков,
// покупателей товаров и услуг)"): the sellers and buyers of goods and
// services in PRD, in code order (PRD:key1, locator on PRD:KOD), with the
// fragment search over PRD:NAME1 and, under the list, the address and the
// additional information of the highlighted row (read-only boxes "?PRD:NAME2"
// and "?PRD:NAME3").
//
// LIST_MODE_PRD decides the buttons at every refresh: 1 (the main menu,
// maintenance) shows insert, change and delete, 2 (the operation form,
// picking) insert and select. "&Выбрать" hands the code over in PICK_PRD.
// The form is Updateprd.
#pragma once

namespace fb::lists {

inline constexpr const char* kPrdTabProcedure = "prd_tab";

void run_prd_tab();

}  // namespace fb::lists
