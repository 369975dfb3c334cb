// The balance request "bal_men": dates, the build of BAL and the start of the
// sheet (balance_sheet.h).
#include <cstdint>
#include <string>

#include "dictionary/apply_case_table.h"
#include "dictionary/file_use.h"
#include "dictionary/fixed_text.h"
#include "dictionary/globals.h"
#include "reports/balance_rebuild.h"
#include "reports/balance_sheet.h"
#include "ui/form_window.h"
#include "ui/procedure.h"
#include "ui/text.h"
#include "ui/tool_calls.h"

namespace fb::reports {

using dict::FileId;
using ui::ansi;

void run_bal_men() {
    dict::Globals& g = dict::globals();
    g.DATA1 = 0;
    g.DATA2 = 0;
    g.REPORT_ERROR = 0;
    std::string message1(50, ' ');
    std::int32_t nn_b = 0;
    dict::apply_case_table();  // the program's locale settings, again
    // The files of the build for the window's lifetime (BAL is the form's own).
    dict::FileUse jop(FileId::JOP), sby(FileId::SBY);

    ui::FormWindow f(ui::FormSpec{
        .procedure = kBalMenProcedure,
        .caption = "Балансы, отчеты",
        .icon = "BOOKS3.ICO",
        .file = FileId::BAL,
        .tab = "Балансы, отчеты",
        .fields = {{.prompt = {"Оборотно-сальдовая ведомость(баланс) с :"},
                    .variable = "DATA1",
                    .value = ui::bind(g.DATA1),
                    .picture = "D6b",
                    .buttons = {{.use = "?Calendar1",
                                 .caption = "...",
                                 .tip = {"Вставится автоматически"}}}},
                   {.prompt = {"по:"},
                    .variable = "DATA2",
                    .value = ui::bind(g.DATA2),
                    .picture = "d6b",
                    .buttons = {{.use = "?Calendar2", .caption = "..."}}},
                   {.variable = "NN_B",
                    .value = ui::bind(nn_b),
                    .kind = ui::FieldKind::Display,
                    .picture = "n_7b",
                    .buttons = {{.use = "?Build", .caption = "Рассчитать баланс"}}},
                   {.variable = "MESSAGE1",
                    .value = ui::bind(message1),
                    .kind = ui::FieldKind::Display,
                    .picture = "s50"}},
        .help_title = "Балансы, отчеты",
        .help_text = "Оборотно-сальдовая ведомость за период.\n"
                     "\n"
                     "Задайте даты начала и конца периода (их можно выбрать в календаре "
                     "кнопками рядом с ними) и нажмите \"Рассчитать баланс\". По всем "
                     "проведенным операциям до конца периода для каждого затронутого счета "
                     "считаются входящий остаток (операции до начала периода), обороты по "
                     "дебету и кредиту за период и исходящий остаток, в валюте счета и в "
                     "рублях; рядом показывается, сколько операций прочитано. Затем "
                     "открывается ведомость.",
        .prompt_width = 290,
    });
    ui::Window& w = f.window();
    const int data1 = f.control("?DATA1");
    const int data2 = f.control("?DATA2");
    const int calendar1 = f.control("?Calendar1");
    const int calendar2 = f.control("?Calendar2");
    const int build = f.control("?Build");
    const int shown_count = f.control("?NN_B");
    // "&OK" is never shown: the buttons close up over its place.
    w.hide(f.ok());
    f.lay_buttons();

    const auto pick_date = [&](std::atomic<std::int32_t>& day, int entry) {
        w.update();  // what the dates show, as far as it reads
        if (const auto picked = ui::call_calendar(day, ansi("Выбрать дату"))) day = *picked;
        w.display(entry);
    };

    const auto build_balance = [&] {
        // A date on screen that does not read stays marked with the reason.
        if (!w.update()) return;
        message1 = dict::fixed_width({}, message1.size());
        g.REPORT_ERROR = 0;
        const BalanceRange range{g.DATA1, g.DATA2};
        if (range.from == 0 || range.to == 0 || range.to < range.from) {
            message1 = dict::fixed_width(ansi("Ошибка в датах !!!!!"), message1.size());
            w.select(build);
            g.REPORT_ERROR = 1;
        }
        nn_b = 0;
        w.display(shown_count);
        // The rows are rebuilt whatever the dates; the count shows as it grows.
        const auto built = rebuild_balance(range, [&](std::int64_t read) {
            nn_b = static_cast<std::int32_t>(read);
            w.display(shown_count);
            w.publish();
        });
        nn_b = 0;
        w.display(shown_count);
        // The sheet reads BAL only now that the build is stored; it closes
        // itself at once when the dates were wrong.
        if (built) ui::start(kBalTabProcedure);
    };

    f.on_event([&](const ui::Event& e) {
        if (e.kind != ui::EventKind::Accepted || e.control == 0) return false;
        if (e.control == calendar1) return pick_date(g.DATA1, data1), true;
        if (e.control == calendar2) return pick_date(g.DATA2, data2), true;
        if (e.control == build) return build_balance(), true;
        return false;
    });
    f.run();
}

}  // namespace fb::reports
