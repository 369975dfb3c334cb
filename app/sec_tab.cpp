/*
 * Builds and runs the access-codes list over SEC: one tab ordered by KEY_1, three columns (code,
 * name and position), and Updatesec as the procedure for changes. The signed-in code is read once,
 * when the list opens. Each row must pass sees_user for that code before it is listed, and each
 * refresh hides or shows the insert button according to adds_users.
 */
#include "app/sec_tab.h"

#include "app/access_rule.h"
#include "app/signed_in_user.h"
#include "app/update_sec.h"
#include "dictionary/thread_records.h"
#include "ui/list_window.h"

namespace fb::app {

using dict::field;
using dict::FileId;
namespace fld = dict::fld;

void run_sec_tab() {
    // Captured by value in both callbacks, so the rules use the user who was signed in when the
    // list opened.
    const std::uint8_t user = signed_in_code();
    ui::ListWindow list(ui::ListSpec{
        .procedure = kSecTabProcedure,
        .caption = "Коды и пароли для доступа  к системе",
        .icon = "kluch2.ico",
        .file = FileId::SEC,
        .tabs = {{"Коды и пароли", dict::key_number(dict::keys::SEC::KEY_1)}},
        .columns = {{.header = "Код",
                     .field = &field(fld::SEC::KOD),
                     .picture = "n3",
                     .align = ui::Column::Align::Right,
                     .width = 40},
                    {.header = "Имя", .field = &field(fld::SEC::NAME)},
                    {.header = "Должность", .field = &field(fld::SEC::DOLJ)}},
        .update = kUpdateSecProcedure,
        .select_caption = "&Select",
        .shown_at_open = {ui::ListAction::Change, ui::ListAction::Delete},
        .help_title = "Управление доступом",
        .help_text = "Коды и пароли пользователей, которые могут входить в систему.\n"
                     "\n"
                     "Пользователь с кодом 1 видит всех пользователей, добавляет новых, "
                     "изменяет и удаляет их записи.\n"
                     "Остальные видят только свою запись и могут изменить свои имя, должность "
                     "и пароль или удалить свою запись.\n"
                     "\n"
                     "Два пользователя не могут иметь один и тот же код или один и тот же "
                     "пароль.",
        .width = 560,
        .rows = 10,
    });
    // A reference rather than a copy, so the prepare callback reads whichever row is in this
    // thread's SEC buffer at the moment it is called.
    const dict::SecRecord& record = dict::thread_records().SEC;
    // Returning false keeps the row out of the list. With signed-in code 0, sees_user is false for
    // every case tested, so no row is listed.
    list.on_prepare([&record, user] { return sees_user(user, record.KOD()); });
    // Every refresh decides the insert button again before the list shows it.
    list.on_refresh(
        [&] { list.window().hide(list.button(ui::ListAction::Insert), !adds_users(user)); });
    list.run();
}

}  // namespace fb::app
