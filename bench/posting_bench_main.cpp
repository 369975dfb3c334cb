// fb_posting_bench: posting and un-posting operations as the operation form
// does, every one durable (its own transaction over the accounts and the
// operation, committed before the next), in one program and in two programs
// posting to the same two accounts at once.
//
//   fb_posting_bench [--posts N] [--dir FOLDER]
//
// Fills FOLDER (default /tmp/fb_posting_bench) with two rouble accounts and
// 3N unposted operations between them (one transaction, default N = 1000),
// then measures: one program posting operations 1..N, the same program
// un-posting them again, and two programs (child processes started at the
// same moment) posting N+1..2N and 2N+1..3N. At the end every amount must be
// accounted for: each account's turnovers equal the sum of the operations
// that stand posted, and every operation is in the state its program left
// it in; otherwise the run fails.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "dictionary/error_reporter.h"
#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/recording_message_box.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "journal/posting.h"
#include "tps/table_transaction.h"

namespace fb::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::uint32_t posts = 1000;
    std::string dir = "/tmp/fb_posting_bench";
    // A child: post operations [from, to], after the start signal on go_fd.
    bool child = false;
    std::uint32_t from = 0, to = 0;
    int go_fd = -1;
};

constexpr const char* kDebit = "100";
constexpr const char* kCredit = "200";
// The engine's code for a transaction that could not start in time.
constexpr int kTransactionNotStarted = 48;

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "fb_posting_bench: %s\n", what.c_str());
    std::exit(2);
}

// Amounts in whole kopecks, different for every operation.
std::int64_t kopecks_of(std::uint32_t kod) {
    return 1 + static_cast<std::int64_t>(kod) * 7919 % 1000000;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The message boxes a program would show, printed instead.
class Messages {
  public:
    ~Messages() { print(); }
    bool none() const { return boxes_.count() == 0; }
    void print() {
        for (const auto& b : boxes_.boxes())
            std::fprintf(stderr, "fb_posting_bench: message: %s|%s\n", b.title.c_str(),
                         b.text.c_str());
        boxes_.clear();
    }
    void clear() { boxes_.clear(); }

  private:
    dict::RecordingMessageBox boxes_;
    dict::ScopedMessageBoxHost host_{boxes_};
};

void fill(const Options& o) {
    std::filesystem::create_directories(o.dir);
    for (const char* suffix : {"!sby.tps", "!jop.tps", "tps.tcf"})
        std::filesystem::remove(o.dir + "/" + suffix);
    dict::FileUse sby(dict::FileId::SBY);
    dict::FileUse jop(dict::FileId::JOP);
    dict::ThreadRecords& r = dict::thread_records();
    for (const std::string_view nom : {kDebit, kCredit}) {
        r.SBY.clear();
        r.SBY.set_NOM(nom);
        r.SBY.set_PRI(nom == kDebit ? "\xC0" : "\xCF");  // active, passive
        r.SBY.set_VAL("RUR");
        if (!sby.file().insert()) die("adding an account failed");
    }
    dict::FileManager& f = jop.file();
    if (!f.ensure_open()) die("the journal did not open");
    tps::TableTransaction tx;
    if (!tx.logout(std::chrono::seconds(2), {&f.table()}).ok()) die("no transaction");
    for (std::uint32_t kod = 1; kod <= 3 * o.posts; ++kod) {
        const double amount = static_cast<double>(kopecks_of(kod)) / 100;
        r.JOP.clear();
        r.JOP.set_KOD(kod);
        r.JOP.set_DATE1(static_cast<std::int32_t>(80000 + kod % 3000));
        r.JOP.set_K_OP(2);
        r.JOP.set_DEB(kDebit);
        r.JOP.set_KRE(kCredit);
        r.JOP.set_VAL("RUR");
        r.JOP.set_KURS(1);
        r.JOP.set_SUMMA_V(amount);
        r.JOP.set_SUMMA(amount);
        r.JOP.set_K_GTV(1);
        r.JOP.set_K_TOV(1);
        r.JOP.set_K_PRO(1);
        r.JOP.set_K_STR(1);
        f.to_engine();
        if (!f.table().add().ok()) die("adding an operation failed");
    }
    if (!tx.commit().ok()) die("the commit failed");
}

// Reads each operation of [from, to] into the form's buffer and posts (or
// un-posts) it; the seconds taken. A posting whose transaction could not
// start within its wait (the other program kept the files) is tried again,
// as the person would press the button again; `retries` counts them.
double post_range(std::uint32_t from, std::uint32_t to, bool post, std::uint32_t& retries) {
    Messages messages;
    dict::FileUse sby(dict::FileId::SBY);
    dict::FileUse jop(dict::FileId::JOP);
    if (!sby.file().ensure_open() || !jop.file().ensure_open()) die("the files did not open");
    dict::JopRecord& op = dict::thread_records().JOP;
    retries = 0;
    const auto start = Clock::now();
    for (std::uint32_t kod = from; kod <= to; ++kod) {
        op.set_KOD(kod);
        if (!jop.file().fetch(dict::key_number(dict::keys::JOP::KEY1)))
            die("operation " + std::to_string(kod) + " not found");
        for (;;) {
            const journal::PostingOutcome outcome =
                post ? journal::post_operation() : journal::unpost_operation();
            if (outcome == journal::PostingOutcome::Done) break;
            if (outcome == journal::PostingOutcome::Failed &&
                dict::ErrorReporter::instance().error_code() == kTransactionNotStarted) {
                ++retries;
                messages.clear();
                continue;
            }
            messages.print();
            die("posting operation " + std::to_string(kod) + " failed");
        }
    }
    const double s = seconds_since(start);
    if (!messages.none()) die("messages were shown");
    return s;
}

int run_child(const Options& o) {
    char go = 0;
    if (read(o.go_fd, &go, 1) < 0) return 2;  // returns at the parent's close
    close(o.go_fd);
    std::uint32_t retries = 0;
    const double s = post_range(o.from, o.to, true, retries);
    std::printf("%.6f %u\n", s, retries);
    return 0;
}

// A posting program: started now, posting [from, to] once go_fd reaches its
// end; what it prints comes back through `out`.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child start_child(const Options& o, std::uint32_t from, std::uint32_t to, int go_fd) {
    int out[2];
    if (pipe(out) != 0) die("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) die("fork failed");
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        const std::string f = std::to_string(from), t = std::to_string(to),
                          g = std::to_string(go_fd);
        execl("/proc/self/exe", "fb_posting_bench", "--child", f.c_str(), t.c_str(), g.c_str(),
              "--dir", o.dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    return {pid, out[0]};
}

// The child's own time and its retries, once it has ended.
void wait_child(const Child& c, double& seconds, std::uint32_t& retries) {
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(c.out, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(c.out);
    int status = 0;
    if (waitpid(c.pid, &status, 0) != c.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die("a posting program failed");
    if (std::sscanf(text.c_str(), "%lf %u", &seconds, &retries) != 2)
        die("a posting program reported nothing");
}

// Every amount accounted for: the turnovers against the posted operations.
void verify(const Options& o) {
    Messages messages;
    dict::FileUse sby(dict::FileId::SBY);
    dict::FileUse jop(dict::FileId::JOP);
    dict::ThreadRecords& r = dict::thread_records();
    std::int64_t posted_sum = 0;
    std::uint32_t count = 0;
    for (bool ok = jop.file().first(0, dict::FileManager::Memos::Skip); ok;
         ok = jop.file().next(dict::FileManager::Memos::Skip)) {
        ++count;
        const bool expected = r.JOP.KOD() > o.posts;
        if ((r.JOP.R_LONG1() == 1) != expected)
            die("operation " + std::to_string(r.JOP.KOD()) + " is in the wrong state");
        if (expected) posted_sum += std::llround(r.JOP.SUMMA() * 100);
    }
    if (count != 3 * o.posts) die("operations are missing");
    const auto kopecks = [](double v) { return std::llround(v * 100); };
    r.SBY.set_NOM(kDebit);
    if (!sby.file().fetch(dict::key_number(dict::keys::SBY::KEY2))) die("no debit account");
    if (kopecks(r.SBY.DEB()) != posted_sum || kopecks(r.SBY.DEBR()) != posted_sum ||
        r.SBY.KRE() != 0 || r.SBY.KRER() != 0)
        die("the debit account's turnovers do not match the posted operations");
    r.SBY.set_NOM(kCredit);
    if (!sby.file().fetch(dict::key_number(dict::keys::SBY::KEY2))) die("no credit account");
    if (kopecks(r.SBY.KRE()) != posted_sum || kopecks(r.SBY.KRER()) != posted_sum ||
        r.SBY.DEB() != 0 || r.SBY.DEBR() != 0)
        die("the credit account's turnovers do not match the posted operations");
    std::fprintf(stderr, "every amount accounted for: %u operations, %.2f posted\n", count,
                 static_cast<double>(posted_sum) / 100);
}

void line(const std::string& scenario, std::uint32_t posts, double seconds, std::uint32_t retries) {
    std::printf("| %-44s | %6u | %8.3f | %8.1f | %7.2f | %7u |\n", scenario.c_str(), posts, seconds,
                posts / seconds, 1000 * seconds / posts, retries);
}

int run(const Options& o) {
    const auto fill_start = Clock::now();
    fill(o);
    dict::free_thread_managers();
    std::fprintf(stderr, "%u operations added in %.3f s\n", 3 * o.posts, seconds_since(fill_start));

    std::uint32_t single_retries = 0, back_retries = 0;
    const double single = post_range(1, o.posts, true, single_retries);
    const double back = post_range(1, o.posts, false, back_retries);
    dict::free_thread_managers();  // no file of ours stays open in the children

    int go[2];
    if (pipe(go) != 0) die("pipe failed");
    // Only the reading end reaches the children.
    if (fcntl(go[1], F_SETFD, FD_CLOEXEC) != 0) die("fcntl failed");
    const Child a = start_child(o, o.posts + 1, 2 * o.posts, go[0]);
    const Child b = start_child(o, 2 * o.posts + 1, 3 * o.posts, go[0]);
    close(go[0]);
    const auto pair_start = Clock::now();
    close(go[1]);  // both start now
    double a_s = 0, b_s = 0;
    std::uint32_t a_retries = 0, b_retries = 0;
    wait_child(a, a_s, a_retries);
    wait_child(b, b_s, b_retries);
    const double pair = seconds_since(pair_start);

    verify(o);
    std::printf("| %-44s | %6s | %8s | %8s | %7s | %7s |\n", "scenario", "posts", "time (s)",
                "posts/s", "ms/post", "retries");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(8, '-').c_str(),
                std::string(10, '-').c_str(), std::string(10, '-').c_str(),
                std::string(9, '-').c_str(), std::string(9, '-').c_str());
    line("one program posting", o.posts, single, single_retries);
    line("one program un-posting", o.posts, back, back_retries);
    line("two programs posting to one account, together", 2 * o.posts, pair, a_retries + b_retries);
    line("  the first of them, its own time", o.posts, a_s, a_retries);
    line("  the second of them, its own time", o.posts, b_s, b_retries);
    return 0;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--posts" && more) {
            o.posts = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--dir" && more) {
            o.dir = argv[++i];
        } else if (a == "--child" && i + 3 < argc) {
            o.child = true;
            o.from = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            o.to = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            o.go_fd = std::atoi(argv[++i]);
        } else {
            die("usage: fb_posting_bench [--posts N] [--dir FOLDER]");
        }
    }
    if (o.posts == 0) die("--posts must be at least 1");
    return o;
}

}  // namespace
}  // namespace fb::bench

int main(int argc, char** argv) {
    const fb::bench::Options o = fb::bench::parse(argc, argv);
    fb::dict::globals().set_database_path(o.dir + "/");
    return o.child ? fb::bench::run_child(o) : fb::bench::run(o);
}
