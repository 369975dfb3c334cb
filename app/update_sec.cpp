#include "app/update_sec.h"

#include "app/access_rule.h"
#include "app/help_window.h"
#include "app/signed_in_user.h"
#include "dictionary/error_reporter.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "ui/file_record_store.h"
#include "ui/record_binding.h"
#include "ui/request.h"
#include "ui/text.h"
#include "ui/update_form.h"
#include "ui/window.h"

namespace fb::app {

using dict::FileId;
using ui::ansi;
using ui::ControlKind;
using ui::Rect;

namespace {

struct FieldSpec {
    const char* prompt_use;
    const char* prompt;
    const char* entry_use;
    const char* label;
    const char* picture;
    int width;
};

constexpr FieldSpec kFields[] = {
    {"?SEC:KOD:Prompt", "Код:", "?SEC:KOD", "SEC:KOD", "n3b", 50},
    {"?SEC:NAME:Prompt", "Имя:", "?SEC:NAME", "SEC:NAME", "s50", 330},
    {"?SEC:DOLJ:Prompt", "Должность:", "?SEC:DOLJ", "SEC:DOLJ", "s50", 330},
    {"?SEC:PAROL:Prompt", "Пароль:", "?SEC:PAROL", "SEC:PAROL", "s10", 120},
};

}  // namespace

void run_update_sec() {
    dict::ProcedureName name(kUpdateSecProcedure);
    dict::RelationManager& relation = dict::relation_manager(FileId::SEC);
    relation.open();
    const std::uint8_t user = signed_in_code();
    dict::SecRecord& record = dict::thread_records().SEC;

    ui::Window w(kUpdateSecProcedure, ansi("Управление доступом(пароли)"));
    w.set_icon("kluch2.ico");
    w.set_size(470, 230);
    const int sheet = w.add(ControlKind::Sheet, "?CurrentTab", {}, Rect{6, 6, 458, 170});
    w.add(ControlKind::Tab, "?Tab:1", ansi("Коды и пароли"), {}, sheet);
    int entries[4] = {};
    for (int i = 0; i < 4; ++i) {
        const FieldSpec& f = kFields[i];
        const int y = 40 + i * 32;
        w.add(ControlKind::Prompt, f.prompt_use, ansi(f.prompt), Rect{16, y, 90, 22}, sheet);
        entries[i] = w.add(ControlKind::Entry, f.entry_use, {}, Rect{110, y, f.width, 22}, sheet);
        w.bind(entries[i], ui::bind_record_field(record.bytes(), *dict::find_field(f.label)),
               f.picture);
    }
    const int code = entries[0], password = entries[3];
    w[password].password = true;
    const int ok = w.add(ControlKind::Button, "?OK", ansi("&OK"), Rect{150, 190, 100, 28});
    w.set_tooltip(ok, {ansi("Записать запись"), ansi("в базу")});
    const int cancel =
        w.add(ControlKind::Button, "?Cancel", ansi("&Закрыть"), Rect{256, 190, 100, 28});
    const int help = w.add(ControlKind::Button, "?Help", ansi("&Help"), Rect{362, 190, 100, 28});

    ui::FileRecordStore store(dict::file_manager(FileId::SEC), relation);
    ui::UpdateForm form(w, store);
    form.set_ok(ok);
    form.set_cancel(cancel);
    for (int i = 0; i < 4; ++i)
        form.add_field(entries[i], kFields[i].label, changes_codes(user) && entries[i] != password);
    // Only user 1 adds; the others reach only their own record.
    if (!adds_users(user)) form.refuse(ui::Request::Insert);
    if (form.request() != ui::Request::Insert && !sees_user(user, record.KOD())) {
        form.refuse(ui::Request::Change);
        form.refuse(ui::Request::Delete);
        if (form.request() == ui::Request::View) {
            ui::set_response(ui::Response::Cancelled);
            relation.close();
            return;
        }
    }
    if (form.start()) {
        if (!changes_codes(user)) w.set_read_only(code);
        while (auto e = w.accept()) {
            if (form.take(*e)) continue;
            if (e->kind == ui::EventKind::Accepted && e->control == help)
                run_help_window("sec_help", ansi("Управление доступом"),
                                ansi("Код, имя, должность и пароль пользователя. Код и пароль "
                                     "у каждого пользователя свои: запись с чужим кодом или "
                                     "паролем не сохраняется."));
        }
    }
    relation.close();
}

}  // namespace fb::app
