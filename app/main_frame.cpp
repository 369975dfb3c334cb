/*
 * Builds the frame's window and menus in the constructor. open() then readies FNM and the locale
 * before the window is shown, and run() sends timer ticks to the status bar and menu choices to
 * the printer dialog, the path form, exit or the sign-in. The control ids kept in printer_, path_,
 * exit_ and start_ are how run() tells the menu items apart. FNM stays open in fnm_ until the
 * event loop ends.
 */
#include "app/main_frame.h"

#include "app/locale_apply.h"
#include "dictionary/error_reporter.h"
#include "platform/clock.h"
#include "ui/ask.h"
#include "ui/day_names.h"
#include "ui/procedure.h"
#include "ui/text.h"

namespace fb::app {

using ui::ansi;
using ui::ControlKind;
using ui::day_and_date;
using ui::time_of_day;

// Examples: 0 or 101 becomes 100, while 50 stays 50.
int frame_timer_interval(int defined) {
    return defined >= 1 && defined <= 100 ? defined : 100;
}

MainFrame::MainFrame(FrameDefinition definition)
    : definition_(definition), window_(kMainFrameProcedure, ansi("Семейная бухгалтерия")) {
    ui::Window& w = window_;
    w.set_frame(true);
    w.set_icon("FAMILY.ICO");
    w.set_size(720, 460);
    w.set_background("frame_back.jpg");
    // Each item passes this menu's id as its parent, which nests it under the menu.
    const int settings = w.add(ControlKind::Menu, {}, ansi("Установки(выход)"));
    w[settings].icon = "ptich.ico";
    printer_ = w.add(ControlKind::MenuItem, "?PRINTER", ansi("&Установка принтера"), {}, settings);
    w[printer_].icon = "pinter.ico";
    w[printer_].status_text = "Setup printer";
    path_ = w.add(ControlKind::MenuItem, "?PATH", ansi("&Путь к базам данных"), {}, settings);
    w[path_].icon = "DOOR2.ICO";
    exit_ = w.add(ControlKind::MenuItem, "?EXIT", ansi("&Выход"), {}, settings);
    w[exit_].icon = "DYMINUS.ICO";
    w[exit_].status_text = "Exit this application";
    const int program =
        w.add(ControlKind::Menu, {},
              ansi("Небольшая программа для ведения семейной бухгалтерии( и не только)"));
    w[program].icon = "ptich1.ico";
    start_ = w.add(ControlKind::MenuItem, "?START", ansi("Запуск системы"), {}, program);
    w[start_].icon = "kluch.ico";
    w.set_status_zones({-1, 90});
}

MainFrame::~MainFrame() = default;

bool MainFrame::open() {
    // The name is registered before FNM is opened, so a failure names the frame.
    dict::ProcedureName name(kMainFrameProcedure);
    if (!fnm_.open()) return false;
    dict::FnmRecord record;
    fnm_.read_first(record);

    apply_locale({.collation = false, .aliases = false});
    apply_locale({.collation = true, .aliases = false});
    // The sign-in is offered once its window exists.
    window_.disable(start_, !ui::has_procedure(kSignInProcedure));
    window_.open();
    apply_locale({.collation = false, .aliases = true});

    window_.set_timer(frame_timer_interval(definition_.timer));
    // The short day name is written first and then the full name; each tick calls
    // write_status(false), so the full name lasts only until the first tick.
    write_status(false);
    apply_locale({.collation = false, .aliases = true});
    write_status(true);
    return true;
}

void MainFrame::write_status(bool full_name) {
    const platform::LocalDateTime now = platform::local_now();
    // Zone 1 takes the day and date and zone 2 the time, both from one reading of the clock.
    window_.set_status(1, day_and_date(now, full_name));
    window_.set_status(2, time_of_day(now));
}

void MainFrame::start_sign_in() {
    fnm_.open();
    // The path is read from FNM again just before the sign-in starts, so a path saved through the
    // form since the frame opened is the one used.
    take_database_path(fnm_);
    ui::start(kSignInProcedure);
}

void MainFrame::run() {
    while (auto e = window_.accept()) {
        switch (e->kind) {
            case ui::EventKind::Timer:
                write_status(false);
                break;
            case ui::EventKind::Accepted:
                if (e->control == printer_) {
                    ui::ask_printer_setup();
                } else if (e->control == path_) {
                    // The form runs through ui::call on the frame's thread, and the loop resumes
                    // when it returns.
                    ui::call("Fnm_form");
                } else if (e->control == exit_) {
                    // After the close, accept() yields nothing, the loop ends and FNM is closed.
                    window_.close();
                } else if (e->control == start_) {
                    start_sign_in();
                }
                break;
            default:
                break;
        }
    }
    fnm_.close();
}

void run_main_frame(const FrameDefinition& definition) {
    MainFrame frame(definition);
    // The event loop runs only when open() succeeded.
    if (frame.open()) frame.run();
}

}  // namespace fb::app
