// The goods form "Updatetvr" ("Ввод-корректировка товара(услуги)", tab
// "Товар(услуга)"): a goods record's code (numbered automatically on
// insert), base price in roubles, group code with the group's name beside it
// (N_GTV) and multi-line name and description, called by tvr_tab with a
// request.
//
// When it opens, PICK_GTV is cleared and LIST_MODE_GTV set to 2, so that
// "Выбрать из списка" opens gtv_tab for picking on this thread; the form
// then refreshes and clears PICK_GTV again. Each refresh shows the name of
// the group whose code the form holds (blank when no group has it) and takes
// a picked group (PICK_GTV naming an existing group) as the goods' group. In
// view mode the fields are read-only, the pick button is disabled and "&OK"
// only closes. The history key covers the code, price, group and name.
#pragma once

namespace fb::lists {

inline constexpr const char* kUpdateTvrProcedure = "Updatetvr";

void run_update_tvr();

}  // namespace fb::lists
