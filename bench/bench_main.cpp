// fb_bench: the engine and SQLite side by side on the same JOP-shaped work.
//
//   fb_bench [--quick] [--rows N] [--big N] [--durable N] [--gets N] [--dir FOLDER]
//
// Defaults: 100 000 rows for the scenarios, 1 000 000 for the large load
// (run in a child process per side, which also gives its peak memory),
// 2 000 durable adds, 100 000 gets. --quick makes a run of well under a
// minute (20 000 / 100 000 / 300 / 20 000).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/engine_side.h"
#include "bench/jop_rows.h"
#include "bench/program.h"
#include "bench/sqlite_side.h"
#include "bench/table.h"

namespace fb::bench {
namespace {

// The defaults are those of the usage comment; main overrides them from the command line and
// raises rows to at least 10.
struct Options {
    std::uint32_t rows = 100000;
    std::uint32_t big = 1000000;
    std::uint32_t durable = 2000;
    std::uint32_t gets = 100000;
    std::string dir = "/tmp/fb_bench";
    std::string child;  // "engine" or "sqlite": run the large load only
};

// Any name other than "engine" gives the SQLite side, so an unknown --child value runs SQLite.
std::unique_ptr<Side> make_side(const std::string& which, const std::string& dir) {
    if (which == "engine") return make_engine_side(dir);
    return make_sqlite_side(dir);
}

[[noreturn]] void die(const Side& side, const char* what) {
    bench::die(std::string(side.name()) + ", " + what + ": " + side.error());
}

// Times body from just before its call to after it returns. A false result ends the program with
// the side's error instead of giving a time.
double seconds(const std::function<bool()>& body, const Side& side, const char* what) {
    const auto start = Clock::now();
    if (!body()) die(side, what);
    return seconds_since(start);
}

// The figures of one side.
struct Figures {
    // Times are in seconds. The sizes and the peak are in bytes until line divides them for the
    // table.
    double durable = 0, load = 0, walk_date = 0, walk_amount = 0, gets = 0, update = 0, erase = 0,
           pack = 0, big_load = 0;
    double size_loaded = 0, size_packed = 0, size_big = 0, peak_big = 0;
    // walked and the two checks come from the reads; run compares the checks across the two sides
    // to catch sides that read different data.
    std::uint64_t walked = 0;
    double walk_check = 0, get_check = 0;
};

// Picks min(count, rows) distinct codes from 1 to rows by shuffling only the first count places of
// 1..rows, where place i swaps with place i plus r.below(rows - i). With rows 10 and count 1 only
// the first place is drawn, and a count above rows is cut down to rows.
std::vector<std::uint32_t> distinct_kods(std::uint32_t rows, std::uint32_t count,
                                         std::uint64_t seed) {
    std::vector<std::uint32_t> all(rows);
    std::iota(all.begin(), all.end(), 1u);
    Random r(seed);
    for (std::uint32_t i = 0; i < count && i < rows; ++i)
        std::swap(all[i], all[i + r.below(rows - i)]);
    all.resize(std::min(count, rows));
    return all;
}

// The durable adds and the bulk load each start from a freshly created file. The remaining
// scenarios reopen the loaded file and run in order, so the update and delete sets fall on rows
// that the load made.
Figures run_side(const std::string& which, const Options& o) {
    auto side = make_side(which, o.dir);
    Side& s = *side;
    Figures f;
    if (!s.create()) die(s, "create");
    f.durable = seconds([&] { return s.durable_adds(1, o.durable); }, s, "durable adds");
    if (!s.close()) die(s, "close");

    if (!s.create()) die(s, "create");
    f.load = seconds([&] { return s.bulk_load(1, o.rows); }, s, "bulk load");
    if (!s.close()) die(s, "close");
    f.size_loaded = static_cast<double>(s.file_bytes());

    // Opened again, as a program would at its next start.
    if (!s.open()) die(s, "open");
    std::uint64_t rows = 0;
    double check = 0;
    f.walk_date = seconds([&] { return s.walk(0, rows, check); }, s, "walk by date");
    f.walked = rows;
    f.walk_check = check;
    f.walk_amount = seconds([&] { return s.walk(1, rows, check); }, s, "walk by amount");
    // Both walks must visit every loaded row; a failed or partial read would break this.
    if (rows != o.rows || f.walked != o.rows) die(s, "a walk missed rows");
    std::vector<std::uint32_t> probe(o.gets);
    Random r(77);
    for (auto& k : probe)
        k = 1 + static_cast<std::uint32_t>(r.below(o.rows));
    f.gets = seconds([&] { return s.gets(probe, f.get_check); }, s, "gets");
    const auto tenth = distinct_kods(o.rows, o.rows / 10, 11);
    f.update = seconds([&] { return s.update(tenth); }, s, "update");
    const auto half = distinct_kods(o.rows, o.rows / 2, 13);
    f.erase = seconds([&] { return s.erase(half); }, s, "delete");
    // The delete codes are distinct, so the count must drop by exactly their number; with 100 000
    // rows, 50 000 remain.
    if (s.count() != o.rows - half.size()) die(s, "count after delete");
    f.pack = seconds([&] { return s.pack(); }, s, "pack");
    if (!s.close()) die(s, "close");
    f.size_packed = static_cast<double>(s.file_bytes());
    return f;
}

// The peak resident memory of this process since its start (VmHWM, which
// unlike ru_maxrss does not carry the parent's figure over the exec).
std::uint64_t peak_memory() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    // Returns 0 when the status file cannot be opened; kb also stays 0 when no VmHWM line is
    // found. The kB figure is turned into bytes at the end.
    if (f == nullptr) return 0;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "VmHWM: %llu kB", &kb) == 1) break;
    }
    std::fclose(f);
    return kb * 1024;
}

// The child's work: the large load alone, in a fresh process.
int run_child(const Options& o) {
    auto side = make_side(o.child, o.dir);
    Side& s = *side;
    if (!s.create()) die(s, "create");
    const double t = seconds([&] { return s.bulk_load(1, o.big); }, s, "large load");
    if (!s.close()) die(s, "close");
    // Prints time, file bytes and peak bytes on one line for run_big to parse.
    std::printf("%.6f %llu %llu\n", t, static_cast<unsigned long long>(s.file_bytes()),
                static_cast<unsigned long long>(peak_memory()));
    return 0;
}

// Runs the large load of one side in a child process: its time, file size
// and peak resident memory.
void run_big(const std::string& which, const Options& o, Figures& f) {
    // Runs this program again with --child, so that main sends it to run_child with the same big
    // count and folder.
    const ChildProcess child =
        start_copy({"fb_bench", "--child", which, "--big", std::to_string(o.big), "--dir", o.dir});
    std::string text;
    if (!finish_copy(child, text)) bench::die("the " + which + " child failed");
    unsigned long long size = 0, peak = 0;
    // Output that does not yield all three numbers ends the bench with status 2.
    if (std::sscanf(text.c_str(), "%lf %llu %llu", &f.big_load, &size, &peak) != 3) std::exit(2);
    f.size_big = static_cast<double>(size);
    f.peak_big = static_cast<double>(peak);
}

// Divides both figures by scale, for example bytes by 1024*1024 to get megabytes, and passes the
// target on to the row.
void line(const char* label, double ours, double theirs, double scale, double target) {
    comparison_row({34, 12, 12, 6, 6}, label, ours / scale, theirs / scale, target, 3);
}

int run(const Options& o) {
    std::filesystem::create_directories(o.dir);
    Figures e, q;
    std::fprintf(stderr, "engine: scenarios on %u rows...\n", o.rows);
    e = run_side("engine", o);
    std::fprintf(stderr, "sqlite: scenarios on %u rows...\n", o.rows);
    q = run_side("sqlite", o);
    std::fprintf(stderr, "large load of %u rows, each side in a child process...\n", o.big);
    run_big("engine", o, e);
    run_big("sqlite", o, q);
    // Each side's checks must agree within one part in a million of SQLite's value, plus 1. For
    // example, a walk check of 1e9 allows a gap of 1001, and any larger gap returns 2 before the
    // table is printed.
    if (std::fabs(e.walk_check - q.walk_check) > 1e-6 * std::fabs(q.walk_check) + 1 ||
        std::fabs(e.get_check - q.get_check) > 1e-6 * std::fabs(q.get_check) + 1) {
        std::fprintf(stderr, "fb_bench: the two sides read different amounts\n");
        return 2;
    }

    const double mb = 1024.0 * 1024.0;
    std::printf("rows %u, large load %u, durable adds %u, gets %u\n", o.rows, o.big, o.durable,
                o.gets);
    table_head({34, 12, 12, 6, 6}, {"scenario", "engine", "sqlite", "ratio", "target"});
    char label[64];
    std::snprintf(label, sizeof label, "durable adds, %u (s)", o.durable);
    line(label, e.durable, q.durable, 1, 1.5);
    std::snprintf(label, sizeof label, "bulk load, %u (s)", o.rows);
    line(label, e.load, q.load, 1, 1.0);
    std::snprintf(label, sizeof label, "bulk load, %u (s)", o.big);
    line(label, e.big_load, q.big_load, 1, 1.0);
    line("walk by date key (s)", e.walk_date, q.walk_date, 1, 1.0);
    line("walk by amount key (s)", e.walk_amount, q.walk_amount, 1, 1.0);
    std::snprintf(label, sizeof label, "%u gets by unique key (s)", o.gets);
    line(label, e.gets, q.gets, 1, 1.0);
    line("change a field in 10% of rows (s)", e.update, q.update, 1, 1.0);
    line("delete half the rows (s)", e.erase, q.erase, 1, 1.0);
    line("pack / VACUUM (s)", e.pack, q.pack, 1, 99);
    std::snprintf(label, sizeof label, "file after load of %u (MB)", o.rows);
    line(label, e.size_loaded, q.size_loaded, mb, 1.0);
    line("file after delete + pack (MB)", e.size_packed, q.size_packed, mb, 1.0);
    std::snprintf(label, sizeof label, "file after load of %u (MB)", o.big);
    line(label, e.size_big, q.size_big, mb, 1.0);
    std::snprintf(label, sizeof label, "peak memory, load of %u (MB)", o.big);
    line(label, e.peak_big, q.peak_big, mb, 99);
    std::printf("engine peak memory target: below 200 MB (%s)\n",
                e.peak_big < 200 * mb ? "met" : "missed");
    // Only the two data files are removed; the folder itself stays.
    std::filesystem::remove(o.dir + "/jop.tps");
    std::filesystem::remove(o.dir + "/jop.sqlite");
    return 0;
}

}  // namespace
}  // namespace fb::bench

int main(int argc, char** argv) {
    fb::bench::Options o;
    fb::bench::CommandLine args(
        "fb_bench", "[--quick] [--rows N] [--big N] [--durable N] [--gets N] [--dir FOLDER]");
    args.option("--quick", 0, [&o](char**) {
        o.rows = 20000;
        o.big = 100000;
        o.durable = 300;
        o.gets = 20000;
    });
    args.number("--rows", o.rows);
    args.number("--big", o.big);
    args.number("--durable", o.durable);
    args.number("--gets", o.gets);
    args.text("--dir", o.dir);
    args.text("--child", o.child);
    if (!args.parse(argc, argv)) return 1;
    // At least 10 rows keeps the update and delete sets from being empty: 10 rows gives 1 update
    // and 5 deletes.
    if (o.rows < 10) o.rows = 10;
    // A child run does only the large load and prints its figures.
    if (!o.child.empty()) return fb::bench::run_child(o);
    return fb::bench::run(o);
}
