// A posting stopped at every write, truncate and flush of the files (the
// program killed at that point): after reopening, the two accounts and the
// operation hold either all three changes or none, and both files pass the
// engine's integrity check.
#include <gtest/gtest.h>

#include <sstream>

#include "dictionary/error_reporter.h"
#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/recording_message_box.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "journal/posting.h"
#include "platform/memory_file.h"
#include "tps/stopping_file_system.h"
#include "tps/table_transaction.h"
#include "tps/tpsutil/commands.h"

namespace fb::journal {
namespace {

using dict::FileId;

constexpr const char* kFolder = "/d";

struct State {
    double debit_debr = 0, credit_krer = 0;
    int posted = 0;
    friend bool operator==(const State&, const State&) = default;
};

class PostingCrash : public ::testing::Test {
  protected:
    PostingCrash() {
        dict::globals().set_database_path(std::string(kFolder) + "/");
        previous_hook_ = dict::ErrorReporter::set_terminate_hook([] {});
    }
    ~PostingCrash() override {
        dict::free_thread_managers();
        dict::ErrorReporter::set_terminate_hook(previous_hook_);
        dict::ErrorReporter::instance().clear_context();
    }

    // Two rouble accounts and one unposted operation between them.
    static void set_up_books(platform::MemoryFileSystem& mem) {
        ASSERT_TRUE(mem.make_directory(kFolder).ok());
        dict::build_thread_managers(mem);
        {
            dict::FileUse sby(FileId::SBY);
            dict::FileUse jop(FileId::JOP);
            dict::ThreadRecords& r = dict::thread_records();
            for (const char* nom : {"1", "2"}) {
                r.SBY.clear();
                r.SBY.set_NOM(nom);
                r.SBY.set_PRI("\xC0");  // active
                r.SBY.set_VAL("RUR");
                r.SBY.set_DEBR(100);
                ASSERT_TRUE(sby.file().insert());
            }
            ASSERT_TRUE(jop.file().prime());
            r.JOP.set_DATE1(80000);
            r.JOP.set_DEB("1");
            r.JOP.set_KRE("2");
            r.JOP.set_VAL("RUR");
            r.JOP.set_KURS(1);
            r.JOP.set_SUMMA_V(40);
            r.JOP.set_SUMMA(40);
            ASSERT_TRUE(jop.file().insert());
        }
        dict::free_thread_managers();
    }

    // Posts the operation with every changing call after the first `budget`
    // failing (no limit when negative), then kills the program: every open
    // file dies and only what was flushed stays.
    static PostingOutcome post_and_stop(platform::MemoryFileSystem& mem, std::int64_t budget,
                                        std::uint64_t& used) {
        tps::StoppingFileSystem stopping(mem);
        dict::build_thread_managers(stopping);
        PostingOutcome outcome = PostingOutcome::Failed;
        {
            dict::FileUse sby(FileId::SBY);
            dict::FileUse jop(FileId::JOP);
            dict::thread_records().JOP.set_KOD(1);
            EXPECT_TRUE(jop.file().fetch(0));
            EXPECT_TRUE(sby.file().ensure_open());
            const std::uint64_t before = stopping.changes();
            stopping.stop_after(budget);
            outcome = post_operation();
            used = stopping.changes() - before;
            mem.crash();
        }
        dict::free_thread_managers();
        return outcome;
    }

    // What the files hold after the program starts again.
    static State reopened(platform::MemoryFileSystem& mem) {
        State s;
        dict::build_thread_managers(mem);
        {
            dict::FileUse sby(FileId::SBY);
            dict::FileUse jop(FileId::JOP);
            EXPECT_TRUE(sby.file().ensure_open());
            EXPECT_TRUE(jop.file().ensure_open());
            // A writer's transaction first, so an interrupted commit is
            // repaired before anything is read.
            tps::TableTransaction tx;
            EXPECT_TRUE(
                tx.logout(std::chrono::seconds(1), {&sby.file().table(), &jop.file().table()})
                    .ok());
            EXPECT_TRUE(tx.commit().ok());
            dict::ThreadRecords& r = dict::thread_records();
            r.SBY.set_NOM("1");
            EXPECT_TRUE(sby.file().fetch(1));
            s.debit_debr = r.SBY.DEBR();
            r.SBY.set_NOM("2");
            EXPECT_TRUE(sby.file().fetch(1));
            s.credit_krer = r.SBY.KRER();
            r.JOP.set_KOD(1);
            EXPECT_TRUE(jop.file().fetch(0));
            s.posted = r.JOP.R_LONG1();
        }
        dict::free_thread_managers();
        for (const char* file : {"/d/!sby.tps", "/d/!jop.tps"}) {
            std::ostringstream out, err;
            EXPECT_EQ(tps::tpsutil::run({"check", file}, mem, out, err), 0)
                << file << ": " << out.str() << err.str();
        }
        return s;
    }

    dict::ErrorReporter::TerminateHook previous_hook_;
    dict::RecordingMessageBox boxes_;
    dict::ScopedMessageBoxHost host_{boxes_};
};

TEST_F(PostingCrash, EveryStopLeavesAllThreeWritesOrNone) {
    const State none{100, 0, 0};
    const State all{140, 40, 1};
    std::uint64_t total = 0;
    {
        platform::MemoryFileSystem mem;
        set_up_books(mem);
        ASSERT_EQ(post_and_stop(mem, -1, total), PostingOutcome::Done);
        EXPECT_EQ(reopened(mem), all);
        ASSERT_GT(total, 4u);
    }
    EXPECT_EQ(boxes_.count(), 0u);
    int nones = 0, alls = 0;
    for (std::uint64_t n = 0; n <= total; ++n) {
        SCOPED_TRACE(::testing::Message() << "stopped after " << n << " of " << total);
        platform::MemoryFileSystem mem;
        set_up_books(mem);
        std::uint64_t used = 0;
        const PostingOutcome outcome = post_and_stop(mem, static_cast<std::int64_t>(n), used);
        const State s = reopened(mem);
        EXPECT_TRUE(s == none || s == all)
            << s.debit_debr << " " << s.credit_krer << " " << s.posted;
        // A posting reported done is stored.
        if (outcome == PostingOutcome::Done) {
            EXPECT_EQ(s, all);
        }
        (s == all ? alls : nones) += 1;
    }
    // The stops fell on both sides of the commit point.
    EXPECT_GT(nones, 0);
    EXPECT_GT(alls, 0);
}

}  // namespace
}  // namespace fb::journal
