/*
 * Builds and runs the window that edits the database path kept in the first FNM record.
 * run_fnm_form opens FNM, binds the entry to a local string and answers events. Opening and focus
 * reload the stored path. OK reads the entry and calls save, which adds the first record when none
 * exists, writes the path back and reports failures through the error reporter. fnm_help_text
 * supplies the help window's text.
 */
#include "app/fnm_form.h"

#include "app/fnm_access.h"
#include "ui/help_window.h"
#include "dictionary/error_reporter.h"
#include "dictionary/fixed_text.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::app {

using ui::ansi;
using ui::ControlKind;
using ui::Rect;

namespace {

constexpr int kAddFailed = 4;
constexpr int kWriteFailed = 28;
constexpr int kNoRecord = 33;

// The entry's variable: at most the characters FNM keeps.
ui::Binding bind_path(std::string& path) {
    return ui::Binding{
        [&path] { return ui::Value{path}; },
        [&path](const ui::Value& v) { path = ui::text_of(v).substr(0, dict::kFnmFieldSize); }};
}

// Stores `path` in the first FNM record; 0, or the code of the failure after
// the message has been shown.
int save(FnmAccess& fnm, const std::string& path) {
    dict::FnmFile& file = fnm.file();
    dict::FnmRecord record;
    int code = fnm.read_first(record);
    int message = kWriteFailed;
    // Code 33 means the file has no first record. A fresh record holding the path is added, and a
    // failed add reports message 4.
    if (code == kNoRecord) {
        record = dict::FnmRecord();
        record.set_path_sec(path);
        code = file.add(record);
        message = kAddFailed;
    }
    // This is reached after a successful read or a successful add. The path is set again and
    // written back, so a newly added record also goes through write_back.
    if (code == 0) {
        record.set_path_sec(path);
        code = file.write_back(record);
        message = kWriteFailed;
    }
    // The message depends on the last step tried: 28 when write_back (or the read) failed, 4 when
    // the add failed.
    if (code != 0) {
        dict::ErrorReporter& reporter = dict::ErrorReporter::instance();
        reporter.name_file(file.path());
        reporter.set_error(code);
        reporter.raise(message);
    }
    return code;
}

}  // namespace

std::string fnm_help_text() {
    return ansi(
        "Полный путь к базе данных задает, где лежат файлы данных программы.\n"
        "\n"
        "Пусто: девять файлов !sec.tps ... !fbd.tps в рабочей папке программы.\n"
        "Папка и \\ в конце (например /home/user/books\\): девять файлов в этой папке.\n"
        "Имя файла, который не является папкой, и \\ в конце (например books\\): "
        "один файл books.TPS с девятью таблицами.\n"
        "Без \\ в конце: имена файлов начинаются с последней части пути.\n"
        "\n"
        "Хранятся первые 60 символов. Новый путь действует со следующего "
        "входа в систему.");
}

void run_fnm_form() {
    dict::ProcedureName name(kFnmFormProcedure);
    FnmAccess fnm;
    // A failed open has already raised its message. The return is reached only when that raise
    // comes back.
    if (!fnm.open()) return;

    std::string path;
    ui::Window w(kFnmFormProcedure, ansi("Установки параметров запуска"));
    w.set_icon("FAMILY.ICO");
    w.set_font(ui::Font{"MS Sans Serif", 8, false});
    w.set_size(500, 120);
    w.add(ControlKind::Prompt, "?STRING2", ansi("Полный путь к базе данных"),
          Rect{10, 12, 200, 20});
    const int entry = w.add(ControlKind::Entry, "?P_BAZA", {}, Rect{10, 36, 480, 24});
    w.bind(entry, bind_path(path));
    const int ok = w.add(ControlKind::Button, "?OK", ansi("&OK"), Rect{200, 78, 90, 30});
    w[ok].icon = "WAOK.ICO";
    w[ok].status_text = "Accept operation";
    w.set_tooltip(ok, {"Accept Operation"});
    const int cancel =
        w.add(ControlKind::Button, "?CANCEL", ansi("Закрыть "), Rect{300, 78, 90, 30});
    w[cancel].icon = "WACANCEL.ICO";
    w[cancel].status_text = "Cancel Operation";
    w.set_tooltip(cancel, {"Cancel Operation"});
    const int help = w.add(ControlKind::Button, "?HELP", ansi("&Help"), Rect{400, 78, 90, 30});
    w[help].icon = "WAHELP.ICO";
    w[help].status_text = "See Help Window";
    w.set_tooltip(help, {"See Help Window"});

    // Reloads the stored path, trimmed, into the bound variable and redraws, which discards any
    // unsaved typing.
    auto refresh = [&] {
        path = std::string(dict::trim_right(fnm.first_path()));
        w.display();
    };
    // The loop runs as long as accept returns an event.
    while (auto e = w.accept()) {
        switch (e->kind) {
            case ui::EventKind::Opened:
            case ui::EventKind::Focus:
                refresh();
                break;
            case ui::EventKind::Accepted:
                if (e->control == ok) {
                    // update moves the entry's text into path through the binding. If it fails,
                    // nothing is saved and the window stays open.
                    if (!w.update(entry)) break;
                    // The window closes only after a successful save. On failure the message has
                    // already been shown, and the typed path remains for another try.
                    if (save(fnm, path) == 0) w.close();
                } else if (e->control == cancel) {
                    w.close();
                } else if (e->control == help) {
                    ui::run_help_window(kFnmHelpProcedure, ansi("Путь к базам данных"),
                                    fnm_help_text());
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace fb::app
