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
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench/child_process.h"
#include "bench/data_files.h"
#include "bench/program.h"
#include "bench/table.h"
#include "dictionary/error_reporter.h"
#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/recording_message_box.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "journal/posting.h"

namespace fb::bench {
namespace {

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

// Amounts in whole kopecks, different for every operation.
std::int64_t kopecks_of(std::uint32_t kod) {
    return 1 + static_cast<std::int64_t>(kod) * 7919 % 1000000;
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
    dict::ThreadRecords& r = dict::thread_records();
    for (const std::string_view nom : {kDebit, kCredit}) {
        r.SBY.clear();
        r.SBY.set_NOM(nom);
        r.SBY.set_PRI(nom == kDebit ? "\xC0" : "\xCF");  // active, passive
        r.SBY.set_VAL("RUR");
        if (!sby.file().insert()) die("adding an account failed");
    }
    fill_file(dict::FileId::JOP, 3 * o.posts, [](dict::ThreadRecords& records, std::uint32_t kod) {
        const double amount = static_cast<double>(kopecks_of(kod)) / 100;
        dict::JopRecord& op = records.JOP;
        op.set_KOD(kod);
        op.set_DATE1(static_cast<std::int32_t>(80000 + kod % 3000));
        op.set_K_OP(2);
        op.set_DEB(kDebit);
        op.set_KRE(kCredit);
        op.set_VAL("RUR");
        op.set_KURS(1);
        op.set_SUMMA_V(amount);
        op.set_SUMMA(amount);
        op.set_K_GTV(1);
        op.set_K_TOV(1);
        op.set_K_PRO(1);
        op.set_K_STR(1);
    });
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
// end; what it prints comes back through its output.
ChildProcess start_child(const Options& o, std::uint32_t from, std::uint32_t to, int go_fd) {
    return start_copy({"fb_posting_bench", "--child", std::to_string(from), std::to_string(to),
                       std::to_string(go_fd), "--dir", o.dir});
}

// The child's own time and its retries, once it has ended.
void wait_child(const ChildProcess& c, double& seconds, std::uint32_t& retries) {
    std::string text;
    if (!finish_copy(c, text)) die("a posting program failed");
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

const std::vector<int> kWidths = {44, 6, 8, 8, 7, 7};

void line(const std::string& scenario, std::uint32_t posts, double seconds, std::uint32_t retries) {
    table_row(kWidths,
              {scenario, std::to_string(posts), fixed(seconds, 3), fixed(posts / seconds, 1),
               fixed(1000 * seconds / posts, 2), std::to_string(retries)});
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
    const ChildProcess a = start_child(o, o.posts + 1, 2 * o.posts, go[0]);
    const ChildProcess b = start_child(o, 2 * o.posts + 1, 3 * o.posts, go[0]);
    close(go[0]);
    const auto pair_start = Clock::now();
    close(go[1]);  // both start now
    double a_s = 0, b_s = 0;
    std::uint32_t a_retries = 0, b_retries = 0;
    wait_child(a, a_s, a_retries);
    wait_child(b, b_s, b_retries);
    const double pair = seconds_since(pair_start);

    verify(o);
    table_head(kWidths, {"scenario", "posts", "time (s)", "posts/s", "ms/post", "retries"});
    line("one program posting", o.posts, single, single_retries);
    line("one program un-posting", o.posts, back, back_retries);
    line("two programs posting to one account, together", 2 * o.posts, pair, a_retries + b_retries);
    line("  the first of them, its own time", o.posts, a_s, a_retries);
    line("  the second of them, its own time", o.posts, b_s, b_retries);
    return 0;
}

}  // namespace
}  // namespace fb::bench

int main(int argc, char** argv) {
    fb::bench::Options o;
    fb::bench::CommandLine args("fb_posting_bench", "[--posts N] [--dir FOLDER]");
    args.number("--posts", o.posts);
    args.text("--dir", o.dir);
    args.option("--child", 3, [&o](char** values) {
        o.child = true;
        o.from = static_cast<std::uint32_t>(std::strtoul(values[0], nullptr, 10));
        o.to = static_cast<std::uint32_t>(std::strtoul(values[1], nullptr, 10));
        o.go_fd = std::atoi(values[2]);
    });
    if (!args.parse(argc, argv)) return 2;
    if (o.posts == 0) fb::bench::die("--posts must be at least 1");
    fb::dict::globals().set_database_path(o.dir + "/");
    return o.child ? fb::bench::run_child(o) : fb::bench::run(o);
}
