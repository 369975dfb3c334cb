/*
 * Shows the goods group form over GTV, with a code field and a name field of up to 255 characters
 * widened to 420, and blocks in run until the form is closed. The caller decides beforehand which
 * record and request the form works on.
 */
#include "lists/update_gtv.h"

#include "ui/form_window.h"

namespace fb::lists {

using dict::field;
namespace fld = dict::fld;

void run_update_gtv() {
    ui::FormWindow f(ui::FormSpec{
        .procedure = kUpdateGtvProcedure,
        .caption = "Ввод-корректировка групп товаров(услуг)",
        .icon = "parovoz2.ico",
        .file = dict::FileId::GTV,
        .tab = "Группа",
        .fields = {{.prompt = {"Вн.№ :"}, .field = &field(fld::GTV::KOD), .picture = "n_6b"},
                   {.prompt = {"Наименование:"},
                    .field = &field(fld::GTV::NAME1),
                    .picture = "s255",
                    .width = 420}},
        .ok_tip = {"Записать запись в базу"},
        .help_title = "Группа товаров(услуг)",
        .help_text = "Внутренний номер группы присваивается автоматически при добавлении; "
                     "наименование - до 255 знаков.",
        .prompt_width = 110,
    });
    f.run();
}

}  // namespace fb::lists
