/*
 * Runs the documents list over FBD. It puts the case table in force and builds a ListWindow from a
 * ListSpec with one tab on FBD:KEY1, the date and short-name columns, and a fragment search over
 * the short name. Updatefbd serves as its form for insert, change and delete. The list then runs
 * with a hook that restores the case table on each row read.
 */
#include "documents/tdk_tab.h"

#include "dictionary/apply_case_table.h"
#include "documents/update_fbd.h"
#include "ui/list_window.h"

namespace fb::documents {

using dict::field;
namespace fld = dict::fld;

void run_tdk_tab() {
    // Put in force before the window is built, so the search folds case from the first row on.
    dict::apply_case_table();
    ui::ListWindow list(ui::ListSpec{
        .procedure = kTdkTabProcedure,
        .caption = "Деловая переписка",
        .icon = "pisma.ICO",
        .file = dict::FileId::FBD,
        .tabs = {{"Документы", dict::key_number(dict::keys::FBD::KEY1)}},
        .columns = {{.header = "Дата",
                     .field = &field(fld::FBD::DATE1),
                     .picture = "d6b",
                     .align = ui::Column::Align::Right},
                    {.header = "Краткое наименование документа",
                     .field = &field(fld::FBD::NAME),
                     .picture = "s255",
                     .width = 760}},
        .update = kUpdateFbdProcedure,
        .search =
            ui::ListSearch{.name = &field(fld::FBD::NAME),
                           .width = 60,
                           .prompt = {"Быстрый поиск по фрагменту имени:", "краткого наименования"},
                           .search = "Поиск"},
        .shown_at_open = {ui::ListAction::Insert, ui::ListAction::Change, ui::ListAction::Delete},
        .close_tip = {"Закрыть это", "приложение"},
        .help_title = "Деловая переписка",
        .help_text = "Письма и другие деловые документы: дата, краткое наименование и текст "
                     "документа.\n"
                     "\n"
                     "Документы перечислены в порядке ввода. Поиск находит документы, в "
                     "кратком наименовании которых есть набранный фрагмент, без учета "
                     "регистра букв; текст документа при поиске не просматривается.",
        .width = 900,
    });
    // Runs on each row read, so the case table is in force again before each row is tested by the
    // search.
    list.on_row_read([] { dict::apply_case_table(); });
    list.run();
}

}  // namespace fb::documents
