// fb_jop_list_bench: the operations journal "jop_tab1" over 1 000 and over
// 1 000 000 operations, driven headless as a person would use it, with the
// rows each action reads and its wall time.
//
//   fb_jop_list_bench [--sizes 1000,1000000] [--dir FOLDER]
//
// For each size, fills FOLDER/<size> (default /tmp/fb_jop_list_bench) with
// the operations (one transaction) and a few hundred accounts, participants,
// counterparties, goods groups and goods, so that every code has a name; then
// opens jop_tab1 on a procedure thread of its own and plays: open, PageDown,
// End, the tab "По дате", the locator to a date, PageDown, the other tabs, a
// filtered search (posted operations only, and a participant's name that one
// operation in a thousand has) and the reset. For each action it reports the
// operations the journal's thread read, the lookups of names behind codes it
// made (the reads of that thread's STR, PRD, GTV, TVR and SBY managers), the
// wall time until the journal had settled, and the longest time another
// thread asking the desktop for the windows' views every 0.2 ms (as the Qt
// renderer's GUI thread does) had to wait meanwhile.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/data_files.h"
#include "bench/jop_rows.h"
#include "bench/program.h"
#include "bench/window_bench.h"
#include "dictionary/day_number.h"
#include "dictionary/globals.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "journal/jop_tab1.h"
#include "ui/desktop.h"
#include "ui/headless_driver.h"
#include "ui/procedure.h"
#include "ui/text.h"

namespace fb::bench {
namespace {

using dict::FileId;

struct Options {
    std::vector<std::uint32_t> sizes = {1000, 1000000};
    std::string dir = "/tmp/fb_jop_list_bench";
};

constexpr int kAccounts = 300, kParticipants = 400, kCounterparties = 300, kGroups = 200,
              kGoods = 300;
// The participant whose name the filtered search looks for: every thousandth
// operation (all of them posted) is hers.
constexpr int kRareParticipant = kParticipants + 1;
constexpr std::uint32_t kRareEvery = 1000;

double fill(const std::string& dir, std::uint32_t rows) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    dict::globals().set_database_path(dir + "/");
    const auto start = Clock::now();
    fill_plan(kAccounts);
    fill_file(FileId::STR, kRareParticipant, [](dict::ThreadRecords& r, std::uint32_t i) {
        r.STR.set_KOD(static_cast<std::int32_t>(i));
        r.STR.set_NAME1(ui::ansi(i == kRareParticipant ? "Редкая Исполнительница"
                                                       : "Исполнитель N" + std::to_string(i)));
    });
    fill_file(FileId::PRD, kCounterparties, [](dict::ThreadRecords& r, std::uint32_t i) {
        r.PRD.set_KOD(static_cast<std::int32_t>(i));
        r.PRD.set_NAME1(ui::ansi("Контрагент N" + std::to_string(i)));
    });
    fill_file(FileId::GTV, kGroups, [](dict::ThreadRecords& r, std::uint32_t i) {
        r.GTV.set_KOD(static_cast<std::int32_t>(i));
        r.GTV.set_NAME1(ui::ansi("Группа товаров N" + std::to_string(i)));
    });
    fill_file(FileId::TVR, kGoods, [](dict::ThreadRecords& r, std::uint32_t i) {
        r.TVR.set_KOD(static_cast<std::int32_t>(i));
        r.TVR.set_R_LONG1(static_cast<std::int32_t>(1 + i % kGroups));
        r.TVR.set_NAME1(ui::ansi("Товар N" + std::to_string(i)));
    });
    const std::int32_t first_day = *dict::day_number(2005, 1, 1);
    const std::int32_t days = *dict::day_number(2024, 12, 31) - first_day + 1;
    const std::string name = ui::ansi("Операция N");
    fill_file(FileId::JOP, rows, [&](dict::ThreadRecords& r, std::uint32_t i) {
        Random random(0xA11CE000ULL + i);
        dict::JopRecord& op = r.JOP;
        op.set_KOD(i);
        op.set_DATE1(first_day + static_cast<std::int32_t>(random.below(days)));
        op.set_K_OP(static_cast<std::int16_t>(1 + random.below(2)));
        op.set_DEB(plan_number(1 + random.below(kAccounts)));
        op.set_KRE(plan_number(1 + random.below(kAccounts)));
        const bool usd = random.below(10) == 0;
        op.set_VAL(usd ? "USD" : "RUR");
        op.set_SUMMA_V(static_cast<double>(1 + random.below(10000000)) / 100.0);
        op.set_KURS(usd ? 60.0 + static_cast<double>(random.below(400000)) / 10000.0 : 1.0);
        op.set_SUMMA(op.SUMMA_V() * op.KURS());
        op.set_K_GTV(static_cast<std::int16_t>(1 + random.below(kGroups)));
        op.set_K_TOV(static_cast<std::int16_t>(1 + random.below(kGoods)));
        op.set_K_PRO(static_cast<std::int16_t>(1 + random.below(kCounterparties)));
        op.set_K_STR(i % kRareEvery == 0
                         ? kRareParticipant
                         : static_cast<std::int32_t>(1 + random.below(kParticipants)));
        op.set_NAME(name + std::to_string(i));
        op.set_R_LONG1(i % 2 == 0 ? 1 : 0);
    });
    return seconds_since(start);
}

// The journal thread's managers, published by the procedure when it starts.
std::atomic<dict::ThreadManagers*> g_managers{nullptr};

void run_measured_jop_tab1(const std::string&) {
    g_managers = &dict::thread_managers();
    journal::run_jop_tab1();
    g_managers = nullptr;
}

std::uint64_t reads(FileId file) {
    dict::ThreadManagers* m = g_managers.load();
    return m ? m->file(file).reads() : 0;
}

std::uint64_t lookups() {
    std::uint64_t n = 0;
    for (FileId f : {FileId::STR, FileId::PRD, FileId::GTV, FileId::TVR, FileId::SBY})
        n += reads(f);
    return n;
}

struct Figures {
    std::uint64_t rows = 0, lookups = 0;
    double ms = 0, view_wait_ms = 0;
    std::size_t shown = 0;
};

struct Run {
    std::uint32_t size = 0;
    double fill_s = 0;
    std::vector<std::string> actions;
    std::map<std::string, Figures> figures;
};

Run measure_size(const Options& o, std::uint32_t size) {
    Run run;
    run.size = size;
    run.fill_s = fill(o.dir + "/" + std::to_string(size), size);
    dict::free_thread_managers();

    ui::HeadlessDriver driver;
    driver.set_settle_timeout(std::chrono::minutes(10));
    ViewPoller poller;
    auto measure = [&](const std::string& action, const std::function<std::string()>& body) {
        const std::uint64_t rows = reads(FileId::JOP), looked = lookups();
        const ActionTime t = time_action(poller, action, body);
        Figures f;
        f.ms = t.ms;
        f.view_wait_ms = t.view_wait_ms;
        // Read after the journal settled: its thread waits for input, and the
        // desktop's lock orders its counts before these reads.
        f.rows = reads(FileId::JOP) - rows;
        f.lookups = lookups() - looked;
        f.shown = driver.rows().size();
        run.actions.push_back(action);
        run.figures[action] = f;
    };

    measure("open the journal", [&] { return driver.call("jop_tab1_measured"); });
    check(driver.focus("?Browse:1"));
    measure("PageDown", [&] { return driver.key("PageDown"); });
    measure("End", [&] { return driver.key("End"); });
    measure("tab \"По дате\"", [&] { return driver.tab(2); });
    measure("locate 15/06/2015", [&] { return driver.type("?Browse:1", "15/06/2015"); });
    check(driver.focus("?Browse:1"));
    measure("PageDown ", [&] { return driver.key("PageDown"); });
    measure("tab \"По сумме\"", [&] { return driver.tab(3); });
    measure("tab \"По группе товаров(услуг)\"", [&] { return driver.tab(4); });
    measure("tab \"По сотруднику\"", [&] { return driver.tab(5); });
    measure("tab \"В порядке выполнения\"", [&] { return driver.tab(1); });
    check(driver.focus("?Browse:1"));
    check(driver.key("Home"));
    check(driver.press("Проведены"));
    check(driver.type("?n", "1"));
    check(driver.type("?NAME_P", "редкая"));
    measure("search: posted, 1 in 1000", [&] { return driver.press("Поиск"); });
    measure("reset the search", [&] { return driver.press("Сброс результатов поиска"); });
    check(driver.press("&Закрыть"));
    return run;
}

void print(const std::vector<Run>& runs) {
    for (const Run& r : runs)
        std::printf("%u operations: filled in %.3f s\n", r.size, r.fill_s);
    std::printf("\n");
    std::vector<int> widths = {35};
    std::vector<std::string> head = {"action"};
    for (const Run& r : runs) {
        const std::string n = std::to_string(r.size);
        for (const std::string& h : {"rows " + n, "lookups " + n, "ms " + n, "wait ms " + n}) {
            head.push_back(h);
            widths.push_back(std::max<int>(9, static_cast<int>(h.size())));
        }
    }
    table_head(widths, head);
    for (const std::string& action : runs.front().actions) {
        std::vector<std::string> cells = {action};
        for (const Run& r : runs) {
            const Figures& f = r.figures.at(action);
            cells.push_back(std::to_string(f.rows));
            cells.push_back(std::to_string(f.lookups));
            cells.push_back(fixed(f.ms, 3));
            cells.push_back(fixed(f.view_wait_ms, 3));
        }
        table_row(widths, cells);
    }
}

int run(const Options& o) {
    journal::register_journal_list();
    ui::register_procedure("jop_tab1_measured", run_measured_jop_tab1);
    std::vector<Run> runs;
    for (std::uint32_t size : o.sizes)
        runs.push_back(measure_size(o, size));
    print(runs);
    return 0;
}

}  // namespace
}  // namespace fb::bench

int main(int argc, char** argv) {
    fb::bench::Options o;
    fb::bench::CommandLine args("fb_jop_list_bench", "[--sizes 1000,1000000] [--dir FOLDER]");
    args.option("--sizes", 1, [&o](char** values) {
        o.sizes.clear();
        for (const char* p = values[0]; *p;) {
            char* end = nullptr;
            const unsigned long n = std::strtoul(p, &end, 10);
            if (end == p) break;
            if (n >= 1000) o.sizes.push_back(static_cast<std::uint32_t>(n));
            p = *end == ',' ? end + 1 : end;
        }
    });
    args.text("--dir", o.dir);
    if (!args.parse(argc, argv)) return 1;
    if (o.sizes.empty()) o.sizes = {1000};
    return fb::bench::run(o);
}
