/*
 * Shows one account's statement: the JOP operations read through key 2 between DATA1 and DATA2,
 * filtered and priced row by row, with turnover totals and opening and closing balances in the
 * footer and the names behind the highlighted operation on a second tab. The whole request comes
 * from the globals the request window left. The window returns at once when REPORT_ERROR is 1, and
 * on a refresh that finds it at 1 it posts a close request. Per-row amounts come from on_prepare;
 * totals and opening turnovers come from statement_sums, read again on refresh only when JOP's
 * change count has moved; statement_balances turns them into the balances using TYP_D.
 */
#include "reports/wip_tab.h"

#include <cstdint>
#include <optional>
#include <string>

#include "dictionary/file_use.h"
#include "dictionary/fixed_text.h"
#include "dictionary/globals.h"
#include "dictionary/thread_records.h"
#include "reports/statement.h"
#include "reports/statement_progress.h"
#include "ui/global_binding.h"
#include "ui/layout.h"
#include "ui/list_window.h"
#include "ui/text.h"

namespace fb::reports {
namespace {

using dict::field;
using dict::FileId;
using ui::Column;
namespace fld = dict::fld;

// Column widths in layout units; the totals stand under the amount columns.
constexpr int kDocument = 60, kDate = 78, kCode = 36, kAccount = 66, kCurrency = 36, kRate = 80,
              kAmountWidth = 130;
// 60 + 78 + 36 + 2×66 + 36 + 80 = 422: the x where the first amount column starts, which the
// footer prompts use to line the totals up under it.
constexpr int kAmountsStart = kDocument + kDate + kCode + 2 * kAccount + kCurrency + kRate;

// The list starts a margin and a gap in from the window's edge, a line under the list at its
// margin.
constexpr int kFooterPrompt = kAmountsStart + ui::layout::kGap;

// The picture for the four per-row amount columns; the footer totals use kTotal.
constexpr const char* kAmount = "n_15.2";
constexpr const char* kTotal = "n-19.2";

// The name behind a code of a reference list (key 1 of its file), blank when
// no record has it. The thread's record buffer of the file receives the record.
std::string name_by_code(FileId file, std::int64_t code) {
    // Code 0 returns blank without a fetch, so the file's record buffer keeps its previous record.
    if (code == 0) return {};
    dict::ThreadRecords& r = dict::thread_records();
    dict::FileManager& f = dict::file_manager(file);
    // Each case fills its file's key field in the thread buffer, with the code narrowed to 32
    // bits, then fetches through key 0.
    switch (file) {
        case FileId::STR:
            r.STR.set_KOD(static_cast<std::int32_t>(code));
            return f.fetch(0) ? std::string(dict::trim_right(r.STR.NAME1())) : std::string();
        case FileId::PRD:
            r.PRD.set_KOD(static_cast<std::int32_t>(code));
            return f.fetch(0) ? std::string(dict::trim_right(r.PRD.NAME1())) : std::string();
        case FileId::GTV:
            r.GTV.set_KOD(static_cast<std::int32_t>(code));
            return f.fetch(0) ? std::string(dict::trim_right(r.GTV.NAME1())) : std::string();
        case FileId::TVR:
            r.TVR.set_KOD(static_cast<std::int32_t>(code));
            return f.fetch(0) ? std::string(dict::trim_right(r.TVR.NAME1())) : std::string();
        // Files not listed give a blank name.
        default:
            return {};
    }
}

// The account's record by number (SBY:key2) into the thread's SBY buffer.
bool fetch_account(std::string_view number) {
    // A blank number returns false without a fetch; unlike the request window's version, a miss
    // does not clear the buffer.
    if (dict::trim_right(number).empty()) return false;
    dict::thread_records().SBY.set_NOM(number);
    return dict::file_manager(FileId::SBY).fetch(dict::key_number(dict::keys::SBY::KEY2));
}

// Blank when the plan has no such account, so the details tab shows an empty name rather than an
// error.
std::string account_name(std::string_view number) {
    return fetch_account(number) ? std::string(dict::trim_right(dict::thread_records().SBY.NAME()))
                                 : std::string();
}

}  // namespace

void run_wip_tab() {
    // Every field shown in the header is bound to these globals, so the header shows exactly what
    // the request window left.
    dict::Globals& g = dict::globals();
    // A request that failed its checks: the window closes at once, before it shows.
    if (g.REPORT_ERROR == 1) return;
    // The files behind the names (JOP is the list's own), for the window's lifetime.
    dict::FileUse sby(FileId::SBY), str(FileId::STR), prd(FileId::PRD), gtv(FileId::GTV),
        tvr(FileId::TVR);
    // A reference to the thread's JOP buffer, which the list fills as it reads each row;
    // on_prepare and on_highlight read the current operation through it.
    const dict::JopRecord& op = dict::thread_records().JOP;

    // The request, as the request window left it; the account's currency from the plan.
    StatementQuery query;
    query.from = g.DATA1;
    query.to = g.DATA2;
    query.account = g.K_SBYD.get();
    query.correspondent = g.K_SBYK.get();
    // If the plan has no such account, the currency stays empty in the query.
    if (fetch_account(query.account))
        query.currency = std::string(dict::thread_records().SBY.VAL());

    // Bound to the four amount columns and rewritten for each row in on_prepare.
    double ob_deb = 0, ob_debr = 0, ob_kre = 0, ob_krer = 0;
    // Bound to footer labels, so the footer always shows the last successful read.
    Turnovers totals, opening;
    StatementBalances balances;
    std::string n_deb, n_kre, n_str, n_prd, n_gtv, n_tvr;

    const auto amount_column = [](const char* header, double& value) {
        return ui::ListColumn{.header = header,
                              .value = ui::bind(value),
                              .picture = kAmount,
                              .align = Column::Align::Right,
                              .width = kAmountWidth};
    };
    // A total is kAmountWidth less one kGap wide, so it fits under its column with the gap.
    const auto total = [](const char* use, double& value) {
        return ui::ListLabel{.use = use,
                             .value = ui::bind(value),
                             .picture = kTotal,
                             .width = kAmountWidth - ui::layout::kGap};
    };

    ui::ListWindow list(ui::ListSpec{
        .procedure = kWipTabProcedure,
        .caption = "Выписка по счету",
        .icon = "DESKTOP2.ICO",
        .file = FileId::JOP,
        .tabs = {{.caption = "Операции по счету",
                  .key = dict::key_number(dict::keys::JOP::KEY2),
                  .range =
                      [&query] {
                          // The list reads key 2 only between the two requested days.
                          return std::optional<ui::KeyRange>(ui::KeyRange{query.from, query.to});
                      }}},
        .columns =
            {{.header = "№ док.",
              .field = &field(fld::JOP::R_STR1),
              .picture = "s255",
              .width = kDocument},
             {.header = "Дата", .field = &field(fld::JOP::DATE1), .picture = "D6", .width = kDate},
             {.header = "КоП",
              .field = &field(fld::JOP::K_OP),
              .picture = "n1",
              .align = Column::Align::Centre,
              .width = kCode},
             {.header = "Сч.дебет",
              .field = &field(fld::JOP::DEB),
              .picture = "s9",
              .width = kAccount},
             {.header = "Сч.кредит",
              .field = &field(fld::JOP::KRE),
              .picture = "s9",
              .width = kAccount},
             {.header = "Вал", .field = &field(fld::JOP::VAL), .picture = "s3", .width = kCurrency},
             {.header = "Курс",
              .field = &field(fld::JOP::KURS),
              .picture = "n_10.6",
              .width = kRate},
             amount_column("Обор-дебет(вал)", ob_deb),
             amount_column("Обор-дебет(руб)", ob_debr),
             amount_column("Обор-кредит(вал)", ob_kre),
             amount_column("Обор-кредит(руб)", ob_krer)},
        .header =
            {{{.text = "В интервале дат от:"},
              {.use = "?DATA1", .value = ui::bind(g.DATA1), .picture = "D6"},
              {.text = "до:"},
              {.use = "?DATA2", .value = ui::bind(g.DATA2), .picture = "d6"}},
             {{.text = "По счету:"},
              {.use = "?TYP_D", .value = ui::bind(g.TYP_D), .picture = "s1"},
              {.use = "?K_SBYD", .value = ui::bind(g.K_SBYD), .picture = "s9"},
              {.use = "?N_SHE", .value = ui::bind(g.N_SHE), .picture = "s200", .width = 600}},
             {{.use = "?K_SBYK", .value = ui::bind(g.K_SBYK), .picture = "s9"},
              {.text = "в корреспонденции со счетом: "},
              {.use = "?N_KOR", .value = ui::bind(g.N_KOR), .picture = "s200", .width = 600}}},
        .footer = {{{.text = "Обороты :", .width = kFooterPrompt},
                    total("?OB_DEBT", totals.deb),
                    total("?OB_DEBRT", totals.debr),
                    total("?OB_KRET", totals.kre),
                    total("?OB_KRERT", totals.krer)},
                   {{.text = "Входящий остаток(валюта):", .width = kFooterPrompt},
                    total("?VX_OST", balances.vx_ost),
                    {.text = "рублевый эквивалент:"},
                    total("?VX_OSTR", balances.vx_ostr)},
                   {{.text = "Исходящий остаток(вал):", .width = kFooterPrompt},
                    total("?ISX_VAL", balances.isx_val),
                    {.text = "рублевый эквивалент:"},
                    total("?ISX_RUB", balances.isx_rub)}},
        .details =
            {{.use = "?JOP:NAME",
              .prompt = "Наименование операции",
              .field = &field(fld::JOP::NAME),
              .lines = 2},
             {.use = "?n_deb", .prompt = "Счет-Дебет", .value = ui::bind(n_deb), .lines = 2},
             {.use = "?n_kre", .prompt = "Счет-Кредит", .value = ui::bind(n_kre), .lines = 2},
             {.use = "?n_str",
              .prompt = "Исполнитель(покупатель)",
              .value = ui::bind(n_str),
              .lines = 2},
             {.use = "?n_prd",
              .prompt = "Продавец(поставщик)",
              .value = ui::bind(n_prd),
              .lines = 2},
             {.use = "?n_gtv",
              .prompt = "Группа товаров(услуг)",
              .value = ui::bind(n_gtv),
              .lines = 2},
             {.use = "?n_tvr", .prompt = "Товар(услуга)", .value = ui::bind(n_tvr), .lines = 2}},
        .details_columns = 2,
        .details_tab = "Дополнительная информацияV",
        .help_title = "Выписка по счету",
        .help_text = "Проведенные операции по счету за интервал дат, с оборотами по дебету и "
                     "кредиту в валюте счета и в рублях, их итоги, входящий и исходящий остатки.\n"
                     "На второй закладке - наименование выделенной операции и имена ее счетов, "
                     "исполнителя, поставщика, группы товаров и товара.\n"
                     "При заданном счете-корреспонденте обороты показаны только по операциям с "
                     "ним, а остатки - по всему счету.",
        .width = 1000,
    });
    ui::Window& w = list.window();
    dict::FileManager& jop = dict::file_manager(FileId::JOP);

    // Every row read: the filter, then its amounts.
    list.on_prepare([&] {
        // Returning false skips the row, so neither the list nor its amounts include it.
        if (!is_statement_row(op, query)) return false;
        const Turnovers t = row_amounts(op, query.account, query.currency);
        ob_deb = t.deb;
        ob_debr = t.debr;
        ob_kre = t.kre;
        ob_krer = t.krer;
        return true;
    });

    // The highlighted operation's texts travel with it to the second tab.
    list.on_highlight([&](bool row) {
        // With no highlighted row, all six texts are blanked rather than left from the last row.
        n_deb = row ? account_name(op.DEB()) : std::string();
        n_kre = row ? account_name(op.KRE()) : std::string();
        n_str = row ? name_by_code(FileId::STR, op.K_STR()) : std::string();
        n_prd = row ? name_by_code(FileId::PRD, op.K_PRO()) : std::string();
        n_gtv = row ? name_by_code(FileId::GTV, op.K_GTV()) : std::string();
        n_tvr = row ? name_by_code(FileId::TVR, op.K_TOV()) : std::string();
    });

    // The totals and the opening turnovers, read again only when JOP changed
    // since they were read (its file's change count).
    std::optional<std::uint32_t> read_at;
    // read_at holds the change count of the last good read; a failed read, or a count that cannot
    // be got, leaves it empty, so the next refresh reads again.
    const auto read_sums = [&] {
        std::uint32_t stamp = 0;
        const bool stamped = jop.ensure_open() && jop.table().change_count(stamp).ok();
        if (stamped && read_at == stamp) return;
        // N_W is zeroed before and after the read, so the form's progress field starts and ends at
        // 0.
        g.N_W = 0;
        Turnovers t, o;
        std::int64_t read = 0;
        // A failed read leaves the sums shown before.
        const bool ok = statement_sums(jop, query, t, o, read, [&g](std::int64_t count) {
            g.N_W = static_cast<std::int32_t>(count);
            // Each count the read reports is written to N_W, then drawn through the request
            // window's ProgressDisplay.
            show_statement_progress(false);
        });
        if (ok) {
            totals = t;
            opening = o;
        }
        g.N_W = 0;
        show_statement_progress(true);
        read_at.reset();
        if (ok && stamped) read_at = stamp;
    };

    list.on_refresh([&] {
        // A close is posted rather than done directly, so the list finishes its refresh before the
        // window goes.
        if (g.REPORT_ERROR == 1) {
            w.post(ui::Event{ui::EventKind::CloseRequest});
            return;
        }
        read_sums();
        // When statement_balances gives no value, the balances shown before stay.
        if (const auto b = statement_balances(g.TYP_D.get(), opening, totals)) balances = *b;
    });
    // Runs until the window closes.
    list.run();
}

}  // namespace fb::reports
