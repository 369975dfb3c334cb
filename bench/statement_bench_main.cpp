// fb_statement_bench: the account statement of one account over one year
// inside 1 000 000 operations, the engine against SQLite on the same rows
// with the same indexes, in one run.
//
//   fb_statement_bench [--rows N] [--year Y] [--runs N] [--dir FOLDER] [--keep]
//
// The operations are the engine benchmark's rows (jop_rows.h: dates over
// 2005-2024, twelve accounts) with rouble operations in "RUR" and 19 of 20
// posted; the account is "50" (active, roubles), the year 2024 by default,
// so the opening balance covers nineteen years of operations. The engine's
// files are the program's own (JOP with its five keys, the accounts plan
// SBY); SQLite has a table with the same columns and the five equivalent
// indexes (sqlite_db.h), and answers with the equivalent queries.
//
// Measured, each the best of --runs runs after one unmeasured run:
//   - the plain rules (reports/statement.h): the statement's rows (read
//     through the date key over the year, with their amounts), the totals,
//     the opening turnovers, and the two sums in one reading as the window
//     reads them; SQLite: the rows query, the sums over the year, the sums
//     before it; the statement as a whole: the rows and the one reading
//     against the three queries. For information, the rows as the window's
//     list reads them page by page (in the key's order, row by row);
//   - the window wip_tab driven headless on a thread of its own: opening it
//     (its first page of rows, the totals, the opening and closing balances)
//     against SQLite's first page and the two sums; and a refresh when
//     nothing changed (the help window over it closed) against SQLite's
//     check that nothing changed (PRAGMA data_version) and its first page.
// The two sides' rows and sums must agree, or the run fails.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/data_files.h"
#include "bench/jop_rows.h"
#include "bench/program.h"
#include "bench/sqlite_db.h"
#include "bench/window_bench.h"
#include "dictionary/day_number.h"
#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "reports/statement.h"
#include "reports/wip_form.h"
#include "reports/wip_tab.h"
#include "ui/file_row_source.h"
#include "ui/headless_driver.h"
#include "ui/procedure.h"
#include "ui/text.h"

namespace fb::bench {
namespace {

using dict::FileId;

struct Options {
    std::uint32_t rows = 1000000;
    int year = 2024;
    int runs = 3;
    std::string dir = "/tmp/fb_statement_bench";
    bool keep = false;  // the files stay in the folder
};

constexpr const char* kAccount = "50";
constexpr int kPage = 12;  // rows the statement's list shows

// Row i of the data: the engine benchmark's, in "RUR" for roubles, 19 of 20 posted.
JopRow row_of(std::uint32_t i) {
    JopRow r = make_row(i);
    if (r.val != "USD" && r.val != "EUR") r.val = "RUR";
    r.r_long1 = i % 20 == 0 ? 0 : 1;
    return r;
}

// --- The engine's files ---------------------------------------------------------

void fill_engine(const std::string& dir, std::uint32_t rows) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    dict::globals().set_database_path(dir + "/");
    const char* accounts[] = {"50",   "51", "52",    "55.1", "57",   "60.1",
                              "62.2", "66", "68.01", "70",   "71.3", "76.5"};
    {
        dict::FileUse sby(FileId::SBY);
        dict::SbyRecord& a = dict::thread_records().SBY;
        for (std::size_t i = 0; i < std::size(accounts); ++i) {
            a.clear();
            a.set_NOM(accounts[i]);
            a.set_PRI(ui::ansi(i % 3 == 2 ? "П" : "А"));
            a.set_NAME(ui::ansi("Счет ") + accounts[i]);
            a.set_VAL(i % 4 == 3 ? "USD" : "RUR");
            if (!sby.file().insert()) die("an account was not added");
        }
    }
    fill_file(FileId::JOP, rows,
              [](dict::ThreadRecords& r, std::uint32_t i) { fill_record(r.JOP, row_of(i)); });
}

// --- SQLite -------------------------------------------------------------------------

// The row amounts of the statement (reports/statement.h) in SQL: ?3 the
// account, ?4 its currency.
constexpr const char* kAmounts =
    "CASE WHEN deb = ?3 AND (?4 <> 'RUR' OR val = 'RUR') THEN summa_v ELSE 0 END,"
    " CASE WHEN deb = ?3 THEN summa ELSE 0 END,"
    " CASE WHEN kre = ?3 AND (?4 <> 'RUR' OR val = 'RUR') THEN summa_v ELSE 0 END,"
    " CASE WHEN kre = ?3 THEN summa ELSE 0 END";
constexpr const char* kSums =
    "total(CASE WHEN deb = ?3 AND (?4 <> 'RUR' OR val = 'RUR') THEN summa_v ELSE 0 END),"
    " total(CASE WHEN deb = ?3 THEN summa ELSE 0 END),"
    " total(CASE WHEN kre = ?3 AND (?4 <> 'RUR' OR val = 'RUR') THEN summa_v ELSE 0 END),"
    " total(CASE WHEN kre = ?3 THEN summa ELSE 0 END)";
constexpr const char* kPosted = "r_long1 = 1 AND (deb = ?3 OR kre = ?3)";

void fill_sqlite(const std::string& path, std::uint32_t rows) {
    remove_database(path);
    SqliteDb db(path);
    db.exec(kJopSchema);
    sqlite3_stmt* insert = db.prepare(kJopInsert);
    db.exec("BEGIN");
    for (std::uint32_t i = 1; i <= rows; ++i) {
        const JopRow r = row_of(i);
        bind_row(insert, r);
        if (sqlite3_step(insert) != SQLITE_DONE) die("sqlite: insert");
        sqlite3_reset(insert);
    }
    db.exec("COMMIT");
}

// The statement's queries on SQLite.
class SqliteStatement {
  public:
    SqliteStatement(const std::string& path, std::int32_t from, std::int32_t to) : db_(path) {
        const std::string where_range =
            " WHERE date1 BETWEEN ?1 AND ?2 AND " + std::string(kPosted);
        rows_ = db_.prepare("SELECT r_str1, date1, k_op, deb, kre, val, kurs, " +
                            std::string(kAmounts) + " FROM jop" + where_range + " ORDER BY date1");
        page_ = db_.prepare("SELECT r_str1, date1, k_op, deb, kre, val, kurs, " +
                            std::string(kAmounts) + " FROM jop" + where_range +
                            " ORDER BY date1 LIMIT " + std::to_string(kPage));
        totals_ = db_.prepare("SELECT " + std::string(kSums) + " FROM jop" + where_range);
        opening_ = db_.prepare("SELECT " + std::string(kSums) + " FROM jop WHERE date1 < ?1 AND " +
                               kPosted);
        version_ = db_.prepare("PRAGMA data_version");
        for (sqlite3_stmt* s : {rows_, page_, totals_, opening_}) {
            sqlite3_bind_int64(s, 1, from);
            sqlite3_bind_int64(s, 2, to);
            sqlite3_bind_text(s, 3, kAccount, -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 4, "RUR", -1, SQLITE_STATIC);
        }
    }

    // Every row (or the first page) with its columns read; their count and amounts.
    std::int64_t rows(reports::Turnovers& sums, bool page = false) {
        sqlite3_stmt* s = page ? page_ : rows_;
        std::int64_t n = 0;
        sums = {};
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            for (int c : {0, 3, 4, 5})
                text_.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                             static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
            check_ += static_cast<double>(sqlite3_column_int64(s, 1) + sqlite3_column_int(s, 2)) +
                      sqlite3_column_double(s, 6);
            sums += reports::Turnovers{sqlite3_column_double(s, 7), sqlite3_column_double(s, 8),
                                       sqlite3_column_double(s, 9), sqlite3_column_double(s, 10)};
            ++n;
        }
        if (rc != SQLITE_DONE) die("sqlite: rows");
        sqlite3_reset(s);
        return n;
    }
    reports::Turnovers totals() { return sums(totals_); }
    reports::Turnovers opening() { return sums(opening_); }
    std::int64_t data_version() {
        if (sqlite3_step(version_) != SQLITE_ROW) die("sqlite: data_version");
        const std::int64_t v = sqlite3_column_int64(version_, 0);
        sqlite3_reset(version_);
        return v;
    }

  private:
    reports::Turnovers sums(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_ROW) die("sqlite: sums");
        const reports::Turnovers t{sqlite3_column_double(s, 0), sqlite3_column_double(s, 1),
                                   sqlite3_column_double(s, 2), sqlite3_column_double(s, 3)};
        sqlite3_reset(s);
        return t;
    }

    SqliteDb db_;
    sqlite3_stmt *rows_ = nullptr, *page_ = nullptr, *totals_ = nullptr, *opening_ = nullptr,
                 *version_ = nullptr;
    std::string text_;
    double check_ = 0;
};

// --- The engine's side ---------------------------------------------------------------

// The statement's rows as its list reads them: through the date key over the
// range, each tested and given its amounts, its columns read.
std::int64_t engine_rows(dict::FileManager& jop, const reports::StatementQuery& q,
                         reports::Turnovers& sums) {
    ui::FileRowSource source(jop, {dict::key_number(dict::keys::JOP::KEY2)});
    source.set_range(0, [&q] { return std::optional<ui::KeyRange>(ui::KeyRange{q.from, q.to}); });
    const dict::JopRecord& op = dict::thread_records().JOP;
    std::int64_t n = 0;
    sums = {};
    std::string text;
    double check = 0;
    for (bool ok = source.first(); ok; ok = source.next()) {
        if (!reports::is_statement_row(op, q)) continue;
        text.assign(op.R_STR1());
        text.append(op.DEB()).append(op.KRE()).append(op.VAL());
        check += op.DATE1() + op.K_OP() + op.KURS();
        sums += reports::row_amounts(op, q.account, q.currency);
        ++n;
    }
    return n;
}

bool same(const reports::Turnovers& a, const reports::Turnovers& b) {
    const auto near = [](double x, double y) {
        return std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y)) + 0.005;
    };
    return near(a.deb, b.deb) && near(a.debr, b.debr) && near(a.kre, b.kre) && near(a.krer, b.krer);
}

// The best of `runs` timed runs of `body`, after one that is not timed.
double best(int runs, const std::function<void()>& body) {
    body();
    double b = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        body();
        b = std::min(b, seconds_since(start));
    }
    return b;
}

struct Line {
    std::string scenario;
    double engine = 0, sqlite = 0, target = 1.0;  // target below 0: none
};

void print(const std::vector<Line>& lines) {
    const std::vector<int> widths = {44, 12, 12, 6, 6};
    table_head(widths, {"scenario", "engine", "sqlite", "ratio", "target"});
    for (const Line& l : lines)
        comparison_row(widths, l.scenario, l.engine, l.sqlite, l.target, 4);
}

int run(const Options& o) {
    std::filesystem::create_directories(o.dir);
    const std::string books = o.dir + "/books", sqlite_path = o.dir + "/jop.sqlite";
    auto start = Clock::now();
    fill_engine(books, o.rows);
    const double engine_fill = seconds_since(start);
    start = Clock::now();
    fill_sqlite(sqlite_path, o.rows);
    const double sqlite_fill = seconds_since(start);
    dict::free_thread_managers();

    const std::int32_t from = *dict::day_number(o.year, 1, 1);
    const std::int32_t to = *dict::day_number(o.year, 12, 31);
    reports::StatementQuery q{.from = from,
                              .to = to,
                              .account = dict::fixed_width(kAccount, 9),
                              .correspondent = std::string(9, ' '),
                              .currency = "RUR"};
    SqliteStatement sql(sqlite_path, from, to);
    std::vector<Line> lines;

    // The plain rules.
    std::int64_t sqlite_count = 0, opening_read = 0, listed = 0;
    std::vector<reports::StatementRow> rows;
    reports::Turnovers e_rows, s_rows, e_totals, s_totals, e_opening, s_opening, e_listed;
    {
        dict::FileUse use(FileId::JOP);
        dict::FileManager& jop = use.file();
        const double rows_e = best(o.runs, [&] {
            if (!reports::statement_rows(jop, q, rows)) die("the rows failed");
        });
        const double rows_s = best(o.runs, [&] { sqlite_count = sql.rows(s_rows); });
        const double totals_e = best(o.runs, [&] {
            if (!reports::statement_totals(jop, q, e_totals)) die("the totals failed");
        });
        const double totals_s = best(o.runs, [&] { s_totals = sql.totals(); });
        const double opening_e = best(o.runs, [&] {
            if (!reports::opening_turnovers(jop, q, e_opening, opening_read))
                die("the opening failed");
        });
        const double opening_s = best(o.runs, [&] { s_opening = sql.opening(); });
        reports::Turnovers both_totals, both_opening;
        std::int64_t both_read = 0;
        const double both_e = best(o.runs, [&] {
            if (!reports::statement_sums(jop, q, both_totals, both_opening, both_read))
                die("the sums failed");
        });
        const double listed_e = best(o.runs, [&] { listed = engine_rows(jop, q, e_listed); });
        for (const reports::StatementRow& r : rows)
            e_rows += r.amounts;
        if (static_cast<std::int64_t>(rows.size()) != sqlite_count || listed != sqlite_count ||
            !same(e_rows, s_rows) || !same(e_listed, s_rows) || !same(e_totals, s_totals) ||
            !same(e_opening, s_opening) || !same(both_totals, s_totals) ||
            !same(both_opening, s_opening))
            die("the two sides disagree");
        lines.push_back(
            {"statement rows, " + std::to_string(rows.size()) + " (s)", rows_e, rows_s});
        lines.push_back({"totals over the year (s)", totals_e, totals_s});
        lines.push_back(
            {"opening, " + std::to_string(opening_read) + " read (s)", opening_e, opening_s});
        lines.push_back({"totals and opening in one reading (s)", both_e, totals_s + opening_s});
        lines.push_back({"rules: rows, totals and opening (s)", rows_e + both_e,
                         rows_s + totals_s + opening_s});
        lines.push_back({"the rows as the list pages them (s)", listed_e, rows_s, -1});
    }
    dict::free_thread_managers();

    // The window, driven headless on a thread of its own.
    {
        reports::register_statement_windows();
        dict::Globals& g = dict::globals();
        g.DATA1 = from;
        g.DATA2 = to;
        g.K_SBYD.set(kAccount);
        g.K_SBYK.clear();
        g.TYP_D.set(ui::ansi("А"));
        g.REPORT_ERROR = 0;
        ui::HeadlessDriver driver;
        driver.set_settle_timeout(std::chrono::minutes(10));
        ViewPoller poller;
        double longest_wait = 0;
        // The best of the timed runs of `act` after one that is not timed;
        // `before` and `after` run around each, untimed.
        const auto best_of = [&](const std::function<void()>& before,
                                 const std::function<void()>& act,
                                 const std::function<void()>& after) {
            double b = 1e300;
            for (int i = 0; i <= o.runs; ++i) {
                before();
                const auto at = Clock::now();
                act();
                if (i > 0) b = std::min(b, seconds_since(at));
                after();
            }
            return b;
        };
        const double open_e = best_of([] {},
                                      [&] {
                                          poller.start();
                                          check(driver.call(reports::kWipTabProcedure));
                                          longest_wait = std::max(longest_wait, poller.stop());
                                      },
                                      [&] { check(driver.press("&Закрыть")); });
        reports::Turnovers page;
        const double open_s = best(o.runs, [&] {
            sql.rows(page, true);
            s_totals = sql.totals();
            s_opening = sql.opening();
        });
        check(driver.call(reports::kWipTabProcedure));
        if (driver.rows().size() !=
            static_cast<std::size_t>(std::min<std::int64_t>(kPage, sqlite_count)))
            die("the window shows another page");
        // The help window over the statement, closed: the statement refreshes.
        const double refresh_e =
            best_of([&] { check(driver.press("&Help")); }, [&] { check(driver.cancel()); }, [] {});
        const double refresh_s = best(o.runs, [&] {
            sql.data_version();
            sql.rows(page, true);
        });
        check(driver.press("&Закрыть"));
        lines.push_back({"window: open (page, totals, balances) (s)", open_e, open_s});
        lines.push_back({"window: refresh, nothing changed (s)", refresh_e, refresh_s, -1});
        std::printf("longest wait for the windows' views while it opened: %.3f ms\n", longest_wait);
    }

    std::printf("rows %u, account %s, year %d; filled: engine %.1f s, sqlite %.1f s; best of %d\n",
                o.rows, kAccount, o.year, engine_fill, sqlite_fill, o.runs);
    print(lines);
    if (!o.keep) std::filesystem::remove_all(o.dir);
    return 0;
}

}  // namespace
}  // namespace fb::bench

int main(int argc, char** argv) {
    fb::bench::Options o;
    fb::bench::CommandLine args("fb_statement_bench",
                                "[--rows N] [--year Y] [--runs N] [--dir FOLDER] [--keep]");
    args.number("--rows", o.rows);
    args.integer("--year", o.year);
    args.integer("--runs", o.runs);
    args.text("--dir", o.dir);
    args.flag("--keep", o.keep);
    if (!args.parse(argc, argv)) return 1;
    o.runs = std::max(1, o.runs);
    if (o.rows < 1000) o.rows = 1000;
    return fb::bench::run(o);
}
