// The goods group form "Updategtv" ("Ввод-корректировка групп
// товаров(услуг)", tab "Группа"): a group's code (numbered automatically on
// insert) and name, called by gtv_tab with a request. The caption follows
// the request; "&OK" saves (in view mode it only closes), "&Закрыть"
// cancels; the history key covers the code and the name.
#pragma once

namespace fb::lists {

inline constexpr const char* kUpdateGtvProcedure = "Updategtv";

void run_update_gtv();

}  // namespace fb::lists
