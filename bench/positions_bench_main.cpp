// fb_positions_bench: the open currency positions "poz_tab" and the family
// liquidity indicators "Lik_form" over a large accounts plan, driven headless
// as a person would use them, with the accounts each action reads and its
// wall time.
//
//   fb_positions_bench [--accounts N] [--dir FOLDER]
//
// Fills FOLDER (default /tmp/fb_positions_bench) with an accounts plan of N
// accounts (default 10 000, one transaction; active and passive, the six
// currencies, the three liquidity classes, account "1" the capital), sets
// the five rates, then: opens poz_tab on a thread of its own, reads every row
// page by page (PageDown until the last page), End, and closes it; opens
// Lik_form and brings it back from its help window (a refresh). Accounts read
// are the reads of the window thread's SBY manager. While each action runs, a
// second thread asks the desktop for the windows' views again and again, as
// the Qt renderer's GUI thread does; the longest of those waits shows whether
// the action held the desktop (and so the GUI) up.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bench/data_files.h"
#include "bench/program.h"
#include "bench/window_bench.h"
#include "dictionary/globals.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "reports/lik_form.h"
#include "reports/positions_and_liquidity.h"
#include "reports/poz_tab.h"
#include "ui/headless_driver.h"
#include "ui/procedure.h"
#include "ui/text.h"

namespace fb::bench {
namespace {

struct Options {
    std::uint32_t accounts = 10000;
    std::string dir = "/tmp/fb_positions_bench";
};

const char* const kCurrencies[] = {"RUR", "USD", "EUR", "GBP", "CHF", "JPY"};

// The plan in one transaction, the file created as the program creates it.
double fill(const Options& o) {
    std::filesystem::remove(o.dir + "/!sby.tps");
    const auto start = Clock::now();
    const std::string active = ui::ansi("А"), passive = ui::ansi("П");
    fill_file(dict::FileId::SBY, o.accounts, [&](dict::ThreadRecords& records, std::uint32_t i) {
        dict::SbyRecord& r = records.SBY;
        r.set_KOD(i);
        r.set_NOM(std::to_string(i));
        r.set_NAME(ui::ansi("Счет учета N" + std::to_string(i)));
        const bool is_passive = i % 3 == 0 || i == 1;
        r.set_PRI(is_passive ? passive : active);
        r.set_VAL(kCurrencies[i % 6]);
        r.set_R_LONG1(static_cast<std::int32_t>(i / 3 % 3 + 1));
        // Balances mostly on the account's own side, a few across it; rouble
        // turnovers at rates around the ones set below.
        const double amount = static_cast<double>(i % 997) * 10.5 + 100;
        const double rate = i % 6 == 0 ? 1 : 60 + i % 40;
        // Account "1", the family's capital, is the largest.
        const double own = i == 1 ? amount * 1000 : amount;
        const double other = i % 17 == 0 ? amount * 2 : amount / 4;
        r.set_DEB(is_passive ? other : own);
        r.set_KRE(is_passive ? own : other);
        r.set_DEBR((is_passive ? other : own) * rate);
        r.set_KRER((is_passive ? own : other) * rate);
    });
    return seconds_since(start);
}

// The window thread's SBY manager, published by the procedure when it starts.
std::atomic<dict::FileManager*> g_accounts{nullptr};

void measured(void (*run)()) {
    g_accounts = &dict::file_manager(dict::FileId::SBY);
    run();
    g_accounts = nullptr;
}

struct Figures {
    std::string action;
    std::uint64_t reads = 0;
    std::string rows;  // rows shown (the walk: distinct rows seen); "-" without a list
    double ms = 0, wait_ms = 0;
};

class Bench {
  public:
    explicit Bench(ui::HeadlessDriver& driver) : driver_(driver) {}

    // Runs one action, which waits until the window has settled; `rows`
    // gives the rows it counts (the rows shown when empty).
    void measure(const std::string& action, const std::function<std::string()>& body,
                 const std::function<std::size_t()>& rows = {}) {
        dict::FileManager* before_manager = g_accounts;
        const std::uint64_t before = before_manager ? before_manager->reads() : 0;
        const ActionTime t = time_action(poller_, action, body);
        // Read after the window settled: its thread waits for input, and the
        // desktop's lock orders its counts before this read.
        dict::FileManager* m = g_accounts;
        Figures f{.action = action,
                  .reads = m ? m->reads() - (m == before_manager ? before : 0) : 0,
                  .rows = rows                        ? std::to_string(rows())
                          : driver_.find("?Browse:1") ? std::to_string(driver_.rows().size())
                                                      : std::string("-"),
                  .ms = t.ms,
                  .wait_ms = t.view_wait_ms};
        figures_.push_back(f);
    }

    void print(const Options& o, double fill_s) const {
        std::printf("accounts plan: %u accounts, filled in %.3f s\n\n", o.accounts, fill_s);
        const std::vector<int> widths = {34, 13, 13, 11, 14};
        table_head(widths, {"action", "accounts read", "rows", "time (ms)", "view wait (ms)"});
        for (const Figures& f : figures_)
            table_row(widths, {f.action, std::to_string(f.reads), f.rows, fixed(f.ms, 3),
                               fixed(f.wait_ms, 3)});
    }

  private:
    ui::HeadlessDriver& driver_;
    ViewPoller poller_;
    std::vector<Figures> figures_;
};

int run(const Options& o) {
    std::filesystem::create_directories(o.dir);
    dict::globals().set_database_path(o.dir + "/");
    const double fill_s = fill(o);
    dict::free_thread_managers();

    reports::register_positions_and_liquidity();
    ui::register_procedure("poz_tab_measured",
                           [](const std::string&) { measured(reports::run_poz_tab); });
    ui::register_procedure("Lik_form_measured",
                           [](const std::string&) { measured(reports::run_lik_form); });
    dict::Globals& g = dict::globals();
    g.K_USD = 91.5, g.K_EUR = 99.75, g.K_GBP = 115.2, g.K_JPY = 0.61, g.K_CHF = 0;
    g.REPORT_ERROR = 0;

    ui::HeadlessDriver driver;
    driver.set_settle_timeout(std::chrono::minutes(10));
    Bench b(driver);

    b.measure("open the positions", [&] { return driver.call("poz_tab_measured"); });
    check(driver.focus("?Browse:1"));
    // Every row, a page at a time, until the last row shown stays the same.
    std::set<std::string> seen;
    int pages = 0;
    const auto remember = [&] {
        for (const auto& row : driver.rows())
            if (row.size() > 1) seen.insert(row[1]);
    };
    remember();
    b.measure(
        "every row, PageDown to the end",
        [&] {
            std::string last;
            for (;;) {
                const auto rows = driver.rows();
                if (rows.empty()) return std::string("no rows");
                if (rows.back()[1] == last) return std::string();
                last = rows.back()[1];
                if (auto e = driver.key("PageDown"); !e.empty()) return e;
                ++pages;
                remember();
            }
        },
        [&] { return seen.size(); });
    if (seen.size() != o.accounts) die("the walk saw " + std::to_string(seen.size()) + " rows");
    b.measure("End", [&] { return driver.key("End"); });
    b.measure("Home", [&] { return driver.key("Home"); });
    b.measure("refresh (back from its help)", [&] {
        if (auto e = driver.press("&Help"); !e.empty()) return e;
        return driver.press("Закрыть");
    });
    check(driver.press("&Закрыть"));

    b.measure("open the liquidity indicators", [&] { return driver.call("Lik_form_measured"); });
    const std::string ratios =
        driver.text("?N_LAM1") + " / " + driver.text("?N_LAT") + " / " + driver.text("?N_LOT");
    b.measure("refresh (back from its help)", [&] {
        if (auto e = driver.press("&Help"); !e.empty()) return e;
        return driver.press("Закрыть");
    });
    check(driver.press("&Закрыть"));
    b.print(o, fill_s);
    std::printf("\n%d PageDowns; ratios shown: %s\n", pages, ratios.c_str());
    return 0;
}

}  // namespace
}  // namespace fb::bench

int main(int argc, char** argv) {
    fb::bench::Options o;
    fb::bench::CommandLine args("fb_positions_bench", "[--accounts N] [--dir FOLDER]");
    args.number("--accounts", o.accounts);
    args.text("--dir", o.dir);
    if (!args.parse(argc, argv)) return 1;
    if (o.accounts < 10) o.accounts = 10;
    return fb::bench::run(o);
}
