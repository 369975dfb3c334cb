#include "app/sec_tab.h"

#include "app/access_rule.h"
#include "app/help_window.h"
#include "app/signed_in_user.h"
#include "app/update_sec.h"
#include "dictionary/error_reporter.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "ui/browse.h"
#include "ui/file_row_source.h"
#include "ui/record_binding.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::app {

using dict::FileId;
using ui::ansi;
using ui::ControlKind;
using ui::Rect;

namespace {

constexpr std::uint8_t kByCode = 0;  // SEC:KEY_1

const dict::FieldDef& field(const char* label) {
    return *dict::find_field(label);
}

std::string help_text() {
    return ansi(
        "Коды и пароли пользователей, которые могут входить в систему.\n"
        "\n"
        "Пользователь с кодом 1 видит всех пользователей, добавляет новых, "
        "изменяет и удаляет их записи.\n"
        "Остальные видят только свою запись и могут изменить свои имя, должность "
        "и пароль или удалить свою запись.\n"
        "\n"
        "Два пользователя не могут иметь один и тот же код или один и тот же пароль.");
}

}  // namespace

void run_sec_tab() {
    dict::ProcedureName name(kSecTabProcedure);
    dict::RelationManager& relation = dict::relation_manager(FileId::SEC);
    relation.open();
    const std::uint8_t user = signed_in_code();

    ui::Window w(kSecTabProcedure, ansi("Коды и пароли для доступа  к системе"));
    w.set_icon("kluch2.ico");
    w.set_size(560, 340);
    const int sheet = w.add(ControlKind::Sheet, "?CurrentTab", {}, Rect{6, 6, 548, 270});
    w.add(ControlKind::Tab, "?Tab:1", ansi("Коды и пароли"), {}, sheet);
    const int list = w.add(ControlKind::List, "?Browse:1", {}, Rect{12, 34, 536, 236}, sheet);
    const int select = w.add(ControlKind::Button, "?Select", ansi("&Select"), Rect{6, 284, 70, 26});
    const int view = w.add(ControlKind::Button, "?View", ansi("&View"), Rect{80, 284, 70, 26});
    const int insert =
        w.add(ControlKind::Button, "?Insert", ansi("&Добавить"), Rect{6, 284, 100, 26});
    const int change =
        w.add(ControlKind::Button, "?Change", ansi("&Изменить"), Rect{110, 284, 100, 26});
    const int remove =
        w.add(ControlKind::Button, "?Delete", ansi("&Удалить"), Rect{214, 284, 100, 26});
    const int close =
        w.add(ControlKind::Button, "?Close", ansi("&Закрыть"), Rect{340, 284, 100, 26});
    const int help = w.add(ControlKind::Button, "?Help", ansi("&Help"), Rect{444, 284, 100, 26});
    w.hide(select);
    w.hide(view);
    w.hide(insert);

    dict::SecRecord& record = dict::thread_records().SEC;
    ui::FileRowSource source(dict::file_manager(FileId::SEC), {kByCode});
    ui::Browse browse(w, list, source);
    browse.set_sheet(sheet);
    browse.add_column(ui::Column{ansi("Код"), "n3", 30, ui::Column::Align::Right},
                      ui::bind_record_field(record.bytes(), field("SEC:KOD")));
    browse.add_column(ui::Column{ansi("Имя"), "s50", 0, ui::Column::Align::Left},
                      ui::bind_record_field(record.bytes(), field("SEC:NAME")));
    browse.add_column(ui::Column{ansi("Должность"), "s50", 0, ui::Column::Align::Left},
                      ui::bind_record_field(record.bytes(), field("SEC:DOLJ")));
    browse.set_prepare([&record, user] { return sees_user(user, record.KOD()); });
    browse.set_actions(ui::Browse::Actions{.insert = insert, .change = change, .remove = remove});
    browse.set_update_procedure(kUpdateSecProcedure);
    w.select(list);

    while (auto e = w.accept()) {
        // Every refresh decides the insert button again before the list shows it.
        if (e->kind == ui::EventKind::Opened || e->kind == ui::EventKind::Focus)
            w.hide(insert, !adds_users(user));
        if (e->kind == ui::EventKind::Accepted && e->control == insert && !adds_users(user))
            continue;
        if (browse.take(*e)) continue;
        if (e->kind != ui::EventKind::Accepted) continue;
        if (e->control == close) {
            w.close();
        } else if (e->control == help) {
            run_help_window("sec_help", ansi("Управление доступом"), help_text());
        }
    }
    relation.close();
}

}  // namespace fb::app
