/*
 * Builds the access-codes form for the calling thread's signed-in user and narrows what that user
 * may do before running it. Adds are refused unless the user adds users, changes and deletes are
 * refused on a record the user may not see, and the code field is read-only unless the user
 * changes codes.
 */
#include "app/update_sec.h"

#include "app/access_rule.h"
#include "app/signed_in_user.h"
#include "dictionary/thread_records.h"
#include "ui/form_window.h"
#include "ui/request.h"

namespace fb::app {

using dict::field;
namespace fld = dict::fld;

void run_update_sec() {
    const std::uint8_t user = signed_in_code();
    // Only user 1 gives codes; the others keep theirs out of the history key too.
    const bool codes = changes_codes(user);
    ui::FormWindow f(ui::FormSpec{
        .procedure = kUpdateSecProcedure,
        .caption = "Управление доступом(пароли)",
        .icon = "kluch2.ico",
        .file = dict::FileId::SEC,
        .tab = "Коды и пароли",
        .fields = {{.prompt = {"Код:"}, .field = &field(fld::SEC::KOD), .history = codes},
                   {.prompt = {"Имя:"}, .field = &field(fld::SEC::NAME), .history = codes},
                   {.prompt = {"Должность:"}, .field = &field(fld::SEC::DOLJ), .history = codes},
                   {.prompt = {"Пароль:"}, .field = &field(fld::SEC::PAROL), .history = false}},
        .ok_tip = {"Записать запись", "в базу"},
        .help_title = "Управление доступом",
        .help_text = "Код, имя, должность и пароль пользователя. Код и пароль у каждого "
                     "пользователя свои: запись с чужим кодом или паролем не сохраняется.",
        .prompt_width = 100,
    });
    ui::Window& w = f.window();
    w[f.control("?SEC:PAROL")].password = true;
    // Only user 1 adds; the others reach only their own record.
    if (!adds_users(user)) f.form().refuse(ui::Request::Insert);
    // The record checked is the one already in the thread's SEC buffer; an insert is exempt
    // because it starts a new record. A view of a record the user may not see ends at once as
    // cancelled instead of being shown.
    if (f.request() != ui::Request::Insert && !sees_user(user, dict::thread_records().SEC.KOD())) {
        f.form().refuse(ui::Request::Change);
        f.form().refuse(ui::Request::Delete);
        if (f.request() == ui::Request::View) {
            ui::set_response(ui::Response::Cancelled);
            return;
        }
    }
    if (!codes) w.set_read_only(f.control("?SEC:KOD"));
    f.run();
}

}  // namespace fb::app
