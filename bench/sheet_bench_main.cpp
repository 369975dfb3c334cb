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

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "bench/jop_rows.h"
#include "bench/window_bench.h"
#include "dictionary/day_number.h"
#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/recording_message_box.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "platform/codepage.h"
#include "reports/balance_rebuild.h"
#include "tps/table_transaction.h"

namespace fb::bench {
namespace {

using Clock = std::chrono::steady_clock;
using dict::FileId;

struct Options {
    std::uint32_t ops = 1000000;
    std::uint32_t accounts = 300;
    std::string dir = "/tmp/fb_sheet_bench";
    bool reuse = false;  // build over the books a run before filled
};

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "fb_sheet_bench: %s\n", what.c_str());
    std::exit(2);
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string account_number(std::uint64_t i) {
    return std::to_string(1000 + i);
}

// Account i of the plan: every third one passive, every tenth in dollars.
const char* type_of(std::uint32_t i) {
    return i % 3 == 0 ? "П" : "А";
}

// Operation i: the engine benchmark's row, between two accounts of the
// plan, posted unless i is a multiple of ten.
JopRow operation(std::uint32_t i, std::uint32_t accounts) {
    JopRow row = make_row(i);
    Random r(0xBA1A0000ULL + i);
    row.deb = account_number(1 + r.below(accounts));
    row.kre = account_number(1 + r.below(accounts));
    row.r_long1 = i % 10 == 0 ? 0 : 1;
    return row;
}

// --- Our side -------------------------------------------------------------------------

// Adds `count` rows to a file in one transaction; `fill` sets row i (from 1).
void fill_file(FileId file, std::uint32_t count,
               const std::function<void(dict::ThreadRecords&, std::uint32_t)>& fill) {
    dict::FileUse use(file);
    dict::FileManager& f = use.file();
    if (!f.ensure_open()) die("a file did not open");
    tps::TableTransaction tx;
    if (!tx.logout(std::chrono::seconds(2), {&f.table()}).ok()) die("no transaction");
    for (std::uint32_t i = 1; i <= count; ++i) {
        dict::clear_record(file, dict::thread_records().bytes(file).data());
        fill(dict::thread_records(), i);
        f.to_engine();
        if (!f.table().add().ok()) die("adding row " + std::to_string(i) + " failed");
    }
    if (!tx.commit().ok()) die("the commit failed");
}

double fill_ours(const std::string& dir, const Options& o) {
    std::filesystem::create_directories(dir);
    dict::globals().set_database_path(dir + "/");
    const auto start = Clock::now();
    fill_file(FileId::SBY, o.accounts, [](dict::ThreadRecords& r, std::uint32_t i) {
        r.SBY.set_KOD(i);
        r.SBY.set_NOM(account_number(i));
        r.SBY.set_NAME(platform::utf8_to_ansi("Счет учета N" + std::to_string(i)));
        r.SBY.set_PRI(platform::utf8_to_ansi(type_of(i)));
        r.SBY.set_VAL(i % 10 == 0 ? "USD" : "RUR");
    });
    fill_file(FileId::JOP, o.ops, [&](dict::ThreadRecords& r, std::uint32_t i) {
        const JopRow row = operation(i, o.accounts);
        dict::JopRecord& op = r.JOP;
        op.set_KOD(row.kod);
        op.set_DATE1(row.day);
        op.set_K_OP(row.k_op);
        op.set_DEB(row.deb);
        op.set_KRE(row.kre);
        op.set_VAL(platform::utf8_to_ansi(row.val));
        op.set_KURS(row.kurs);
        op.set_SUMMA_V(row.summa_v);
        op.set_SUMMA(row.summa);
        op.set_K_GTV(row.k_gtv);
        op.set_K_TOV(row.k_tov);
        op.set_K_PRO(row.k_pro);
        op.set_K_STR(row.k_str);
        op.set_NAME(platform::utf8_to_ansi(row.name));
        op.set_R_LONG1(row.r_long1);
        op.set_R_STR1(platform::utf8_to_ansi(row.r_str1));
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

constexpr const char* kSchema =
    "CREATE TABLE jop(kod INTEGER NOT NULL, date1 INTEGER, k_op INTEGER, deb TEXT, kre TEXT,"
    " val TEXT, kurs REAL, summa_v REAL, summa REAL, k_gtv INTEGER, k_tov INTEGER,"
    " k_pro INTEGER, k_str INTEGER, name TEXT, r_long1 INTEGER, r_long2 INTEGER,"
    " r_real1 REAL, r_real2 REAL, r_str1 TEXT, r_str2 TEXT);"
    "CREATE UNIQUE INDEX jop_key1 ON jop(kod);"
    "CREATE INDEX jop_key2 ON jop(date1);"
    "CREATE INDEX jop_key3 ON jop(summa);"
    "CREATE INDEX jop_key4 ON jop(k_gtv);"
    "CREATE INDEX jop_key5 ON jop(k_str);"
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

class Sqlite {
  public:
    explicit Sqlite(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) die("sqlite open");
        exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
    }
    ~Sqlite() { sqlite3_close(db_); }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK)
            die(std::string("sqlite: ") + (error ? error : "?"));
    }
    sqlite3_stmt* prepare(const char* sql, const char** tail = nullptr) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, tail) != SQLITE_OK)
            die(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
        return s;
    }
    // Runs each statement of `sql` with ?1 and ?2 bound where they occur.
    void run(const char* sql, std::int64_t one, std::int64_t two) {
        const char* next = sql;
        while (next && *next) {
            const char* tail = nullptr;
            sqlite3_stmt* s = prepare(next, &tail);
            if (s) {
                if (sqlite3_bind_parameter_count(s) >= 1) sqlite3_bind_int64(s, 1, one);
                if (sqlite3_bind_parameter_count(s) >= 2) sqlite3_bind_int64(s, 2, two);
                int rc;
                while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
                }
                if (rc != SQLITE_DONE) die(std::string("sqlite step: ") + sqlite3_errmsg(db_));
                sqlite3_finalize(s);
            }
            next = tail;
        }
    }
    sqlite3* db() { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

void bind_text(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

double fill_sqlite(const std::string& path, const Options& o) {
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-journal");
    const auto start = Clock::now();
    Sqlite db(path);
    db.exec(kSchema);
    db.exec("BEGIN");
    sqlite3_stmt* account =
        db.prepare("INSERT INTO sby(kod, pri, nom, name, val) VALUES(?,?,?,?,?)");
    for (std::uint32_t i = 1; i <= o.accounts; ++i) {
        sqlite3_bind_int64(account, 1, i);
        bind_text(account, 2, type_of(i));
        bind_text(account, 3, account_number(i));
        bind_text(account, 4, "Счет учета N" + std::to_string(i));
        bind_text(account, 5, i % 10 == 0 ? "USD" : "RUR");
        if (sqlite3_step(account) != SQLITE_DONE) die("sqlite insert sby");
        sqlite3_reset(account);
    }
    sqlite3_finalize(account);
    sqlite3_stmt* insert =
        db.prepare("INSERT INTO jop VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (std::uint32_t i = 1; i <= o.ops; ++i) {
        const JopRow r = operation(i, o.accounts);
        sqlite3_bind_int64(insert, 1, r.kod);
        sqlite3_bind_int64(insert, 2, r.day);
        sqlite3_bind_int64(insert, 3, r.k_op);
        bind_text(insert, 4, r.deb);
        bind_text(insert, 5, r.kre);
        bind_text(insert, 6, r.val);
        sqlite3_bind_double(insert, 7, r.kurs);
        sqlite3_bind_double(insert, 8, r.summa_v);
        sqlite3_bind_double(insert, 9, r.summa);
        sqlite3_bind_int64(insert, 10, r.k_gtv);
        sqlite3_bind_int64(insert, 11, r.k_tov);
        sqlite3_bind_int64(insert, 12, r.k_pro);
        sqlite3_bind_int64(insert, 13, r.k_str);
        bind_text(insert, 14, r.name);
        sqlite3_bind_int64(insert, 15, r.r_long1);
        sqlite3_bind_int64(insert, 16, r.r_long2);
        sqlite3_bind_double(insert, 17, r.r_real1);
        sqlite3_bind_double(insert, 18, r.r_real2);
        bind_text(insert, 19, r.r_str1);
        bind_text(insert, 20, r.r_str2);
        if (sqlite3_step(insert) != SQLITE_DONE) die("sqlite insert jop");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    db.exec("COMMIT");
    return seconds_since(start);
}

double build_sqlite(const std::string& path, const reports::BalanceRange& range) {
    const auto start = Clock::now();
    Sqlite db(path);
    db.exec("BEGIN");
    db.run(kBuild, range.from, range.to);
    db.exec("COMMIT");
    return seconds_since(start);
}

Sheet sheet_sqlite(const std::string& path) {
    Sqlite db(path);
    sqlite3_stmt* s = db.prepare("SELECT * FROM bal ORDER BY pri, nom");
    Sheet out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        reports::BalanceAmounts a{};
        for (int k = 0; k < reports::kBalanceAmounts; ++k)
            a[k] = sqlite3_column_double(s, 2 + k);
        out[{reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
             reinterpret_cast<const char*>(sqlite3_column_text(s, 1))}] = a;
    }
    sqlite3_finalize(s);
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
        const double ratio = q > 0 ? e / q : 0;
        table_row(widths, {what, fixed(e, 3), fixed(q, 3), fixed(ratio, 2),
                           std::string(ratio <= target ? "" : "! ") + fixed(target, 2)});
    };
    std::printf("operations: %u (read by the build: %lld), accounts: %u, rows built: %zu\n\n",
                o.ops, static_cast<long long>(read), o.accounts, sheet_e.size());
    table_row(widths, {"scenario", "engine", "sqlite", "ratio", "target"});
    table_row(widths, {std::string(40, '-'), std::string(12, '-'), std::string(12, '-'),
                       std::string(6, '-'), std::string(6, '-')});
    row("fill the books, one transaction (s)", fill_e, fill_q, 99);
    row("build the sheet (s)", build_e[0], build_q[0], 1);
    row("build the sheet again (s)", build_e[1], build_q[1], 1);
    return 0;
}

}  // namespace
}  // namespace fb::bench

int main(int argc, char** argv) {
    fb::bench::Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--ops" && has_value) {
            o.ops = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--accounts" && has_value) {
            o.accounts = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--dir" && has_value) {
            o.dir = argv[++i];
        } else if (a == "--reuse") {
            o.reuse = true;
        } else {
            std::fprintf(
                stderr,
                "usage: fb_sheet_bench [--ops N] [--accounts N] [--dir FOLDER] [--reuse]\n");
            return 2;
        }
    }
    return fb::bench::run(o);
}
