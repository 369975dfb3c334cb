// Another copy of the program for the balance sheet's tests, on the data
// files of FOLDER:
//
//   fb_sheet_copy build FOLDER FROM TO   rebuilds BAL for the range FROM..TO
//                                        (day numbers), as "Рассчитать
//                                        баланс" does; prints the counts of
//                                        operations read and rows written
//   fb_sheet_copy rows FOLDER            reads the rows of BAL as the sheet
//                                        does; prints one line a row: its
//                                        number and its closing balance in
//                                        roubles
//   fb_sheet_copy post FOLDER KOD...     posts each operation KOD in turn (a
//                                        negative KOD: un-posts operation
//                                        -KOD), as the operation form does;
//                                        a posting that finds the files busy
//                                        past its wait is tried again, as the
//                                        person would press again
//
// Exit status 0 when done; otherwise 1, with the messages on standard error.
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
#include "reports/balance_rebuild.h"

namespace {

using namespace fb;

bool build(int from, int to) {
    const auto built = reports::rebuild_balance({from, to});
    if (built)
        std::printf("read %lld rows %zu\n", static_cast<long long>(built->operations), built->rows);
    return built.has_value();
}

bool rows() {
    const auto rows = reports::read_balance_rows();
    if (!rows) return false;
    for (const reports::BalanceRow& r : *rows) {
        const std::string nom = r.nom.substr(0, r.nom.find_last_not_of(' ') + 1);
        std::printf("\"%s\" %g\n", nom.c_str(), r.amounts[reports::kClosing + reports::kRoubles]);
    }
    return true;
}

// The engine's code for a transaction that could not start in time.
constexpr int kTransactionNotStarted = 48;

bool post(int argc, char** argv, dict::RecordingMessageBox& boxes) {
    dict::FileUse sby(dict::FileId::SBY), jop(dict::FileId::JOP);
    for (int i = 3; i < argc; ++i) {
        const long kod = std::atol(argv[i]);
        dict::thread_records().JOP.set_KOD(static_cast<std::uint32_t>(kod < 0 ? -kod : kod));
        if (!jop.file().fetch(dict::key_number(dict::keys::JOP::KEY1))) return false;
        for (;;) {
            const std::size_t shown = boxes.count();
            const journal::PostingOutcome outcome =
                kod < 0 ? journal::unpost_operation() : journal::post_operation();
            if (outcome == journal::PostingOutcome::Done) break;
            if (outcome != journal::PostingOutcome::Failed ||
                dict::ErrorReporter::instance().error_code() != kTransactionNotStarted ||
                boxes.count() != shown + 1)
                return false;
            boxes.clear();
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (!((command == "build" && argc == 5) || (command == "rows" && argc == 3) ||
          (command == "post" && argc >= 4))) {
        std::fprintf(
            stderr,
            "usage: fb_sheet_copy build FOLDER FROM TO | rows FOLDER | post FOLDER KOD...\n");
        return 2;
    }
    dict::globals().set_database_path(std::string(argv[2]) + "/");
    dict::RecordingMessageBox boxes;
    dict::ScopedMessageBoxHost host(boxes);
    const bool done = command == "build"  ? build(std::atoi(argv[3]), std::atoi(argv[4]))
                      : command == "rows" ? rows()
                                          : post(argc, argv, boxes);
    dict::free_thread_managers();
    if (done) return 0;
    for (const auto& b : boxes.boxes())
        std::fprintf(stderr, "%s: %s\n", b.title.c_str(), b.text.c_str());
    return 1;
}
