// fb_list_bench: the goods list "tvr_tab" over a large goods file, driven
// headless as a person would use it, with the rows each action reads from the
// files and its wall time.
//
//   fb_list_bench [--rows N] [--dir FOLDER]
//
// Fills FOLDER (default /tmp/fb_list_bench) with a goods file of N rows
// (default 100 000, one transaction) and ten groups, opens tvr_tab on a
// procedure thread of its own and plays: open, the locator to the middle
// code, PageDown ten times, End, a name search that many rows match (one in
// ten), one that three rows match, one that none matches, and the reset.
// Rows read are the reads of the list thread's goods and groups managers
// (each shown row looks its group up). While each action runs, a second
// thread asks the desktop for the windows' views again and again, as the Qt
// renderer's GUI thread does; the longest of those waits shows whether the
// action held the desktop (and so the GUI) up.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/data_files.h"
#include "bench/program.h"
#include "bench/window_bench.h"
#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "lists/goods.h"
#include "lists/tvr_tab.h"
#include "ui/desktop.h"
#include "ui/headless_driver.h"
#include "ui/procedure.h"
#include "ui/text.h"

namespace fb::bench {
namespace {

struct Options {
    std::uint32_t rows = 100000;
    std::string dir = "/tmp/fb_list_bench";
};

constexpr int kGroups = 10;
constexpr const char* kRareName = "Редкая марка";
const char* const kNames[] = {"Хлеб ржаной",  "Молоко",         "Сыр твердый",  "Билет на автобус",
                              "Мыло",         "Чай черный",     "Кофе молотый", "Яблоки",
                              "Бензин АИ-95", "Интернет, тариф"};

// The three rows whose name holds the rare fragment.
bool rare(std::uint32_t i, std::uint32_t rows) {
    return i == rows / 100 || i == rows / 2 || i == rows - rows / 100;
}

// The groups and the goods, each file created as the program creates it; the
// goods are added in one transaction.
double fill(const Options& o) {
    for (const char* suffix : {"!tvr.tps", "!gtv.tps"})
        std::filesystem::remove(o.dir + "/" + suffix);
    const auto start = Clock::now();
    dict::FileUse groups(dict::FileId::GTV);
    dict::ThreadRecords& r = dict::thread_records();
    for (int g = 1; g <= kGroups; ++g) {
        r.GTV.clear();
        r.GTV.set_KOD(g);
        r.GTV.set_NAME1(ui::ansi(std::string("Группа ") + kNames[g - 1]));
        if (!groups.file().insert()) die("adding a group failed");
    }
    std::vector<std::string> names;
    for (const char* n : kNames)
        names.push_back(ui::ansi(n));
    const std::string rare_name = ui::ansi(kRareName);
    fill_file(dict::FileId::TVR, o.rows, [&](dict::ThreadRecords& r, std::uint32_t i) {
        r.TVR.set_KOD(static_cast<std::int32_t>(i));
        r.TVR.set_ZENA(static_cast<double>(i % 1000) * 1.25 + 0.5);
        r.TVR.set_R_LONG1(static_cast<std::int32_t>(i % kGroups + 1));
        const std::string& name = rare(i, o.rows) ? rare_name : names[i % kGroups];
        r.TVR.set_NAME1(name + " N" + std::to_string(i));
    });
    return seconds_since(start);
}

// The list thread's managers, published by the procedure when it starts.
std::atomic<dict::FileManager*> g_goods{nullptr};
std::atomic<dict::FileManager*> g_groups{nullptr};

void run_measured_tvr_tab(const std::string&) {
    g_goods = &dict::file_manager(dict::FileId::TVR);
    g_groups = &dict::file_manager(dict::FileId::GTV);
    lists::run_tvr_tab();
}

struct Figures {
    std::string action;
    std::uint64_t goods_reads = 0, group_reads = 0;
    double ms = 0;
    double longest_view_wait_ms = 0;
    std::size_t rows_shown = 0;
    std::string first_code;
};

class Bench {
  public:
    explicit Bench(ui::HeadlessDriver& driver) : driver_(driver) {}

    // Runs one action, which waits until the list has settled.
    void measure(const std::string& action, const std::function<std::string()>& body) {
        const std::uint64_t goods = g_goods ? g_goods.load()->reads() : 0;
        const std::uint64_t groups = g_groups ? g_groups.load()->reads() : 0;
        const ActionTime t = time_action(poller_, action, body);
        Figures f;
        f.action = action;
        f.ms = t.ms;
        f.longest_view_wait_ms = t.view_wait_ms;
        // Read after the list settled: the list thread waits for input, and the
        // desktop's lock orders its counts before this read.
        f.goods_reads = g_goods.load()->reads() - goods;
        f.group_reads = g_groups.load()->reads() - groups;
        const auto rows = driver_.rows();
        f.rows_shown = rows.size();
        f.first_code = rows.empty() ? "-" : rows.front().front();
        figures_.push_back(f);
    }

    void print(const Options& o, double fill_s) const {
        std::printf("goods file: %u rows, %d groups, filled in %.3f s; page %d rows\n\n", o.rows,
                    kGroups, fill_s, page_);
        const std::vector<int> widths = {34, 10, 11, 5, 9, 9, 14};
        table_head(widths, {"action", "goods read", "groups read", "shown", "first row",
                            "time (ms)", "view wait (ms)"});
        for (const Figures& f : figures_)
            table_row(widths, {f.action, std::to_string(f.goods_reads),
                               std::to_string(f.group_reads), std::to_string(f.rows_shown),
                               f.first_code, fixed(f.ms, 3), fixed(f.longest_view_wait_ms, 3)});
    }

    void set_page(int page) { page_ = page; }

  private:
    ui::HeadlessDriver& driver_;
    ViewPoller poller_;
    std::vector<Figures> figures_;
    int page_ = 0;
};

int run(const Options& o) {
    std::filesystem::create_directories(o.dir);
    dict::globals().set_database_path(o.dir + "/");
    const double fill_s = fill(o);
    dict::free_thread_managers();

    lists::register_goods_procedures();
    ui::register_procedure("tvr_tab_measured", run_measured_tvr_tab);
    dict::globals().LIST_MODE_TVR = 1;  // as the main menu opens it
    ui::HeadlessDriver driver;
    driver.set_settle_timeout(std::chrono::minutes(10));
    Bench b(driver);

    b.measure("open the list", [&] { return driver.call("tvr_tab_measured"); });
    b.set_page(static_cast<int>(driver.rows().size()));
    const std::string middle = std::to_string(o.rows / 2);
    b.measure("locator to " + middle, [&] { return driver.type("?Browse:1", middle); });
    check(driver.focus("?Browse:1"));
    for (int i = 1; i <= 10; ++i)
        b.measure("PageDown " + std::to_string(i), [&] { return driver.key("PageDown"); });
    b.measure("End", [&] { return driver.key("End"); });
    struct Search {
        const char* label;
        const char* fragment;
    };
    const Search searches[] = {{"search \"хлеб\" (1 row in 10)", "хлеб"},
                               {"search \"редкая\" (3 rows)", "редкая"},
                               {"search \"нет такого\" (no row)", "нет такого"}};
    for (const Search& s : searches) {
        check(driver.type("?NAME_P", s.fragment));
        b.measure(s.label, [&] { return driver.press("Поиск"); });
    }
    b.measure("reset the search", [&] { return driver.press("Сброс результатов поиска"); });
    b.print(o, fill_s);
    check(driver.press("&Закрыть"));
    return 0;
}

}  // namespace
}  // namespace fb::bench

int main(int argc, char** argv) {
    fb::bench::Options o;
    fb::bench::CommandLine args("fb_list_bench", "[--rows N] [--dir FOLDER]");
    args.number("--rows", o.rows);
    args.text("--dir", o.dir);
    if (!args.parse(argc, argv)) return 1;
    if (o.rows < 1000) o.rows = 1000;
    return fb::bench::run(o);
}
