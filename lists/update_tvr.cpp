/*
 * Runs the goods form over the TVR file: code, base price, group code with the group's name shown
 * beside it, and a multi-line name and description. The shared globals PICK_GTV and LIST_MODE_GTV
 * tie this form to the groups list. Both are set before the form runs. The pick button calls the
 * groups list, and the refresh handler then reads PICK_GTV to take a picked group and its name
 * into the record. Both handlers are registered before run(), which drives the form until it
 * closes.
 */
#include "lists/update_tvr.h"

#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/thread_records.h"
#include "lists/goods_group.h"
#include "lists/gtv_tab.h"
#include "ui/form_window.h"
#include "ui/procedure.h"

namespace fb::lists {

using dict::field;
namespace fld = dict::fld;

void run_update_tvr() {
    dict::FileUse groups(dict::FileId::GTV);  // the group's name is looked up there
    std::string n_gtv;                        // N_GTV
    ui::FormWindow f(ui::FormSpec{
        .procedure = kUpdateTvrProcedure,
        .caption = "Ввод-корректировка товара(услуги)",
        .icon = "pivo.ico",
        .file = dict::FileId::TVR,
        .tab = "Товар(услуга)",
        .fields = {{.prompt = {"Вн.№ :"}, .field = &field(fld::TVR::KOD), .picture = "n_7b"},
                   {.prompt = {"Базовая цена:"},
                    .field = &field(fld::TVR::ZENA),
                    .picture = "n_15.2b",
                    .notes = {"(в руб.)"}},
                   {.prompt = {"Группа товаров(услуг):"},
                    .field = &field(fld::TVR::R_LONG1),
                    .picture = "n_6b",
                    .buttons = {{.use = "?LookupGTV", .caption = "Выбрать из списка"}}},
                   {.variable = "N_GTV",
                    .value = ui::bind(n_gtv),
                    .kind = ui::FieldKind::Display,
                    .picture = "s255",
                    .width = 320,
                    .beside = true},
                   {.prompt = {"Наименование и описание:", "товара(услуги)"},
                    .field = &field(fld::TVR::NAME1),
                    .kind = ui::FieldKind::Text,
                    .picture = "s255",
                    .width = 480,
                    .lines = 4}},
        .help_title = "Товар(услуга)",
        .help_text = "Внутренний номер товара присваивается автоматически при добавлении. "
                     "Базовая цена - в рублях. Группу можно набрать по номеру или выбрать "
                     "из списка кнопкой \"Выбрать из списка\".",
    });
    ui::Window& w = f.window();
    // Control numbers are looked up by their use names, so the handlers can redisplay the group
    // fields and recognise the pick button.
    const int group = f.control("?TVR:R_LONG1");
    const int group_name = f.control("?N_GTV");
    const int pick = f.control("?LookupGTV");
    dict::Globals& g = dict::globals();
    dict::TvrRecord& goods = dict::thread_records().TVR;

    // Clears a pick left from earlier, so the first refresh does not take it; the test leaves 3
    // here and expects 0 once the form is open.
    g.PICK_GTV = 0;
    g.LIST_MODE_GTV = 2;

    f.on_refresh([&] {
        // A code that names no group (0 included) shows no name.
        n_gtv = goods_group_name(goods.R_LONG1());
        // A pick is taken only when it is non-zero and names an existing group. The name then
        // comes from the thread's GTV record and replaces the one computed above.
        if (const std::uint32_t picked = g.PICK_GTV; picked != 0 && goods_group_exists(picked)) {
            goods.set_R_LONG1(static_cast<std::int32_t>(picked));
            n_gtv = std::string(dict::thread_records().GTV.NAME1());
        }
        // Both controls are redisplayed because the refresh may have changed the record and n_gtv
        // behind them.
        w.display(group);
        w.display(group_name);
    });
    f.on_event([&](const ui::Event& e) {
        // Returning false leaves every other event to the form's own handling.
        if (e.kind != ui::EventKind::Accepted || e.control != pick) return false;
        w.update();  // what the screen shows goes into the record first
        ui::call(kGtvTabProcedure);
        // The refresh takes the pick over before it is cleared. Clearing it afterwards stops the
        // same pick from being applied again, for example when the list is later closed without a
        // pick.
        f.form().refresh();
        g.PICK_GTV = 0;
        return true;
    });
    f.run();
}

}  // namespace fb::lists
