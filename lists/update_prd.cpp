/*
 * Shows the counterparty form over PRD and blocks in run until it is closed: a code field, then
 * three text fields of up to 255 characters, each three lines high.
 */
#include "lists/update_prd.h"

#include "ui/form_window.h"

namespace fb::lists {

using dict::field;
namespace fld = dict::fld;

void run_update_prd() {
    ui::FormWindow f(ui::FormSpec{
        .procedure = kUpdatePrdProcedure,
        .caption = "Контрагент(продавец,покупатель товаров и услуг)",
        .file = dict::FileId::PRD,
        .tab = "Поставшик",
        .fields = {{.prompt = {"Вн.№:"}, .field = &field(fld::PRD::KOD), .picture = "n_7b"},
                   {.prompt = {"Имя:"},
                    .field = &field(fld::PRD::NAME1),
                    .kind = ui::FieldKind::Text,
                    .picture = "s255",
                    .lines = 3},
                   {.prompt = {"Доп.информация:"},
                    .field = &field(fld::PRD::NAME3),
                    .kind = ui::FieldKind::Text,
                    .picture = "s255",
                    .lines = 3},
                   {.prompt = {"Адрес:"},
                    .field = &field(fld::PRD::NAME2),
                    .kind = ui::FieldKind::Text,
                    .picture = "s255",
                    .lines = 3}},
        .ok_tip = {"Сохранить запись в базе"},
        .help_title = "Контрагент",
        .help_text = "Имя продавца или покупателя, его адрес и дополнительная информация о "
                     "нем.\n"
                     "Номер новому контрагенту дается сам; Ctrl+H в поле восстанавливает то, "
                     "что эта форма записала в нем последним.",
        .prompt_width = 130,
    });
    f.run();
}

}  // namespace fb::lists
