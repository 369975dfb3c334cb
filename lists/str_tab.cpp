/*
 * Shows the participants list over STR and blocks in run until the window closes. The spec fixes
 * the single tab, the three columns, the update form and the name-fragment search. The two
 * callbacks tie the window to shared globals: each refresh reads LIST_MODE_STR again to choose the
 * buttons, and a select copies the current STR record's code into PICK_STR for the caller.
 */
#include "lists/str_tab.h"

#include "dictionary/globals.h"
#include "dictionary/thread_records.h"
#include "lists/update_str.h"
#include "ui/list_window.h"

namespace fb::lists {

using dict::field;
namespace fld = dict::fld;

void run_str_tab() {
    ui::ListWindow list(ui::ListSpec{
        .procedure = kStrTabProcedure,
        .caption = "Список участников(сотрудников)",
        .file = dict::FileId::STR,
        .tabs = {{"Сотрудники", dict::key_number(dict::keys::STR::KEY1)}},
        .columns = {{.header = "Вн.№",
                     .field = &field(fld::STR::KOD),
                     .picture = "n-14",
                     .align = ui::Column::Align::Right,
                     .width = 90},
                    {.header = "Имя(ФИО или название фирмы)",
                     .field = &field(fld::STR::NAME1),
                     .picture = "s255",
                     .width = 300},
                    {.header = "Должность(или реквизиты фирмы)",
                     .field = &field(fld::STR::NAME2),
                     .picture = "s255",
                     .width = 300}},
        .update = kUpdateStrProcedure,
        .search = ui::ListSearch{.name = &field(fld::STR::NAME1)},
        .help_title = "Участники",
        .help_text = "Члены семьи, сотрудники или фирмы, участвующие в операциях, с их "
                     "должностями или реквизитами.\n"
                     "\n"
                     "Поиск по фрагменту имени оставляет в списке тех, в чьем имени есть "
                     "набранный фрагмент; сброс результатов поиска снова показывает всех.",
        .width = 740,
        .rows = 12,
    });
    // The mode is read inside the refresh rather than once before run, so a change to
    // LIST_MODE_STR made while the list is open takes effect at the next refresh.
    list.on_refresh([&] { list.apply_mode(dict::globals().LIST_MODE_STR); });
    list.on_select([] {
        // When select fires, the per-thread STR record holds the highlighted row, so its KOD is
        // the code handed over, narrowed to 32 bits for PICK_STR.
        dict::globals().PICK_STR = static_cast<std::uint32_t>(dict::thread_records().STR.KOD());
    });
    list.run();
}

}  // namespace fb::lists
