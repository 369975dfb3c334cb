/*
 * Shows the goods list over TVR and blocks in run until it closes. For every row read, the prepare
 * callback looks up the row's group name into n_gtv, to which both the group column and the ?N_GTV
 * box are bound. While picking, prepare also drops rows outside the picked group by returning
 * false. Each refresh re-reads LIST_MODE_TVR to set the buttons, and select hands the current
 * record's code over in PICK_TVR.
 */
#include "lists/tvr_tab.h"

#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/thread_records.h"
#include "lists/goods_group.h"
#include "lists/update_tvr.h"
#include "ui/list_window.h"

namespace fb::lists {

using dict::field;
namespace fld = dict::fld;

void run_tvr_tab() {
    dict::FileUse groups(dict::FileId::GTV);  // each row's group is looked up there
    // Declared before list so it outlives the column and detail box that keep a binding to it.
    std::string n_gtv;                        // the group name of the row being read
    ui::ListWindow list(ui::ListSpec{
        .procedure = kTvrTabProcedure,
        .caption = "Список товаров и услуг",
        .icon = "pivo.ico",
        .file = dict::FileId::TVR,
        .tabs = {{"Товары(услуги)", dict::key_number(dict::keys::TVR::KEY1)}},
        .columns = {{.header = "Вн.№",
                     .field = &field(fld::TVR::KOD),
                     .picture = "n_7b",
                     .align = ui::Column::Align::Right},
                    {.header = "Базовая цена",
                     .field = &field(fld::TVR::ZENA),
                     .picture = "n_15.2b",
                     .align = ui::Column::Align::Right},
                    {.header = "Группа товаров", .value = ui::bind(n_gtv), .picture = "s70"},
                    {.header = "Наименование товара(краткое)",
                     .field = &field(fld::TVR::NAME1),
                     .picture = "s80"}},
        .update = kUpdateTvrProcedure,
        .search = ui::ListSearch{.name = &field(fld::TVR::NAME1),
                                 .width = 50,
                                 .prompt = {"Поиск по фрагменту имени товара:"},
                                 .search = "Поиск"},
        .details = {{.use = "?N_GTV", .prompt = "Группа товаров", .value = ui::bind(n_gtv)},
                    {.use = "?TVR:NAME1",
                     .prompt = "Товар(услуга)",
                     .field = &field(fld::TVR::NAME1)}},
        .help_title = "Товары и услуги",
        .help_text = "Товары и услуги с базовой ценой в рублях и группой.\n"
                     "\n"
                     "Поиск показывает только товары, в наименовании которых есть "
                     "набранный фрагмент (без учета регистра букв); \"Сброс результатов "
                     "поиска\" снова показывает все.\n"
                     "Открытый из формы операции список после выбора группы показывает "
                     "только товары этой группы.",
        .width = 900,
    });
    // Prepare and select read the row through this per-thread TVR record, so they see whichever
    // row is current when they run.
    const dict::TvrRecord& goods = dict::thread_records().TVR;
    list.on_prepare([&] {
        const dict::Globals& g = dict::globals();
        // R_LONG1 holds the goods' group code, with 0 for goods without a group.
        const std::int64_t group = goods.R_LONG1();
        // While picking, a picked group limits the goods offered to that group.
        if (g.LIST_MODE_TVR == 2 && g.PICK_GTV != 0 && g.PICK_GTV != group) return false;
        // Example: in mode 2 with PICK_GTV 3, a row of group 1 returned false above and is not
        // listed, while a row of group 3 reaches here; in mode 1, or with PICK_GTV 0, every row
        // does.
        n_gtv = goods_group_name(group);
        return true;
    });
    // Reading the mode at each refresh lets a switch to picking, made while the list is open, hide
    // change and delete once a form closes.
    list.on_refresh([&] { list.apply_mode(dict::globals().LIST_MODE_TVR); });
    list.on_select(
        [&goods] { dict::globals().PICK_TVR = static_cast<std::uint32_t>(goods.KOD()); });
    list.run();
}

}  // namespace fb::lists
