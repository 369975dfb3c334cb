/*
 * Builds and runs the request window for the account statement, the open currency positions and
 * the family liquidity reports, keeping every parameter in the shared globals that those report
 * windows read. start_up resets the globals, the FormWindow lays out fields bound to them, and the
 * refresh handler looks up both accounts' names and the statement account's type after each
 * handled event. A button press first copies what the entries show into their variables, then runs
 * its picker, calendar or report. The statement and positions checks write REPORT_ERROR and a
 * message before their report is called or started, and the report window closes itself on that
 * flag.
 */
#include "reports/wip_form.h"

#include <string>

#include "dictionary/apply_case_table.h"
#include "dictionary/file_use.h"
#include "dictionary/fixed_text.h"
#include "dictionary/globals.h"
#include "dictionary/real_math.h"
#include "dictionary/thread_records.h"
#include "reports/statement_progress.h"
#include "reports/wip_tab.h"
#include "ui/form_window.h"
#include "ui/global_binding.h"
#include "ui/procedure.h"
#include "ui/progress_display.h"
#include "ui/request.h"
#include "ui/text.h"
#include "ui/tool_calls.h"

namespace fb::reports {
namespace {

using dict::FileId;
using ui::ansi;
using ui::FieldKind;

// The list procedure called by the debit account's picker button; its chosen number arrives in
// K_SBYD.
constexpr const char* kDebitList = "sby_tab";    // hands its pick to K_SBYD
// The same accounts list for the correspondent picker; its choice arrives in K_SBYK.
constexpr const char* kCreditList = "sby_tabk";  // hands its pick to K_SBYK
// Started with ui::start, so the positions window runs on a thread of its own.
constexpr const char* kPositions = "poz_tab";
// Called with call_here, so the liquidity window runs on this window's thread.
constexpr const char* kLiquidity = "Lik_form";
constexpr const char* kHeading =
    "-------------------------------------------------------- Выписка по счету "
    "--------------------------------------------------------";

// Entry values are blank-padded fixed text, so an all-spaces entry counts as empty.
bool blank(std::string_view text) {
    return dict::trim_right(text).empty();
}

// The account's record by number (SBY:key2) into the thread's SBY buffer,
// which is cleared when the plan has no such account.
bool fetch_account(std::string_view number) {
    // The number goes into the key field of the shared thread buffer, so the fetch overwrites
    // whatever SBY record that buffer held.
    dict::SbyRecord& account = dict::thread_records().SBY;
    account.set_NOM(number);
    if (dict::file_manager(FileId::SBY).fetch(dict::key_number(dict::keys::SBY::KEY2))) return true;
    // The buffer is cleared on a miss, so callers never read a name or type left over from an
    // earlier account.
    account.clear();
    return false;
}

// The report parameters as the window finds them when it opens.
void start_up(dict::Globals& g) {
    // Clears the pickers' hand-overs (PICK_GTV, PICK_STR among them), so a pick from an earlier
    // session is not carried into this one.
    g.clear_hand_overs();
    g.N_SHE.clear();
    g.N_KOR.clear();
    g.TYP_D.clear();
    g.DATA1 = 0;
    g.DATA2 = 0;
    // All five rates start at 0, which means the positions check refuses until at least one rate
    // is typed.
    for (auto* rate : {&g.K_USD, &g.K_EUR, &g.K_GBP, &g.K_JPY, &g.K_CHF})
        *rate = 0;
    // Mode 2 makes sby_tab and sby_tabk open with their pick button, so a chosen row is handed
    // back rather than edited.
    g.LIST_MODE_SBY = 2;  // the accounts lists open for picking
    dict::apply_case_table();
}

// A procedure called on this thread; what it leaves as its outcome is not
// this window's.
void call_here(const char* procedure) {
    // Called procedures may leave a response and result for their caller; both are reset so the
    // form's own run loop does not act on them.
    ui::call(procedure);
    ui::set_response(ui::Response::None);
    ui::set_result({});
}

}  // namespace

// Runs on the caller's thread until the window closes; the JOP FileUse keeps that file open for
// the whole session, including the statement called from here.
void run_wip_form() {
    dict::Globals& g = dict::globals();
    start_up(g);
    dict::FileUse jop(FileId::JOP);  // SBY is the form's own
    // The two name displays are 255-character fixed buffers that match their s255 pictures;
    // refresh fills them and copies them into N_SHE and N_KOR.
    std::string name_sh(255, ' '), name_kor(255, ' ');
    std::string message1(50, ' '), message2(50, ' ');
    // Pads or cuts the text to the line's own width, so an empty text blanks the whole message
    // line.
    const auto set_message = [](std::string& line, const char* text) {
        line = dict::fixed_width(ansi(text), line.size());
    };
    const std::vector<std::string> calendar_tip = {"Вставится автоматически"};
    // Each rate field is bound to its atomic global, so whatever is typed is what show_positions
    // reads after w.update().
    const auto rate = [](const char* prompt, const char* name, std::atomic<double>& value,
                         bool beside) {
        return ui::FormField{.prompt = {prompt},
                             .variable = name,
                             .value = ui::bind(value),
                             .picture = "n_10.6b",
                             .beside = beside};
    };

    ui::FormWindow f(ui::FormSpec{
        .procedure = kWipFormProcedure,
        .caption = "Различные отчеты(выписки по счетам)",
        .icon = "DESKTOP2.ICO",
        .file = FileId::SBY,
        .tab = "Отчеты",
        .fields = {{.prompt = {kHeading}, .kind = FieldKind::None},
                   {.prompt = {"Задайте интервал дат от:"},
                    .variable = "DATA1",
                    .value = ui::bind(g.DATA1),
                    .picture = "D6",
                    .buttons = {{"?CalendarDATA1", "Календарь", calendar_tip}}},
                   {.prompt = {"до:"},
                    .variable = "DATA2",
                    .value = ui::bind(g.DATA2),
                    .picture = "d6",
                    .buttons = {{"?CalendarDATA2", "Календарь", {}}},
                    .beside = true},
                   {.prompt = {"(можно по кнопке выбрать из календаря)"},
                    .kind = FieldKind::None,
                    .beside = true},
                   {.prompt = {"Номер счета:"},
                    .variable = "K_SBYD",
                    .value = ui::bind(g.K_SBYD),
                    .picture = "s9",
                    .buttons = {{"?PickK_SBYD", "Выбрать из списка", {}}}},
                   {.variable = "NAME_SH",
                    .value = ui::bind(name_sh),
                    .kind = FieldKind::Display,
                    .picture = "s255",
                    .width = 430,
                    .beside = true},
                   {.prompt = {"Счет корреспондент:"},
                    .variable = "K_SBYK",
                    .value = ui::bind(g.K_SBYK),
                    .picture = "s9",
                    .buttons = {{"?PickK_SBYK", "Выбрать из списка", {}}}},
                   {.prompt = {"(при желании)"}, .kind = FieldKind::None, .beside = true},
                   {.variable = "NAME_KOR",
                    .value = ui::bind(name_kor),
                    .kind = FieldKind::Display,
                    .picture = "s255",
                    .width = 340,
                    .beside = true},
                   {.prompt = {"(при выборе счета-корреспондента остатки по счету будут неверными)",
                               "(правильно будут показаны только обороты)"},
                    .kind = FieldKind::None},
                   {.kind = FieldKind::None, .buttons = {{"?Statement", "Получить выписку", {}}}},
                   {.variable = "MESSAGE1",
                    .value = ui::bind(message1),
                    .kind = FieldKind::Display,
                    .picture = "s50",
                    .beside = true},
                   {.variable = "N_W",
                    .value = ui::bind(g.N_W),
                    .kind = FieldKind::Display,
                    .picture = "n_7b",
                    .beside = true},
                   rate("Задайте нужные курсы валют USD:", "K_USD", g.K_USD, false),
                   rate("EUR:", "K_EUR", g.K_EUR, true),
                   rate("GBP:", "K_GBP", g.K_GBP, true),
                   rate("JPY:", "K_JPY", g.K_JPY, true),
                   rate("CHF:", "K_CHF", g.K_CHF, true),
                   {.kind = FieldKind::None,
                    .buttons = {{"?Positions", "Счета с открытой \"валютной\" позицией", {}}}},
                   {.variable = "MESSAGE2",
                    .value = ui::bind(message2),
                    .kind = FieldKind::Display,
                    .picture = "s50",
                    .beside = true},
                   {.kind = FieldKind::None,
                    .buttons = {{"?Liquidity", "Расчет показателей ликвидности семьи", {}}}}},
        .help_title = "Различные отчеты",
        .help_text =
            "Выписка по счету: задайте интервал дат и номер счета (счет-корреспондент - при "
            "желании) и нажмите \"Получить выписку\".\n"
            "Открытые валютные позиции: задайте курсы валют (хотя бы один) и нажмите кнопку "
            "позиций.\n"
            "Показатели ликвидности семьи считаются по остаткам плана счетов.",
        .prompt_width = 232,
    });
    // The control numbers are looked up once; the event handler compares each accepted control
    // with them.
    ui::Window& w = f.window();
    const int ok = f.ok(), k_sbyd = f.control("?K_SBYD"), k_sbyk = f.control("?K_SBYK"),
              data1 = f.control("?DATA1"), data2 = f.control("?DATA2"),
              pick_debit = f.control("?PickK_SBYD"), pick_credit = f.control("?PickK_SBYK"),
              calendar1 = f.control("?CalendarDATA1"), calendar2 = f.control("?CalendarDATA2"),
              statement = f.control("?Statement"), positions = f.control("?Positions"),
              liquidity = f.control("?Liquidity"), n_w = f.control("?N_W");
    // Hiding OK before lay_buttons lets the remaining buttons close the gap it would leave.
    w.hide(ok);  // never shown: the others close up
    f.lay_buttons();

    // The names of the two accounts, and the type of the statement's account.
    f.on_refresh([&] {
        // Names are looked up only for non-blank numbers. The name is blanked before the fetch, so
        // a number missing from the plan shows no name.
        if (!blank(g.K_SBYD.get())) {
            name_sh.assign(name_sh.size(), ' ');
            if (fetch_account(g.K_SBYD.get())) {
                const dict::SbyRecord& account = dict::thread_records().SBY;
                name_sh = dict::fixed_width(account.NAME(), name_sh.size());
                // TYP_D changes only when the account is found; typing 10 sets it to the type of
                // account 10, and then typing 77, which the plan lacks, leaves that type in place.
                g.TYP_D.set(account.PRI());
            }
        }
        if (!blank(g.K_SBYK.get())) {
            name_kor.assign(name_kor.size(), ' ');
            if (fetch_account(g.K_SBYK.get()))
                name_kor = dict::fixed_width(dict::thread_records().SBY.NAME(), name_kor.size());
        }
        // Copies both names into the globals, from which the statement window's header shows them.
        g.N_KOR.set(name_kor);
        g.N_SHE.set(name_sh);
        // Redisplays both number entries, so a number handed back by a picker becomes visible.
        w.display(k_sbyd);
        w.display(k_sbyk);
    });

    // A cancelled calendar returns no value, so the date and its entry stay unchanged.
    const auto pick_date = [&](std::atomic<std::int32_t>& day, int entry) {
        if (const auto picked = ui::call_calendar(day.load(), ansi("Выбрать дату"))) {
            day = *picked;
            w.display(entry);
        }
    };

    const auto get_statement = [&] {
        set_message(message1, "");
        g.REPORT_ERROR = 0;
        const auto fail = [&](const char* text) {
            set_message(message1, text);
            w.select(statement);
            g.REPORT_ERROR = 1;
        };
        // No return follows a failed date check, so the account checks below may overwrite its
        // message; with no dates and no account the line reads "Не задан счет !!!!!".
        if (g.DATA1 == 0 || g.DATA2 == 0 || g.DATA2 < g.DATA1) fail("Ошибка в датах !!!!!");
        if (blank(g.K_SBYD.get()))
            fail("Не задан счет !!!!!");
        else if (!fetch_account(g.K_SBYD.get()))
            fail("Счета нет в плане счетов !!!!!");
        // The statement redraws N_W here while it reads.
        ui::ProgressDisplay progress(w, n_w);
        const StatementProgressScope scope([&progress](bool final) {
            if (final)
                progress.finish();
            else
                progress.moved();
        });
        // Called even after a failed check: wip_tab sees REPORT_ERROR set to 1 and closes before
        // it shows.
        call_here(kWipTabProcedure);
    };

    const auto show_positions = [&] {
        // The verdict stands before the positions window starts: it reads the flag at once.
        g.REPORT_ERROR = 0;
        set_message(message2, "");
        bool none = true;
        // One nonzero rate is enough; every rate compared equal to 0 through reals_equal leaves
        // none set to true.
        for (const double r :
             {g.K_USD.load(), g.K_EUR.load(), g.K_GBP.load(), g.K_JPY.load(), g.K_CHF.load()})
            none = none && dict::reals_equal(r, 0);
        if (none) {
            set_message(message2, "Не заданы курсы валют !!!!!");
            w.select(positions);
            g.REPORT_ERROR = 1;
        }
        // Started whether or not the check passed, so the positions window decides from
        // REPORT_ERROR, which was set above.
        ui::start(kPositions);
    };

    f.on_event([&](const ui::Event& e) {
        // Only accepted controls are handled; everything else goes to the form's default handling.
        if (e.kind != ui::EventKind::Accepted || e.control == 0) return false;
        const int c = e.control;
        if (c != pick_debit && c != pick_credit && c != calendar1 && c != calendar2 &&
            c != statement && c != positions && c != liquidity)
            return false;
        w.update();  // what the entries show goes into their variables first
        // Each branch compares against a different control, so at most one action runs per event.
        if (c == pick_debit) call_here(kDebitList);
        if (c == pick_credit) call_here(kCreditList);
        if (c == calendar1) pick_date(g.DATA1, data1);
        if (c == calendar2) pick_date(g.DATA2, data2);
        if (c == statement) get_statement();
        if (c == positions) show_positions();
        if (c == liquidity) call_here(kLiquidity);
        // One refresh after any action puts picked numbers, their names and dates on screen.
        f.form().refresh();
        return true;
    });
    f.run();
}

// Both procedures must be registered before wip_form's button can call wip_tab by name.
void register_statement_windows() {
    ui::register_procedure(kWipFormProcedure, [](const std::string&) { run_wip_form(); });
    ui::register_procedure(kWipTabProcedure, [](const std::string&) { run_wip_tab(); });
}

}  // namespace fb::reports
