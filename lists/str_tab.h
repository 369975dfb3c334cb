// The participants list "str_tab" ("Список участников(сотрудников)"): the
// family members, employees or firms in STR, in code order (STR:key1,
// locator on STR:KOD), with their names and positions and the fragment
// search over STR:NAME1. Walking the list reads no photo: only the row a
// form opens (or a select hands over) reads its STR:FOT.
//
// LIST_MODE_STR decides the buttons at every refresh: 1 (the main menu,
// maintenance) shows insert, change and delete, 2 (the operation form,
// picking) insert and select. "&Выбрать" hands the code over in PICK_STR.
// The form is Updatestr.
#pragma once

namespace fb::lists {

inline constexpr const char* kStrTabProcedure = "str_tab";

void run_str_tab();

}  // namespace fb::lists
