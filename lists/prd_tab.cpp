/*
 * Builds and runs the counterparties list over PRD, with one tab on PRD:key1, code and name
 * columns and a fragment search on NAME1. Read-only boxes under the list follow the highlighted
 * row's NAME2 and NAME3. Every refresh passes LIST_MODE_PRD to apply_mode, and a pick leaves the
 * row's KOD in PICK_PRD.
 */
#include "lists/prd_tab.h"

#include "dictionary/globals.h"
#include "dictionary/thread_records.h"
#include "lists/update_prd.h"
#include "ui/list_window.h"

namespace fb::lists {

using dict::field;
namespace fld = dict::fld;

void run_prd_tab() {
    ui::ListWindow list(ui::ListSpec{
        .procedure = kPrdTabProcedure,
        .caption = "Список контрагентов(поставщиков,покупателей товаров и услуг)",
        .file = dict::FileId::PRD,
        .tabs = {{"Поставщики товаров,услуг", dict::key_number(dict::keys::PRD::KEY1)}},
        .columns = {{.header = "Вн.№",
                     .field = &field(fld::PRD::KOD),
                     .picture = "n_6b",
                     .align = ui::Column::Align::Right},
                    {.header = "Основное наименование",
                     .field = &field(fld::PRD::NAME1),
                     .picture = "s255"}},
        .update = kUpdatePrdProcedure,
        .search = ui::ListSearch{.name = &field(fld::PRD::NAME1)},
        .details_heading = "Дополнительная информация",
        .details = {{.use = "?PRD:NAME2", .field = &field(fld::PRD::NAME2)},
                    {.use = "?PRD:NAME3", .field = &field(fld::PRD::NAME3)}},
        .help_title = "Контрагенты",
        .help_text = "Продавцы и покупатели товаров и услуг.\n"
                     "\n"
                     "Под списком показаны адрес и дополнительная информация выделенного "
                     "контрагента.\n"
                     "Поиск по фрагменту имени оставляет в списке тех, в чьем имени есть "
                     "набранный фрагмент; сброс результатов поиска снова показывает всех.",
        .rows = 10,
    });
    // Every mode, 2 included, goes through apply_mode, unlike the goods groups list. Mode 0 leaves
    // insert, change, delete and select all hidden.
    list.on_refresh([&] { list.apply_mode(dict::globals().LIST_MODE_PRD); });
    list.on_select([] {
        // The chosen row sits in the thread's PRD buffer; picking the second row leaves 2 in
        // PICK_PRD.
        dict::globals().PICK_PRD = static_cast<std::uint32_t>(dict::thread_records().PRD.KOD());
    });
    list.run();
}

}  // namespace fb::lists
