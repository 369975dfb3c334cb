// fb_sheet_bench: the turnover-balance sheet's build over a large journal,
// the program's own rebuild of BAL against SQLite computing the same rows
// with a GROUP BY and writing them into a table, in one run.
//
//   fb_sheet_bench [--ops N] [--accounts N] [--dir FOLDER] [--reuse]
//
// Fills FOLDER (default /tmp/fb_sheet_bench) with N operations (default
// 1 000 000; the rows of the engine benchmark, jop_rows.h, between accounts
// of a plan of 300, nine in ten of them posted) and the plan, once in the
// program's data files and once in an SQLite database with the same columns
// and the equivalent indexes (JOP's five keys, SBY:key2, BAL:key1). Then each
// side builds the sheet for 2015-2020 twice, from a fresh open: ours through
// the program's rebuild (balance_rebuild.h: one transaction over BAL, JOP and
// SBY, committed durably), SQLite through one transaction that empties its
// bal table and fills it with INSERT ... SELECT ... GROUP BY over the posted
// operations joined to the plan (rollback journal, synchronous=FULL). The two
// sides' rows must agree, or the run fails. --reuse builds over the books a
// run before filled in FOLDER (with the same --ops and --accounts).
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "bench/data_files.h"
#include "bench/jop_rows.h"
#include "bench/program.h"
#include "bench/sqlite_db.h"
#include "bench/table.h"
#include "dictionary/day_number.h"
#include "dictionary/globals.h"
#include "dictionary/recording_message_box.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "platform/codepage.h"
#include "reports/balance_rebuild.h"

namespace fb::bench {
namespace {

using dict::FileId;

struct Options {
    std::uint32_t ops = 1000000;
    std::uint32_t accounts = 300;
    std::string dir = "/tmp/fb_sheet_bench";
    bool reuse = false;  // build over the books a run before filled
};

// Operation i: the engine benchmark's row, between two accounts of the
// plan, posted unless i is a multiple of ten.
JopRow operation(std::uint32_t i, std::uint32_t accounts) {
    JopRow row = make_row(i);
    Random r(0xBA1A0000ULL + i);
    row.deb = plan_number(1 + r.below(accounts));
    row.kre = plan_number(1 + r.below(accounts));
    row.r_long1 = i % 10 == 0 ? 0 : 1;
    return row;
}

// --- Our side -------------------------------------------------------------------------

double fill_ours(const std::string& dir, const Options& o) {
    std::filesystem::create_directories(dir);
    dict::globals().set_database_path(dir + "/");
    const auto start = Clock::now();
    fill_plan(o.accounts);
    fill_file(FileId::JOP, o.ops, [&](dict::ThreadRecords& r, std::uint32_t i) {
        fill_record(r.JOP, operation(i, o.accounts));
    });
    return seconds_since(start);
}

using Sheet = std::map<std::pair<std::string, std::string>, reports::BalanceAmounts>;  // UTF-8

double build_ours(const reports::BalanceRange& range, std::int64_t& read) {
    const auto start = Clock::now();
    const auto built = reports::rebuild_balance(range);
    const double s = seconds_since(start);
    if (!built) die("our build failed");
    read = built->operations;
    return s;
}

Sheet sheet_ours() {
    const auto rows = reports::read_balance_rows();
    if (!rows) die("reading BAL failed");
    Sheet out;
    for (const reports::BalanceRow& r : *rows)
        out[{platform::ansi_to_utf8(r.pri), std::string(dict::trim_right(r.nom))}] = r.amounts;
    return out;
}

// --- SQLite ---------------------------------------------------------------------------

// The plan and the sheet, beside the jop table (kJopSchema).
constexpr const char* kSchema =
    "CREATE TABLE sby(kod INTEGER NOT NULL, pri TEXT, nom TEXT, name TEXT, val TEXT,"
    " deb REAL, kre REAL, debr REAL, krer REAL, r_long1 INTEGER, r_str1 TEXT);"
    "CREATE UNIQUE INDEX sby_key1 ON sby(kod);"
    "CREATE UNIQUE INDEX sby_key2 ON sby(nom);"
    "CREATE TABLE bal(pri TEXT, nom TEXT, ost_v REAL, ost_vr REAL, ost_ve REAL, ob_d REAL,"
    " ob_dr REAL, ost_de REAL, ob_k REAL, ob_kr REAL, ost_ke REAL, ost_i REAL, ost_ir REAL,"
    " ost_ie REAL);"
    "CREATE UNIQUE INDEX bal_key1 ON bal(pri, nom);";

// The same rows as the rebuild, in the fastest of the forms we tried: the
// posted operations up to the end date read once, each counted for its debit
// side (0) and its credit side (1), summed by account number, side and
// whether it is dated before the start; those sums joined to the plan and
// signed (a debit raises an active account, a credit a passive one), then
// summed into one row per account. "+j.date1" keeps SQLite from walking the
// date index for the end date, which reads most rows one by one and took
// more than twice as long.
constexpr const char* kBuild =
    "DELETE FROM bal;"
    "WITH sides AS ("
    "  SELECT CASE d.side WHEN 0 THEN j.deb ELSE j.kre END AS nom, d.side AS side,"
    "         j.date1 < ?1 AS before, j.summa_v AS v, j.summa AS r"
    "  FROM jop j CROSS JOIN (SELECT 0 AS side UNION ALL SELECT 1) d"
    "  WHERE j.r_long1 = 1 AND +j.date1 <= ?2),"
    " sums AS (SELECT nom, side, before, SUM(v) AS v, SUM(r) AS r FROM sides"
    "  GROUP BY nom, side, before),"
    " signed AS (SELECT s.pri AS pri, s.nom AS nom, x.side AS side, x.before AS before,"
    "  x.v AS v, x.r AS r, CASE WHEN (x.side = 0) = (s.pri = 'А') THEN 1.0 ELSE -1.0 END AS sign"
    "  FROM sums x JOIN sby s ON s.nom = x.nom WHERE s.pri IN ('А', 'П'))"
    "INSERT INTO bal SELECT pri, nom,"
    " SUM(CASE WHEN before THEN sign * v ELSE 0 END),"
    " SUM(CASE WHEN before THEN sign * r ELSE 0 END),"
    " SUM(CASE WHEN before THEN sign * r ELSE 0 END),"
    " SUM(CASE WHEN NOT before AND side = 0 THEN v ELSE 0 END),"
    " SUM(CASE WHEN NOT before AND side = 0 THEN r ELSE 0 END),"
    " SUM(CASE WHEN NOT before AND side = 0 THEN r ELSE 0 END),"
    " SUM(CASE WHEN NOT before AND side = 1 THEN v ELSE 0 END),"
    " SUM(CASE WHEN NOT before AND side = 1 THEN r ELSE 0 END),"
    " SUM(CASE WHEN NOT before AND side = 1 THEN r ELSE 0 END),"
    " SUM(sign * v), SUM(sign * r), SUM(sign * r)"
    " FROM signed GROUP BY pri, nom;";

// Runs each statement of `sql` with ?1 and ?2 bound where they occur.
void run_bound(SqliteDb& db, const char* sql, std::int64_t one, std::int64_t two) {
    const char* next = sql;
    while (next && *next) {
        const char* tail = nullptr;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db.get(), next, -1, &s, &tail) != SQLITE_OK)
            die(std::string("sqlite: prepare: ") + sqlite3_errmsg(db.get()));
        if (s) {
            if (sqlite3_bind_parameter_count(s) >= 1) sqlite3_bind_int64(s, 1, one);
            if (sqlite3_bind_parameter_count(s) >= 2) sqlite3_bind_int64(s, 2, two);
            int rc;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) die(std::string("sqlite step: ") + sqlite3_errmsg(db.get()));
            sqlite3_finalize(s);
        }
        next = tail;
    }
}

void bind_text(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

double fill_sqlite(const std::string& path, const Options& o) {
    remove_database(path);
    const auto start = Clock::now();
    SqliteDb db(path);
    db.exec(kJopSchema);
    db.exec(kSchema);
    db.exec("BEGIN");
    sqlite3_stmt* account =
        db.prepare("INSERT INTO sby(kod, pri, nom, name, val) VALUES(?,?,?,?,?)");
    for (std::uint32_t i = 1; i <= o.accounts; ++i) {
        sqlite3_bind_int64(account, 1, i);
        bind_text(account, 2, plan_type(i));
        bind_text(account, 3, plan_number(i));
        bind_text(account, 4, plan_name(i));
        bind_text(account, 5, plan_currency(i));
        if (sqlite3_step(account) != SQLITE_DONE) die("sqlite insert sby");
        sqlite3_reset(account);
    }
    sqlite3_stmt* insert = db.prepare(kJopInsert);
    for (std::uint32_t i = 1; i <= o.ops; ++i) {
        const JopRow r = operation(i, o.accounts);
        bind_row(insert, r);
        if (sqlite3_step(insert) != SQLITE_DONE) die("sqlite insert jop");
        sqlite3_reset(insert);
    }
    db.exec("COMMIT");
    return seconds_since(start);
}

double build_sqlite(const std::string& path, const reports::BalanceRange& range) {
    const auto start = Clock::now();
    SqliteDb db(path);
    db.exec("BEGIN");
    run_bound(db, kBuild, range.from, range.to);
    db.exec("COMMIT");
    return seconds_since(start);
}

Sheet sheet_sqlite(const std::string& path) {
    SqliteDb db(path);
    sqlite3_stmt* s = db.prepare("SELECT * FROM bal ORDER BY pri, nom");
    Sheet out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        reports::BalanceAmounts a{};
        for (int k = 0; k < reports::kBalanceAmounts; ++k)
            a[k] = sqlite3_column_double(s, 2 + k);
        out[{reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
             reinterpret_cast<const char*>(sqlite3_column_text(s, 1))}] = a;
    }
    return out;
}

bool same(const Sheet& a, const Sheet& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, amounts] : a) {
        const auto other = b.find(key);
        if (other == b.end()) return false;
        for (int k = 0; k < reports::kBalanceAmounts; ++k) {
            const double x = amounts[k], y = other->second[k];
            if (std::fabs(x - y) > 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)}) + 1e-6)
                return false;
        }
    }
    return true;
}

// --- The run ----------------------------------------------------------------------------

int run(const Options& o) {
    std::filesystem::create_directories(o.dir);
    dict::RecordingMessageBox boxes;
    dict::ScopedMessageBoxHost host(boxes);
    const std::string ours = o.dir + "/books";
    const std::string theirs = o.dir + "/books.sqlite";
    double fill_e = 0, fill_q = 0;
    if (o.reuse) {
        dict::globals().set_database_path(ours + "/");
    } else {
        std::filesystem::remove_all(ours);
        std::fprintf(stderr, "filling %u operations...\n", o.ops);
        fill_e = fill_ours(ours, o);
        dict::free_thread_managers();  // the build opens the files afresh
        fill_q = fill_sqlite(theirs, o);
    }

    const reports::BalanceRange range{*dict::day_number(2015, 1, 1),
                                      *dict::day_number(2020, 12, 31)};
    std::fprintf(stderr, "building...\n");
    std::int64_t read = 0;
    double build_e[2], build_q[2];
    for (int i = 0; i < 2; ++i) {
        build_e[i] = build_ours(range, read);
        dict::free_thread_managers();
        build_q[i] = build_sqlite(theirs, range);
    }
    const Sheet sheet_e = sheet_ours();
    const Sheet sheet_q = sheet_sqlite(theirs);
    if (!same(sheet_e, sheet_q)) die("the two sides built different rows");
    if (boxes.count() != 0) die("a message was shown");

    const std::vector<int> widths = {40, 12, 12, 6, 6};
    const auto row = [&](const std::string& what, double e, double q, double target) {
        comparison_row(widths, what, e, q, target, 3);
    };
    std::printf("operations: %u (read by the build: %lld), accounts: %u, rows built: %zu\n\n",
                o.ops, static_cast<long long>(read), o.accounts, sheet_e.size());
    table_head(widths, {"scenario", "engine", "sqlite", "ratio", "target"});
    row("fill the books, one transaction (s)", fill_e, fill_q, 99);
    row("build the sheet (s)", build_e[0], build_q[0], 1);
    row("build the sheet again (s)", build_e[1], build_q[1], 1);
    return 0;
}

}  // namespace
}  // namespace fb::bench

int main(int argc, char** argv) {
    fb::bench::Options o;
    fb::bench::CommandLine args("fb_sheet_bench",
                                "[--ops N] [--accounts N] [--dir FOLDER] [--reuse]");
    args.number("--ops", o.ops);
    args.number("--accounts", o.accounts);
    args.text("--dir", o.dir);
    args.flag("--reuse", o.reuse);
    if (!args.parse(argc, argv)) return 2;
    return fb::bench::run(o);
}
