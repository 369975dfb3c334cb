// fb_bench: the engine and SQLite side by side on the same JOP-shaped work.
//
//   fb_bench [--quick] [--rows N] [--big N] [--durable N] [--gets N] [--dir FOLDER]
//
// Defaults: 100 000 rows for the scenarios, 1 000 000 for the large load
// (run in a child process per side, which also gives its peak memory),
// 2 000 durable adds, 100 000 gets. --quick makes a run of well under a
// minute (20 000 / 100 000 / 300 / 20 000).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bench/engine_side.h"
#include "bench/jop_rows.h"
#include "bench/sqlite_side.h"

namespace fb::bench {
namespace {

struct Options {
    std::uint32_t rows = 100000;
    std::uint32_t big = 1000000;
    std::uint32_t durable = 2000;
    std::uint32_t gets = 100000;
    std::string dir = "/tmp/fb_bench";
    std::string child;  // "engine" or "sqlite": run the large load only
};

std::unique_ptr<Side> make_side(const std::string& which, const std::string& dir) {
    if (which == "engine") return make_engine_side(dir);
    return make_sqlite_side(dir);
}

[[noreturn]] void die(const Side& side, const char* what) {
    std::fprintf(stderr, "fb_bench: %s, %s: %s\n", side.name(), what, side.error().c_str());
    std::exit(2);
}

double seconds(const std::function<bool()>& body, const Side& side, const char* what) {
    const auto start = std::chrono::steady_clock::now();
    if (!body()) die(side, what);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The figures of one side.
struct Figures {
    double durable = 0, load = 0, walk_date = 0, walk_amount = 0, gets = 0, update = 0, erase = 0,
           pack = 0, big_load = 0;
    double size_loaded = 0, size_packed = 0, size_big = 0, peak_big = 0;
    std::uint64_t walked = 0;
    double walk_check = 0, get_check = 0;
};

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
    std::printf("%.6f %llu %llu\n", t, static_cast<unsigned long long>(s.file_bytes()),
                static_cast<unsigned long long>(peak_memory()));
    return 0;
}

// Runs the large load of one side in a child process: its time, file size
// and peak resident memory.
void run_big(const std::string& which, const Options& o, Figures& f) {
    int out[2];
    if (pipe(out) != 0) std::exit(2);
    const pid_t pid = fork();
    if (pid < 0) std::exit(2);
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        const std::string big = std::to_string(o.big);
        execl("/proc/self/exe", "fb_bench", "--child", which.c_str(), "--big", big.c_str(), "--dir",
              o.dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "fb_bench: the %s child failed\n", which.c_str());
        std::exit(2);
    }
    unsigned long long size = 0, peak = 0;
    if (std::sscanf(text.c_str(), "%lf %llu %llu", &f.big_load, &size, &peak) != 3) std::exit(2);
    f.size_big = static_cast<double>(size);
    f.peak_big = static_cast<double>(peak);
}

void line(const char* label, double ours, double theirs, const char* unit, double scale,
          double target) {
    const double ratio = theirs > 0 ? ours / theirs : 0;
    std::printf("| %-34s | %12.3f | %12.3f | %6.2f | %s%5.2f |\n", label, ours / scale,
                theirs / scale, ratio, ratio <= target ? " " : "!", target);
    (void)unit;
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
    if (std::fabs(e.walk_check - q.walk_check) > 1e-6 * std::fabs(q.walk_check) + 1 ||
        std::fabs(e.get_check - q.get_check) > 1e-6 * std::fabs(q.get_check) + 1) {
        std::fprintf(stderr, "fb_bench: the two sides read different amounts\n");
        return 2;
    }

    const double mb = 1024.0 * 1024.0;
    std::printf("rows %u, large load %u, durable adds %u, gets %u\n", o.rows, o.big, o.durable,
                o.gets);
    std::printf("| %-34s | %12s | %12s | %6s | %6s |\n", "scenario", "engine", "sqlite", "ratio",
                "target");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(14, '-').c_str(),
                std::string(14, '-').c_str(), std::string(8, '-').c_str(),
                std::string(8, '-').c_str());
    char label[64];
    std::snprintf(label, sizeof label, "durable adds, %u (s)", o.durable);
    line(label, e.durable, q.durable, "s", 1, 1.5);
    std::snprintf(label, sizeof label, "bulk load, %u (s)", o.rows);
    line(label, e.load, q.load, "s", 1, 1.0);
    std::snprintf(label, sizeof label, "bulk load, %u (s)", o.big);
    line(label, e.big_load, q.big_load, "s", 1, 1.0);
    line("walk by date key (s)", e.walk_date, q.walk_date, "s", 1, 1.0);
    line("walk by amount key (s)", e.walk_amount, q.walk_amount, "s", 1, 1.0);
    std::snprintf(label, sizeof label, "%u gets by unique key (s)", o.gets);
    line(label, e.gets, q.gets, "s", 1, 1.0);
    line("change a field in 10% of rows (s)", e.update, q.update, "s", 1, 1.0);
    line("delete half the rows (s)", e.erase, q.erase, "s", 1, 1.0);
    line("pack / VACUUM (s)", e.pack, q.pack, "s", 1, 99);
    std::snprintf(label, sizeof label, "file after load of %u (MB)", o.rows);
    line(label, e.size_loaded, q.size_loaded, "MB", mb, 1.0);
    line("file after delete + pack (MB)", e.size_packed, q.size_packed, "MB", mb, 1.0);
    std::snprintf(label, sizeof label, "file after load of %u (MB)", o.big);
    line(label, e.size_big, q.size_big, "MB", mb, 1.0);
    std::snprintf(label, sizeof label, "peak memory, load of %u (MB)", o.big);
    line(label, e.peak_big, q.peak_big, "MB", mb, 99);
    std::printf("engine peak memory target: below 200 MB (%s)\n",
                e.peak_big < 200 * mb ? "met" : "missed");
    std::filesystem::remove(o.dir + "/jop.tps");
    std::filesystem::remove(o.dir + "/jop.sqlite");
    return 0;
}

std::uint32_t number(const char* text) {
    return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

}  // namespace
}  // namespace fb::bench

int main(int argc, char** argv) {
    fb::bench::Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--quick") {
            o.rows = 20000;
            o.big = 100000;
            o.durable = 300;
            o.gets = 20000;
        } else if (a == "--rows" && more) {
            o.rows = fb::bench::number(argv[++i]);
        } else if (a == "--big" && more) {
            o.big = fb::bench::number(argv[++i]);
        } else if (a == "--durable" && more) {
            o.durable = fb::bench::number(argv[++i]);
        } else if (a == "--gets" && more) {
            o.gets = fb::bench::number(argv[++i]);
        } else if (a == "--dir" && more) {
            o.dir = argv[++i];
        } else if (a == "--child" && more) {
            o.child = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: fb_bench [--quick] [--rows N] [--big N] [--durable N] "
                         "[--gets N] [--dir FOLDER]\n");
            return 1;
        }
    }
    if (o.rows < 10) o.rows = 10;
    if (!o.child.empty()) return fb::bench::run_child(o);
    return fb::bench::run(o);
}
