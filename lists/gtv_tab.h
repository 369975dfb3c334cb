// The goods groups list "gtv_tab" ("Группы товаров и услуг"): GTV in the
// order of GTV:key1 (tab "Группы", locator on GTV:KOD), columns code and
// name. Opened from the main menu for maintenance (LIST_MODE_GTV 1: insert,
// change and delete shown) and from the goods and operation forms for
// picking (2: insert and select shown); decided again at every refresh.
// "&Выбрать" leaves the group's code in PICK_GTV; Updategtv is its form.
#pragma once

namespace fb::lists {

inline constexpr const char* kGtvTabProcedure = "gtv_tab";

void run_gtv_tab();

}  // namespace fb::lists
