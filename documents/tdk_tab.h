// The business correspondence list "tdk_tab" ("Деловая переписка"), opened
// from the main menu's "Ведение деловой переписки" on the menu's thread.
//
// FBD in the order of FBD:key1, the order in which documents were entered
// (tab "Документы", locator on FBD:KOD), columns date and short name; the
// body text is neither listed nor searched, and the list's steps do not read
// it. The fragment search over the short name ignores letter case; the
// program's case table is put in force again when the list opens and before
// each row is tested. "&Добавить", "&Изменить" and "&Удалить" are always
// offered and call Updatefbd; "&Выбрать" and "&View" are never shown.
#pragma once

namespace fb::documents {

inline constexpr const char* kTdkTabProcedure = "tdk_tab";

void run_tdk_tab();

}  // namespace fb::documents
