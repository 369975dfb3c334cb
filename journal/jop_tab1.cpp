/*
 * Builds and runs the operations journal, a list window over the JOP file. The window is described
 * by a single ListSpec with five keyed tabs, ten columns, the search and filter boxes, and a panel
 * of names under the list. Callbacks then hook into the list's cycle. The prepare callback filters
 * each row, the highlight callback fills the panel and toggles the delete button, and the refresh
 * callback clears the message and the name cache. The event callback handles the clock, the delete
 * checks and closing. All callbacks read the thread's JOP record buffer `op`, which the list fills
 * with the current row before calling them.
 */
#include "journal/jop_tab1.h"

#include "dictionary/file_use.h"
#include "dictionary/fixed_text.h"
#include "dictionary/fragment_search.h"
#include "dictionary/thread_records.h"
#include "journal/operation_names.h"
#include "platform/clock.h"
#include "ui/day_names.h"
#include "ui/list_window.h"
#include "ui/procedure.h"
#include "ui/text.h"

namespace fb::journal {
namespace {

using dict::field;
using dict::FileId;
using ui::ansi;
using ui::Column;
using ui::ListAction;
namespace fld = dict::fld;
namespace keys = dict::keys;

// Column widths are given in dialog units, a quarter of the average
// character's width: two and a half of the window's layout units, so that
// the headers read in the window's font.
constexpr int dialog_units(int units) {
    // Integer arithmetic truncates: 26 gives 65, 1020 gives 2550, and 17 gives 85 / 2 = 42.
    return units * 5 / 2;
}

// 100 hundredths is one tick per second, so the clock in the status bar stays current to the
// second.
constexpr int kTimer = 100;                 // hundredths of a second
// Passed as the spec's update form, so insert, change, view and delete open this procedure.
constexpr const char* kForm = "Updatejop";  // the operation form

// Tooltips take one string per line, and each line is converted with ansi before it is stored.
std::vector<std::string> ansi_lines(std::initializer_list<const char*> lines) {
    std::vector<std::string> out;
    for (const char* l : lines)
        out.push_back(ansi(l));
    return out;
}

}  // namespace

// Every callback below captures these locals by reference, so list.run() has to run inside this
// function while they still exist.
void run_jop_tab1() {
    // The files behind the codes, for the window's lifetime (JOP is the list's own).
    dict::FileUse gtv(FileId::GTV), prd(FileId::PRD), sby(FileId::SBY), str(FileId::STR),
        tvr(FileId::TVR);
    // The check boxes n1 to n4 hold 1 when ticked. The variant n holds 1 to 4, and anything else
    // means no fragment search.
    std::uint8_t n1 = 0, n2 = 0, n3 = 0, n4 = 0, n = 0;
    std::string n_deb, n_kre, n_str, n_prd, n_gtv, n_tvr;
    // Starts as 50 blanks, and its size fixes the width that set_message keeps, matching the "s50"
    // picture of ?MESSAGE1.
    std::string message1(50, ' ');
    // Caches the names behind codes, and forget() empties the cache so that the next lookup reads
    // the files again.
    OperationNames names;
    const dict::JopRecord& op = dict::thread_records().JOP;
    // One base text serves the counterparty prompts, used both with and without a trailing colon.
    const std::string counterparty = "Контрагент(продавец,покупатель)";

    // In tab_prompts, element i is the label on tab i+1, and tabs past the end of the list use
    // .prompt. So "Исполнитель" loses its colon only on the second tab. close_captions gives one
    // caption per tab in the same way.
    ui::ListWindow list(ui::ListSpec{
        .procedure = kJopTab1Procedure,
        .caption = "Журнал операций",
        .icon = "MONEY.ICO",
        .file = FileId::JOP,
        .tabs = {{"В порядке выполнения", dict::key_number(keys::JOP::KEY1)},
                 {"По дате", dict::key_number(keys::JOP::KEY2)},
                 {"По сумме", dict::key_number(keys::JOP::KEY3)},
                 {"По группе товаров(услуг)", dict::key_number(keys::JOP::KEY4)},
                 {"По сотруднику", dict::key_number(keys::JOP::KEY5)}},
        .columns = {{.header = "Пров.",
                     // The column shows the row's icon alone.
                     .value = ui::Binding{[] { return ui::Value{std::string()}; },
                                          [](const ui::Value&) {}},
                     .align = Column::Align::Centre,
                     .width = dialog_units(26)},
                    {.header = "Дата",
                     .field = &field(fld::JOP::DATE1),
                     .picture = "D6",
                     .width = dialog_units(37)},
                    {.header = "КоП",
                     .field = &field(fld::JOP::K_OP),
                     .picture = "n1",
                     .align = Column::Align::Centre,
                     .width = dialog_units(24)},
                    {.header = "Сч-Дебет",
                     .field = &field(fld::JOP::DEB),
                     .picture = "s9",
                     .align = Column::Align::Right,
                     .width = dialog_units(34)},
                    {.header = "Сч-кредит",
                     .field = &field(fld::JOP::KRE),
                     .picture = "s9",
                     .align = Column::Align::Right,
                     .width = dialog_units(34)},
                    {.header = "Вал",
                     .field = &field(fld::JOP::VAL),
                     .picture = "s3",
                     .align = Column::Align::Centre,
                     .width = dialog_units(17)},
                    {.header = "Сумма(вал)",
                     .field = &field(fld::JOP::SUMMA_V),
                     .picture = "n_15.2",
                     .align = Column::Align::Right,
                     .width = dialog_units(54)},
                    {.header = "Сумма(руб)",
                     .field = &field(fld::JOP::SUMMA),
                     .picture = "n-_15.2",
                     .align = Column::Align::Right,
                     .width = dialog_units(55)},
                    {.header = "Курс",
                     .field = &field(fld::JOP::KURS),
                     .picture = "n_10.6",
                     .align = Column::Align::Right,
                     .width = dialog_units(35)},
                    {.header = "Наименование операции",
                     .field = &field(fld::JOP::NAME),
                     .picture = "s255",
                     .width = dialog_units(1020)}},
        .update = kForm,
        .search =
            ui::ListSearch{.width = 50,
                           .prompt = {"Поиск по фрагменту имени->"},
                           .search = "Поиск",
                           .checks = {{"?N1", "Только приход", ui::bind(n1)},
                                      {"?N2", "Только расход", ui::bind(n2)},
                                      {"?N3", "Только Валюта", ui::bind(n3)},
                                      {"?N4", "Проведены", ui::bind(n4)}},
                           .option =
                               ui::ListOption{.use = "?n",
                                              .caption = "Варианты поиска",
                                              .choices = {{"По исполнителю", "1"},
                                                          {"По контрагенту(продавцу,покупателю)",
                                                           "2"},
                                                          {"По группе товаров(услуг)", "3"},
                                                          {"По товару(услуге)", "4"}},
                                              .value = ui::bind(n)}},
        .details_heading = "Дополнительная информация",
        .details =
            {{.use = "?Sorts", .prompt = "<Сортировки"},
             // The first tab's label starts with a Latin C.
             {.use = "?N_DEB",
              .prompt = "Счет-Дебет",
              .tab_prompts = {"Cчет-Дебет"},
              .value = ui::bind(n_deb),
              .lines = 2},
             {.use = "?N_KRE",
              .prompt = "Счет-Кредит",
              .tab_prompts = {"Счет-кредит"},
              .value = ui::bind(n_kre),
              .lines = 2},
             {.use = "?N_STR",
              .prompt = "Исполнитель:",
              .tab_prompts = {"Исполнитель:", "Исполнитель"},
              .value = ui::bind(n_str),
              .lines = 2},
             {.use = "?N_GTV",
              .prompt = "Группа товаров(услуг):",
              .value = ui::bind(n_gtv),
              .lines = 2},
             {.use = "?N_TVR", .prompt = "Товар(услуга):", .value = ui::bind(n_tvr), .lines = 2},
             {.use = "?N_PRD",
              .prompt = counterparty + ":",
              .tab_prompts = {counterparty, counterparty + ":", counterparty + ":",
                              counterparty + ":", "Контрагент(продавец,пркупатель):"},
              .value = ui::bind(n_prd),
              .lines = 2},
             {.use = "?JOP:NAME",
              .prompt = "Наименование операции:",
              .field = &field(fld::JOP::NAME),
              .lines = 2}},
        .details_columns = 2,
        .messages = {{"?MESSAGE1", ui::bind(message1), "s50"}},
        .buttons = {{"?DeleteRequest", "Запрос на удаление", {}}},
        .select_caption = "&Select",
        .view_caption = "&View",
        .shown_at_open = {ListAction::Insert, ListAction::Change},
        .close_captions = {"&Закрыть", "Закрыть", "Закрыть", "Закрыть", "Закрыть:"},
        .help_title = "Журнал операций",
        .help_text = "Операции в одном из пяти порядков; проведенные отмечены галочкой.\n"
                     "Флажки оставляют в списке только приход, только расход, только валютные "
                     "или только проведенные операции; поиск по фрагменту ищет в имени "
                     "исполнителя, контрагента, группы товаров или товара.\n"
                     "Проведенную операцию удалить нельзя.",
        .width = 980,
    });

    ui::Window& w = list.window();
    const bool view_only = list.request() == ui::Request::View;
    const bool selecting = list.request() == ui::Request::Select;
    // Control indices of the list's standard buttons, compared against e.control in the event
    // handler.
    const int insert = list.button(ListAction::Insert);
    const int change = list.button(ListAction::Change);
    const int remove = list.button(ListAction::Delete);
    const int select = list.button(ListAction::Select);
    const int delete_request = w.find("?DeleteRequest");
    w.set_tooltip(insert, ansi_lines({"Внести новую", "запись"}));
    w.set_tooltip(change, ansi_lines({"Изменить", "запись"}));
    w.set_tooltip(remove, ansi_lines({"Удалить", "запись"}));
    w.hide(list.help_button());
    // set_status counts zones from 1, so zones 3 and 4 are the 220-wide and 80-wide ones that
    // write_clock fills.
    w.set_status_zones({-1, 60, 220, 80});
    // A timer already set between 1 and 100 hundredths is kept. Otherwise, including when none is
    // set, it is set to one second.
    if (w.timer() < 1 || w.timer() > 100) w.set_timer(kTimer);
    const auto write_clock = [&w] {
        // A single reading feeds both zones, so the date and the time never come from two sides of
        // midnight.
        const platform::LocalDateTime now = platform::local_now();
        w.set_status(3, ui::day_and_date(now, false));
        w.set_status(4, ui::time_of_day(now));
    };
    const auto set_message = [&message1](const char* text) {
        // Pads or cuts the converted text to message1's width, so that an empty text blanks the
        // whole box.
        message1 = dict::fixed_width(ansi(text), message1.size());
    };

    // R_LONG1 equal to 1 marks a posted operation. Any other value shows the minus icon.
    list.browse().set_icon([&op] { return op.R_LONG1() == 1 ? "~CHECK1.ICO" : "~IMINUS.ICO"; });

    // Every row read: the filters, then the search in the chosen variant's name.
    list.on_prepare([&] {
        // Returning false drops the row. K_OP 1 is income and 2 is expense, so ticking both boxes
        // drops every row.
        if (n1 == 1 && op.K_OP() != 1) return false;
        if (n2 == 1 && op.K_OP() != 2) return false;
        // Any currency other than "RUR" passes, so the filter keeps EUR as well as USD.
        if (n3 == 1 && op.VAL() == "RUR") return false;
        if (n4 == 1 && op.R_LONG1() != 1) return false;
        const std::string& fragment = list.fragment();
        // trim_right only decides emptiness, so a fragment of blanks searches nothing, while the
        // fragment itself goes on untrimmed.
        if (n < 1 || n > 4 || ui::trim_right(fragment).empty()) return true;
        // Variant 1 searches the participant of K_STR, 2 the counterparty of K_PRO, 3 the goods
        // group of K_GTV and 4 the goods item of K_TOV.
        const std::string& name = n == 1   ? names.participant(op.K_STR())
                                  : n == 2 ? names.counterparty(op.K_PRO())
                                  : n == 3 ? names.goods_group(op.K_GTV())
                                           : names.goods(op.K_TOV());
        return dict::fragment_matches(name, fragment);
    });

    // The highlighted operation: the names behind its codes, and the delete
    // button offered only for one not posted.
    list.on_highlight([&](bool row) {
        // With no row highlighted every box is cleared, so the panel never shows names left over
        // from an earlier row.
        n_deb = row ? names.account(op.DEB()) : std::string();
        n_kre = row ? names.account(op.KRE()) : std::string();
        n_str = row ? names.participant(op.K_STR()) : std::string();
        n_prd = row ? names.counterparty(op.K_PRO()) : std::string();
        n_gtv = row ? names.goods_group(op.K_GTV()) : std::string();
        n_tvr = row ? names.goods(op.K_TOV()) : std::string();
        // Delete is hidden in view mode, with no row, or for a posted row. This is re-evaluated at
        // each highlight.
        w.hide(remove, view_only || !row || op.R_LONG1() == 1);
    });

    list.on_refresh([&] {
        // Clearing the message here also wipes a delete warning once the list has been refreshed.
        set_message("");
        names.forget();  // a form or another window may have renamed what the codes name
        // Select shows only when the caller asked for a selection. Insert and change hide in view
        // mode.
        w.hide(select, !selecting);
        for (int b : {insert, change})
            w.hide(b, view_only);
    });

    // Returning true consumes the event. Returning false lets the list go on to its own action,
    // such as opening the form.
    list.on_event([&](const ui::Event& e) {
        if (e.kind == ui::EventKind::Opened) {
            write_clock();
            // Opening still gets the list's default handling, while timer ticks are consumed after
            // the clock is written.
            return false;
        }
        if (e.kind == ui::EventKind::Timer) {
            write_clock();
            return true;
        }
        // Only accepted events on a real control, one with a nonzero index, reach the button logic
        // below.
        if (e.kind != ui::EventKind::Accepted || e.control == 0) return false;
        if (e.control == delete_request || (e.control == select && selecting)) {
            w.update();
            set_message("");
            // The message appears only if the current row can be fetched and is posted, and an
            // unposted row leaves it blank.
            if (list.browse().fetch_selected() && op.R_LONG1() == 1)
                set_message("Удалять нельзя-была проводка !!!");
            if (e.control == select) {
                w.select(select);
                // On select, focus moves to the select button and the list is refreshed. A delete
                // request moves focus to change.
                list.browse().refresh();
            } else {
                w.select(change);
            }
            return true;
        }
        if (e.control == remove) {
            // Read again: another copy of the program may have posted it meanwhile.
            if (list.browse().fetch_selected() && op.R_LONG1() == 1) {
                // Consuming the event stops the delete form from opening, so a posted record never
                // reaches deletion.
                set_message("Удалить нельзя - были проводки");
                return true;
            }
            // The names are dropped before the delete form runs, so the list reads them afresh
            // afterwards.
            names.forget();
            return false;
        }
        if (e.control == insert || e.control == change ||
            e.control == list.button(ListAction::View) || e.control == w.find("?Browse:1")) {
            names.forget();  // the form may rename what the codes name
            return false;
        }
        if (e.control == list.close_button()) {
            // list.tab() counts from 0. The first tab reports Completed, or Cancelled when
            // selecting. The second tab reports Cancelled, and the other tabs set no response.
            if (list.tab() == 0)
                ui::set_response(selecting ? ui::Response::Cancelled : ui::Response::Completed);
            else if (list.tab() == 1)
                ui::set_response(ui::Response::Cancelled);
            w.close();
            return true;
        }
        return false;
    });
    list.run();
}

void register_journal_list() {
    // The procedure's string argument is ignored, and each call opens a new journal window.
    ui::register_procedure(kJopTab1Procedure, [](const std::string&) { run_jop_tab1(); });
}

}  // namespace fb::journal
