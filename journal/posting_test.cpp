// Posting and un-posting over real files: the turnovers each kind of
// operation moves, the operation written as the form holds it, a primed new
// operation kept, another copy of the program that posted first, and the
// failures that leave everything as it was.
#include "journal/posting.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "journal/operation_check.h"
#include "journal/posting_fixture.h"
#include "tps/table_transaction.h"

namespace fb::journal {
namespace {

using Book = std::map<std::string, Turnovers>;

// Adds to the shared fixture a snapshot of several accounts' turnovers and a way to run code under
// a second, separate set of file managers, which these tests use as another copy of the program.
class PostingRules : public PostingTest {
  protected:
    // Accounts not in the plan are left out of the map instead of mapping to zero turnovers, so a
    // case that expects an account to be absent compares against a map without that key.
    Book book(const std::vector<std::string>& numbers) {
        Book out;
        for (const auto& n : numbers)
            if (auto t = turnovers(n)) out[n] = *t;
        return out;
    }

    // Runs `work` as another copy of the program would: on a thread with its
    // own managers, so its own open of the files.
    static void as_another_copy(const std::function<void(dict::ThreadRecords&)>& work) {
        // Capturing by reference holds only because join() runs before as_another_copy returns.
        std::thread other([&] {
            {
                dict::FileUse sby(dict::FileId::SBY);
                dict::FileUse jop(dict::FileId::JOP);
                // The inner block ends both FileUse objects before free_thread_managers() runs, so
                // the uses are dropped while that thread's managers still exist; `work` gets that
                // thread's own record buffers, never the test thread's.
                work(dict::thread_records());
            }
            dict::free_thread_managers();
        });
        other.join();
    }
};

TEST_F(PostingRules, EachKindOfOperationMovesItsTurnoversAndUnpostingTakesThemBack) {
    struct Op {
        const char *deb, *kre, *val;
        double amount, rate;
    };
    struct Case {
        const char* name;
        std::vector<Account> accounts;
        Op op;
        Book posted;    // every account after posting
        Book unposted;  // after un-posting
    };
    // Worked rounding case: a rate of 0.125 on 1 gives SUMMA 0.125; debit DEBR 0.10 + 0.125 =
    // 0.225 stores 0.23, and un-posting 0.23 - 0.125 = 0.105 stores 0.11; credit KRER 0.125 stores
    // 0.13, then 0.005 stores 0.01, so round trips need not return to the start.
    const Turnovers zero{};
    // Buying 100 USD at 31.5: the USD debit account gets DEB +100 and DEBR +3150; the RUR credit
    // account of a currency operation gets only KRER +3150, and its DEBR 5000 is untouched.
    const std::vector<Case> cases = {
        {"roubles",
         {{.nom = "1"}, {.nom = "2", .type = "П"}},
         {"1", "2", "RUR", 12.34, 1},
         {{"1", {12.34, 0, 12.34, 0}}, {"2", {0, 12.34, 0, 12.34}}},
         {{"1", zero}, {"2", zero}}},
        {"buying 100 USD at 31.5",
         {{.nom = "1", .val = "USD"}, {.nom = "2", .debr = 5000}},
         {"1", "2", "USD", 100, 31.5},
         {{"1", {100, 0, 3150, 0}}, {"2", {0, 0, 5000, 3150}}},
         {{"1", zero}, {"2", {0, 0, 5000, 0}}}},
        {"USD and EUR accounts: only the USD account moves",
         {{.nom = "1", .val = "USD"}, {.nom = "2", .val = "EUR"}},
         {"1", "2", "USD", 50, 30},
         {{"1", {50, 0, 1500, 0}}, {"2", zero}},
         {{"1", zero}, {"2", zero}}},
        {"both accounts USD, operation in RUR: neither moves",
         {{.nom = "1", .val = "USD"}, {.nom = "2", .val = "USD"}},
         {"1", "2", "RUR", 50, 1},
         {{"1", zero}, {"2", zero}},
         {{"1", zero}, {"2", zero}}},
        {"debit account missing: only the credit side",
         {{.nom = "2", .type = "П"}},
         {"9", "2", "USD", 10, 30},
         {{"2", {0, 0, 0, 300}}},
         {{"2", zero}}},
        {"half a kopeck rounds away from zero; un-posting leaves 0.01",
         {{.nom = "1", .deb = 1, .debr = 0.10}, {.nom = "2", .type = "П"}},
         {"1", "2", "RUR", 1, 0.125},
         {{"1", {2, 0, 0.23, 0}}, {"2", {0, 1, 0, 0.13}}},
         {{"1", {1, 0, 0.11, 0}}, {"2", {0, 0, 0, 0.01}}}},
        {"the same account on both sides",
         {{.nom = "1", .debr = 7}},
         {"1", "1", "RUR", 2.5, 1},
         {{"1", {2.5, 2.5, 9.5, 2.5}}},
         {{"1", {0, 0, 7, 0}}}},
    };
    // Each case prefixes its account numbers with its own index, so accounts written by earlier
    // cases never match this case's numbers.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh account numbers per case: prefix them.
        const std::string prefix = std::to_string(++n);
        // Renames the expected book's keys the same way the accounts were renamed.
        const auto numbered = [&](const Book& b) {
            Book out;
            for (const auto& [k, v] : b)
                out[prefix + k] = v;
            return out;
        };
        std::vector<std::string> numbers;
        // Taken by value so prefixing the number leaves the case table unchanged.
        for (Account a : c.accounts) {
            a.nom = prefix + a.nom;
            numbers.push_back(a.nom);
            put_account(a);
        }
        // Starts each case from an empty record, so only what fill_operation sets, and the number
        // save_new_operation takes, is saved.
        records().JOP.clear();
        fill_operation(records().JOP, prefix + c.op.deb, prefix + c.op.kre, c.op.amount, c.op.val,
                       c.op.rate);
        const std::uint32_t kod = save_new_operation();

        // The buffer now holds the operation as read back with its posted mark 0, which is the
        // stored mark, so posting is not refused.
        ASSERT_EQ(post_operation(), PostingOutcome::Done);
        EXPECT_EQ(records().JOP.R_LONG1(), 1);
        EXPECT_EQ(book(numbers), numbered(c.posted));
        EXPECT_EQ(stored_operation(kod).value().R_LONG1(), 1);

        // Un-posting works on the same buffer, whose mark post_operation set to 1, matching the
        // stored mark.
        ASSERT_EQ(unpost_operation(), PostingOutcome::Done);
        EXPECT_EQ(records().JOP.R_LONG1(), 0);
        EXPECT_EQ(book(numbers), numbered(c.unposted));
        EXPECT_EQ(stored_operation(kod).value().R_LONG1(), 0);
    }
    // Skipping a side, for a blank or unknown account or one in another currency, shows no
    // message.
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
}

TEST_F(PostingRules, TheCurrencyExampleIsACurrencyOperationAndPostsAsOne) {
    put_account({.nom = "52", .val = "USD"});
    put_account({.nom = "51", .debr = 10000});
    fill_operation(records().JOP, "52", "51", 100, "USD", 31.5);
    // fill_operation derives SUMMA from the currency amount and rate: 100 × 31.5 = 3150.
    EXPECT_EQ(records().JOP.SUMMA(), 3150);
    // The post button's check reports differing currencies, yet classes the operation as a
    // currency one, so posting goes ahead.
    const CheckVerdict v = check_operation(records().JOP, CheckSite::PostButton);
    EXPECT_EQ(v.result, kCurrenciesDiffer);
    EXPECT_TRUE(v.currency_operation());
    save_new_operation();
    ASSERT_EQ(post_operation(), PostingOutcome::Done);
    EXPECT_EQ(turnovers("52"), (Turnovers{100, 0, 3150, 0}));
    // Account 51 keeps its DEBR 10000 and gains only the rouble credit turnover.
    EXPECT_EQ(turnovers("51"), (Turnovers{0, 0, 10000, 3150}));
}

// The operation is written as the form holds it, unsaved edits included and
// over a change another copy made to other fields meanwhile; the form's own
// save afterwards goes through without a conflict.
TEST_F(PostingRules, TheOperationIsWrittenAsTheFormHoldsItAndTheFormSavesAfterwards) {
    put_account({.nom = "1"});
    put_account({.nom = "2", .type = "П"});
    fill_operation(records().JOP, "1", "2", 10);
    const std::uint32_t kod = save_new_operation();

    // The other copy stores a change to R_STR1 that this form's buffer never sees.
    as_another_copy([&](dict::ThreadRecords& r) {
        r.JOP.set_KOD(kod);
        ASSERT_TRUE(dict::file_manager(dict::FileId::JOP).fetch(0));
        r.JOP.set_R_STR1(ansi("их номер"));
        ASSERT_TRUE(dict::relation_manager(dict::FileId::JOP).change());
    });
    records().JOP.set_NAME(ansi("Правка формы"));
    ASSERT_EQ(post_operation(), PostingOutcome::Done);
    std::optional<dict::JopRecord> stored = stored_operation(kod);
    ASSERT_TRUE(stored);
    // The stored record equals the buffer in every field, so the other copy's R_STR1 is written
    // over by the form's blank one.
    EXPECT_EQ(*stored, records().JOP);
    EXPECT_EQ(utf8(dict::trim_right(stored->NAME())), "Правка формы");
    EXPECT_EQ(dict::trim_right(stored->R_STR1()), "");

    // The form's OK.
    records().JOP.set_R_STR1(ansi("док 5"));
    EXPECT_TRUE(jop_->relation().change());
    stored = stored_operation(kod);
    EXPECT_EQ(utf8(dict::trim_right(stored->R_STR1())), "док 5");
    // The form's save keeps the posted mark 1, because the buffer got it from post_operation.
    EXPECT_EQ(stored->R_LONG1(), 1);
    // Account 1 counts the 10 once, after both the post and the form's save.
    EXPECT_EQ(turnovers("1"), (Turnovers{10, 0, 10, 0}));
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
}

TEST_F(PostingRules, APrimedNewOperationOncePostedStaysWhenTheFormIsCancelledOrSaved) {
    put_account({.nom = "1"});
    put_account({.nom = "2", .type = "П"});
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "cancelled");
        // Priming adds the record at once and takes its number, so the operation exists before the
        // form saves it.
        ASSERT_TRUE(jop_->file().prime());
        const std::uint32_t kod = records().JOP.KOD();
        fill_operation(records().JOP, "1", "2", 5);
        ASSERT_EQ(post_operation(), PostingOutcome::Done);
        if (saved)
            ASSERT_TRUE(jop_->file().insert());
        else
            jop_->file().cancel_prime();
        const std::optional<dict::JopRecord> stored = stored_operation(kod);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->R_LONG1(), 1);
    }
    // Two postings of 5, one for each pass of the loop.
    EXPECT_EQ(turnovers("1"), (Turnovers{10, 0, 10, 0}));
    // An unposted primed operation still goes on cancel.
    ASSERT_TRUE(jop_->file().prime());
    const std::uint32_t kod = records().JOP.KOD();
    // With nothing posted, cancelling the prime still removes the record.
    jop_->file().cancel_prime();
    EXPECT_FALSE(stored_operation(kod));
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
}

// Another copy of the program posts (un-posts) the operation between this
// form's read and its post (un-post): refused with message 7, the form gets
// the stored operation, and no turnover counts the operation twice.
TEST_F(PostingRules, APostingAnotherCopyMadeFirstIsRefusedAndCountedOnce) {
    put_account({.nom = "1"});
    put_account({.nom = "2", .type = "П"});
    fill_operation(records().JOP, "1", "2", 7.5);
    const std::uint32_t kod = save_new_operation();  // the form has read it
    const std::string changed =
        "Запись не обновляется|Запись была изменена другой рабочей станцией.";

    PostingOutcome theirs{};
    as_another_copy([&](dict::ThreadRecords& r) {
        r.JOP.set_KOD(kod);
        ASSERT_TRUE(dict::file_manager(dict::FileId::JOP).fetch(0));
        theirs = post_operation();
    });
    ASSERT_EQ(theirs, PostingOutcome::Done);
    records().JOP.set_NAME(ansi("моя правка"));
    // The stored mark is already 1, which is what posting would set.
    EXPECT_EQ(post_operation(), PostingOutcome::Refused);
    EXPECT_EQ(box_texts(), std::vector<std::string>{changed});
    // The refusal replaces the buffer with the stored operation, dropping the unsaved NAME edit.
    EXPECT_EQ(records().JOP, *stored_operation(kod));
    EXPECT_EQ(records().JOP.R_LONG1(), 1);
    // The other copy's post alone moved the turnovers: 7.5, not 15.
    EXPECT_EQ(turnovers("1"), (Turnovers{7.5, 0, 7.5, 0}));
    EXPECT_EQ(turnovers("2"), (Turnovers{0, 7.5, 0, 7.5}));

    // Now the other copy's form still shows it posted while this one
    // un-posts it: its un-post is refused in turn.
    boxes_.clear();
    // Allowed because the refusal left the buffer's mark at the stored 1.
    ASSERT_EQ(unpost_operation(), PostingOutcome::Done);
    as_another_copy([&](dict::ThreadRecords& r) {
        r.JOP.set_KOD(kod);
        ASSERT_TRUE(dict::file_manager(dict::FileId::JOP).fetch(0));
        ASSERT_EQ(r.JOP.R_LONG1(), 0);
        // Sets the mark back to 1, matching what that form read before this copy's un-post.
        r.JOP.set_R_LONG1(1);  // what its form read before
        theirs = unpost_operation();
        // A refused un-post also reloads that copy's buffer with the stored operation, mark 0.
        EXPECT_EQ(r.JOP.R_LONG1(), 0);
    });
    EXPECT_EQ(theirs, PostingOutcome::Refused);
    EXPECT_EQ(box_texts(), std::vector<std::string>{changed});
    EXPECT_EQ(turnovers("1"), (Turnovers{}));
    EXPECT_EQ(turnovers("2"), (Turnovers{}));
    EXPECT_EQ(stored_operation(kod).value().R_LONG1(), 0);
}

TEST_F(PostingRules, AFailureWritesNothingAndTheFormKeepsItsRecord) {
    put_account({.nom = "1"});
    put_account({.nom = "2", .type = "П"});
    fill_operation(records().JOP, "1", "2", 3);
    const std::uint32_t kod = save_new_operation();
    records().JOP.set_NAME(ansi("не сохранено"));
    const dict::JopRecord form = records().JOP;

    // Another program keeps the accounts in a transaction past the wait.
    std::atomic<bool> taken{false}, done{false};
    // Opens SBY on its own, outside the thread managers, and holds a transaction on it until the
    // post has failed.
    std::thread other([&] {
        tps::OpenTable t;
        t.set_per_thread(true);
        ASSERT_TRUE(t.open(folder_ + "/!sby.tps", 0x42).ok());
        tps::TableTransaction tx;
        // The test thread waits on `taken`, so the file is held before post_operation starts.
        EXPECT_TRUE(tx.logout(std::chrono::seconds(2), {&t}).ok());
        taken = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (void)tx.rollback();
        (void)t.close();
    });
    while (!taken)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The transaction cannot start within its wait while SBY is held, so posting fails before
    // anything is read or written.
    EXPECT_EQ(post_operation(), PostingOutcome::Failed);
    done = true;
    other.join();
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(utf8(boxes_.last().title), "Транзакция отменена");
    // The buffer is unchanged, including the unsaved NAME edit.
    EXPECT_EQ(records().JOP, form);
    EXPECT_EQ(stored_operation(kod).value().R_LONG1(), 0);
    EXPECT_EQ(turnovers("1"), (Turnovers{}));

    // Deleted by another copy meanwhile: reported, nothing written.
    boxes_.clear();
    as_another_copy([&](dict::ThreadRecords& r) {
        r.JOP.set_KOD(kod);
        ASSERT_TRUE(dict::file_manager(dict::FileId::JOP).fetch(0));
        ASSERT_TRUE(dict::relation_manager(dict::FileId::JOP).remove());
    });
    // The record is no longer found when it is read again under a hold by KOD, so the accounts are
    // never touched.
    EXPECT_EQ(post_operation(), PostingOutcome::Failed);
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(utf8(boxes_.last().title), "Запись не обновляется");
    EXPECT_EQ(records().JOP, form);
    EXPECT_FALSE(stored_operation(kod));
    EXPECT_EQ(turnovers("1"), (Turnovers{}));
    EXPECT_EQ(turnovers("2"), (Turnovers{}));
}

}  // namespace
}  // namespace fb::journal
