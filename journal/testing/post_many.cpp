// A second program for the posting tests: it adds COUNT operations from
// account "100" to account "200" in the data files of FOLDER and posts each
// as the operation form does, un-posting every fourth one again, so that two
// of it started at once post to the same accounts at the same moments.
//
//   fb_post_many FOLDER COUNT SEED
//
// Amounts have whole kopecks (from SEED). Exit status 0 when every posting
// and un-posting was done; otherwise 1, with the messages on standard error.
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

int run(const std::string& folder, int count, unsigned seed) {
    dict::globals().set_database_path(folder + "/");
    dict::RecordingMessageBox boxes;
    dict::ScopedMessageBoxHost host(boxes);
    int failures = 0;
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
            if (journal::post_operation() != journal::PostingOutcome::Done) ++failures;
            if (i % 4 == 3 && journal::unpost_operation() != journal::PostingOutcome::Done)
                ++failures;
            if (!jop.file().insert()) ++failures;
        }
    }
    for (const auto& b : boxes.boxes())
        std::fprintf(stderr, "%s: %s\n", b.title.c_str(), b.text.c_str());
    return failures == 0 && boxes.count() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fb_post_many FOLDER COUNT SEED\n");
        return 2;
    }
    return run(argv[1], std::atoi(argv[2]), static_cast<unsigned>(std::atoi(argv[3])));
}
