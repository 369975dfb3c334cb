/*
 * Builds and runs the goods groups list over GTV, with one tab on GTV:key1, a code column and a
 * name column, and Updategtv as the form that insert and change open. At each refresh,
 * LIST_MODE_GTV decides which buttons show. Picking a row stores that row's KOD in PICK_GTV for
 * the window that opened the list.
 */
#include "lists/gtv_tab.h"

#include "dictionary/globals.h"
#include "dictionary/thread_records.h"
#include "lists/update_gtv.h"
#include "ui/list_window.h"

namespace fb::lists {

using dict::field;
namespace fld = dict::fld;

void run_gtv_tab() {
    ui::ListWindow list(ui::ListSpec{
        .procedure = kGtvTabProcedure,
        .caption = "Группы товаров и услуг",
        .icon = "parovoz2.ico",
        .file = dict::FileId::GTV,
        .tabs = {{"Группы", dict::key_number(dict::keys::GTV::KEY1)}},
        .columns = {{.header = "Вн.№",
                     .field = &field(fld::GTV::KOD),
                     .picture = "n_8b",
                     .align = ui::Column::Align::Right},
                    {.header = "Наименование",
                     .field = &field(fld::GTV::NAME1),
                     .picture = "s255"}},
        .update = kUpdateGtvProcedure,
        .help_title = "Группы товаров и услуг",
        .help_text = "Группы, по которым классифицируются товары и услуги.\n"
                     "\n"
                     "Открытый из главного меню список позволяет добавлять, изменять и "
                     "удалять группы. Открытый из формы товара или операции список "
                     "позволяет выбрать группу кнопкой \"Выбрать\" или добавить новую.",
        .width = 640,
    });
    // Picking shows insert and select and leaves the other buttons as they are.
    list.on_refresh([&] {
        // The mode is read at every refresh, not once at open. So a mode changed while the list is
        // open takes effect at its next refresh, as the test's switch from 1 to 2 shows.
        const int mode = dict::globals().LIST_MODE_GTV;
        // Mode 2 only unhides insert and select and skips apply_mode, so change and delete keep
        // whatever an earlier refresh gave them; every other value goes to apply_mode.
        if (mode == 2) {
            list.window().unhide(list.button(ui::ListAction::Insert));
            list.window().unhide(list.button(ui::ListAction::Select));
        } else {
            list.apply_mode(mode);
        }
    });
    list.on_select([] {
        // The chosen row sits in the thread's GTV buffer, so its KOD is what gets handed over;
        // choosing the row with code 3 leaves 3 in PICK_GTV.
        dict::globals().PICK_GTV = static_cast<std::uint32_t>(dict::thread_records().GTV.KOD());
    });
    list.run();
}

}  // namespace fb::lists
