// A second program for the posting tests: it adds COUNT operations from
// account "100" to account "200" in the data files of FOLDER and posts each
// as the operation form does, un-posting every fourth one again, so that two
// of it started at once post to the same accounts at the same moments.
//
//   fb_post_many FOLDER COUNT SEED
//
// Amounts have whole kopecks (from SEED). A posting whose transaction could
// not start within its wait (the other program kept the files all that time)
// is tried again, as the person would press the button again. Exit status 0
// when every posting and un-posting was done; otherwise 1, with the messages
// on standard error.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dictionary/error_reporter.h"
#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/recording_message_box.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "journal/posting.h"

namespace {

using namespace fb;

// The engine's code for a transaction that could not start in time.
constexpr int kTransactionNotStarted = 48;

// Posts (un-posts) the operation in the buffer, trying again while the
// transaction could not start (each time one message box, counted in
// `retries`); false on any other outcome.
bool post(bool unpost, dict::RecordingMessageBox& boxes, int& retries) {
    for (;;) {
        const std::size_t shown = boxes.count();
        const journal::PostingOutcome outcome =
            unpost ? journal::unpost_operation() : journal::post_operation();
        if (outcome == journal::PostingOutcome::Done) return true;
        if (outcome != journal::PostingOutcome::Failed ||
            dict::ErrorReporter::instance().error_code() != kTransactionNotStarted ||
            boxes.count() != shown + 1)
            return false;
        ++retries;
    }
}

int run(const std::string& folder, int count, unsigned seed) {
    dict::globals().set_database_path(folder + "/");
    dict::RecordingMessageBox boxes;
    dict::ScopedMessageBoxHost host(boxes);
    int failures = 0, retries = 0;
    {
        dict::FileUse sby(dict::FileId::SBY);
        dict::FileUse jop(dict::FileId::JOP);
        dict::JopRecord& op = dict::thread_records().JOP;
        unsigned state = seed;
        for (int i = 0; i < count; ++i) {
            state = state * 1103515245u + 12345u;
            const double amount = static_cast<double>(1 + (state >> 8) % 100000) / 100;
            if (!jop.file().prime()) return 1;
            op.set_DATE1(80000 + i);
            op.set_K_OP(2);
            op.set_DEB("100");
            op.set_KRE("200");
            op.set_VAL("RUR");
            op.set_KURS(1);
            op.set_SUMMA_V(amount);
            op.set_SUMMA(amount);
            op.set_K_STR(static_cast<std::int32_t>(seed));
            if (!post(false, boxes, retries)) ++failures;
            if (i % 4 == 3 && !post(true, boxes, retries)) ++failures;
            if (!jop.file().insert()) ++failures;
        }
    }
    std::printf("retries %d\n", retries);
    if (failures == 0 && boxes.count() == static_cast<std::size_t>(retries)) return 0;
    for (const auto& b : boxes.boxes())
        std::fprintf(stderr, "%s: %s\n", b.title.c_str(), b.text.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fb_post_many FOLDER COUNT SEED\n");
        return 2;
    }
    return run(argv[1], std::atoi(argv[2]), static_cast<unsigned>(std::atoi(argv[3])));
}
