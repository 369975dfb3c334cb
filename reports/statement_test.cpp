// The statement's rules: the row amounts by the account's currency and
// side, the balances by its type, and the totals and opening turnovers read
// from files of operations posted through the program's own posting.
#include "reports/statement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "reports/statement_fixture.h"
#include "tps/table_transaction.h"

namespace fb::reports {
namespace {

using dict::FileId;

// Each case uses SUMMA_V 100 and SUMMA 3000. For example, the rouble account debited in USD gets
// {0, 3000, 0, 0}: no currency amount, and the roubles on the debit side.
TEST(StatementRules, RowAmountsFollowTheAccountsCurrencyAndSide) {
    struct Case {
        const char* what;
        const char* account;
        const char* currency;  // the account's
        const char *deb, *kre, *val;
        Turnovers expected;
    } cases[] = {
        {"currency account debited", "30", "USD", "30", "10", "USD", {100, 3000, 0, 0}},
        {"rouble account debited in roubles", "10", "RUR", "10", "20", "RUR", {100, 3000, 0, 0}},
        {"rouble account debited in USD", "10", "RUR", "10", "30", "USD", {0, 3000, 0, 0}},
        {"rouble account credited in USD", "10", "RUR", "30", "10", "USD", {0, 0, 0, 3000}},
        {"on both sides", "10", "RUR", "10", "10", "RUR", {100, 3000, 100, 3000}},
        {"on neither side", "40", "RUR", "10", "20", "RUR", {}},
        {"not in the plan: no currency", "99", "   ", "99", "20", "USD", {100, 3000, 0, 0}},
        {"numbers compare as stored", "010", "RUR", "10", "20", "RUR", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dict::JopRecord op;
        op.set_DEB(c.deb);
        op.set_KRE(c.kre);
        op.set_VAL(c.val);
        op.set_SUMMA_V(100);
        op.set_SUMMA(3000);
        // The account is padded to 9 characters and compared without trailing blanks, so "010"
        // stays different from "10". A currency of blanks trims to empty, which is not "RUR".
        EXPECT_EQ(row_amounts(op, dict::fixed_width(c.account, 9), c.currency), c.expected);
    }
}

TEST(StatementRules, BalancesByTheAccountsType) {
    const Turnovers opening{700, 7000, 200, 2000}, totals{50, 500, 10, 100};
    const auto active = statement_balances(ui::ansi("А"), opening, totals);
    ASSERT_TRUE(active);
    // Active: 700-200=500, 7000-2000=5000, 500+50-10=540, 5000+500-100=5400.
    EXPECT_EQ(*active, (StatementBalances{500, 5000, 540, 5400}));
    const auto passive = statement_balances(ui::ansi("П"), opening, totals);
    ASSERT_TRUE(passive);
    EXPECT_EQ(*passive, (StatementBalances{-500, -5000, -540, -5400}));
    // A blank type trims to empty and gives no balances.
    EXPECT_FALSE(statement_balances(" ", opening, totals));
}

// The operations of March 2025 (DATA1 the 10th, DATA2 the 20th):
//   1  9 Mar  10 <- 20    500 RUR   posted     (the day before the range)
//   2  10 Mar 20 <- 10    200 RUR   posted     (the range's first day)
//   3  12 Mar 10 <- 20     70 RUR   not posted
//   4  15 Mar 10 <- 30    100 USD at 30, posted (a rouble account debited in USD)
//   5  20 Mar 40 <- 10     25 RUR   posted     (the range's last day)
//   6  21 Mar 10 <- 20   1000 RUR   posted     (after the range)
class StatementSums : public StatementTest {
  protected:
    // Operation 4 is 100 USD at rate 30; the cases expect 3000 roubles from it after posting.
    StatementSums() {
        operation({.date = day(2025, 3, 9), .deb = "10", .kre = "20", .summa_v = 500});
        operation({.date = day(2025, 3, 10), .deb = "20", .kre = "10", .summa_v = 200});
        operation(
            {.date = day(2025, 3, 12), .deb = "10", .kre = "20", .summa_v = 70, .posted = false});
        operation({.date = day(2025, 3, 15),
                   .deb = "10",
                   .kre = "30",
                   .val = "USD",
                   .summa_v = 100,
                   .kurs = 30});
        operation({.date = day(2025, 3, 20), .deb = "40", .kre = "10", .summa_v = 25});
        operation({.date = day(2025, 3, 21), .deb = "10", .kre = "20", .summa_v = 1000});
    }
};

// Worked, the second case: account 10 from 10 to 20 Mar has the rows 2 (credit 200), 4 (debit 0 in
// currency, 3000 in roubles) and 5 (credit 25), so totals {0,3000,225,225}. Operation 1 gives the
// opening {500,500,0,0}, so isx_val 500-225=275 and isx_rub 500+3000-225=3275. read is 1, only
// operation 1.
TEST_F(StatementSums, RowsTotalsOpeningAndBalancesOfARange) {
    struct Case {
        const char* what;
        const char *account, *correspondent, *currency, *type;
        int from, to;  // days of March 2025
        int rows;      // of the statement
        Turnovers totals, opening;
        StatementBalances balances;
        std::int64_t read;  // operations read for the opening turnovers
    };
    // clang-format off
    const Case cases[] = {
        {"passive account: 500 before, a debit of 200 inside",
         "20", "", "RUR", "П", 10, 20, 1, {200, 200, 0, 0}, {0, 0, 500, 500}, {500, 500, 300, 300}, 1},
        {"rouble account debited in USD: no currency amount",
         "10", "", "RUR", "А", 10, 20, 3, {0, 3000, 225, 225}, {500, 500, 0, 0}, {500, 500, 275, 3275}, 1},
        {"a correspondent account: fewer turnovers, the same opening",
         "10", "20", "RUR", "А", 10, 20, 1, {0, 0, 200, 200}, {500, 500, 0, 0}, {500, 500, 300, 300}, 1},
        {"one day, the range's first",
         "10", "", "RUR", "А", 10, 10, 1, {0, 0, 200, 200}, {500, 500, 0, 0}, {500, 500, 300, 300}, 1},
        {"one day, the day before",
         "10", "", "RUR", "А", 9, 9, 1, {500, 500, 0, 0}, {}, {0, 0, 500, 500}, 0},
        {"an unposted operation's day",
         "10", "", "RUR", "А", 12, 12, 0, {}, {500, 500, 200, 200}, {300, 300, 300, 300}, 2},
        {"a currency account",
         "30", "", "USD", "А", 1, 31, 1, {0, 0, 100, 3000}, {}, {0, 0, -100, -3000}, 0},
        {"an account not in the plan",
         "99", "", "", "А", 1, 31, 0, {}, {}, {}, 0},
        {"the end before the start: no rows",
         "10", "", "RUR", "А", 20, 10, 0, {}, {500, 3500, 200, 200}, {300, 3300, 300, 3300}, 4},
    };
    // clang-format on
    dict::FileUse jop(FileId::JOP);
    // The JOP file stays in use for all the cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatementQuery q{.from = day(2025, 3, c.from),
                         .to = day(2025, 3, c.to),
                         .account = dict::fixed_width(c.account, 9),
                         .correspondent = dict::fixed_width(c.correspondent, 9),
                         .currency = dict::fixed_width(c.currency, 3)};
        // The rows: in the date key's order, their amounts adding up to the totals.
        std::vector<StatementRow> rows;
        ASSERT_TRUE(statement_rows(jop.file(), q, rows));
        Turnovers added;
        std::vector<std::pair<std::int32_t, std::uint32_t>> order;
        for (const StatementRow& r : rows) {
            added += r.amounts;
            EXPECT_EQ(r.amounts, row_amounts(r.operation, q.account, q.currency));
            // The rows must come sorted by date, then by KOD within one date.
            order.emplace_back(r.operation.DATE1(), r.operation.KOD());
        }
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        EXPECT_EQ(static_cast<int>(rows.size()), c.rows);
        EXPECT_EQ(added, c.totals);

        Turnovers totals, opening, whole;
        std::int64_t read = -1, read_whole = -1;
        ASSERT_TRUE(statement_totals(jop.file(), q, totals));
        ASSERT_TRUE(opening_turnovers(jop.file(), q, opening, read));
        ASSERT_TRUE(opening_turnovers_full_scan(jop.file(), q, whole, read_whole));
        EXPECT_EQ(totals, c.totals);
        EXPECT_EQ(opening, c.opening);
        EXPECT_EQ(whole, c.opening);
        // The key reads every operation before the start, posted or not. The "end before the
        // start" case reads operations 1 to 4, and the unposted third one adds nothing.
        EXPECT_EQ(read, c.read);  // only the operations before the range
        // The full scan reads all six operations whatever the range.
        EXPECT_EQ(read_whole, 6);
        EXPECT_EQ(statement_balances(ui::ansi(c.type), opening, totals), c.balances);
        // Both in one reading.
        Turnovers both_totals, both_opening;
        std::int64_t both_read = 0;
        // The single reading must give the same totals and opening as the separate calls, even for
        // an empty range.
        ASSERT_TRUE(statement_sums(jop.file(), q, both_totals, both_opening, both_read));
        EXPECT_EQ(both_totals, c.totals);
        EXPECT_EQ(both_opening, c.opening);
    }
}

// Operations over four months on every account and on both sides, posted or
// not, among them a posted one without a date, which the date key leaves out
// and the whole file's scan counts before every date: reading only what lies
// before the start through the key must give the scan's sums.
TEST_F(StatementTest, OpeningThroughTheDateKeyEqualsTheWholeFilesScan) {
    // "99" is not in the accounts plan, so its operations still count for it while its currency
    // varies by case.
    const char* accounts[] = {"10", "20", "30", "40", "99"};
    for (int i = 0; i < 48; ++i) {
        const bool usd = i % 5 == 2;
        // Dates are spread over 120 days from 1 Jan 2025; every fifth operation, starting with the
        // third, is in USD, and every fourth, starting with the fourth, is not posted.
        operation({.date = day(2025, 1, 1) + (i * 37) % 120,
                   .deb = accounts[i % 5],
                   .kre = accounts[(i * 3 + 1) % 5],
                   .val = usd ? "USD" : "RUR",
                   .summa_v = 10.25 * (i + 1),
                   .kurs = usd ? 32.5 : 1,
                   .posted = i % 4 != 3});
    }
    // The last start lies after every date, so every operation is before it.
    const std::int32_t starts[] = {day(2025, 1, 1), day(2025, 2, 14), day(2025, 4, 30),
                                   day(2026, 1, 1)};
    const auto compare = [&](bool all_dated) {
        dict::FileUse jop(FileId::JOP);
        for (const char* account : accounts)
            for (const std::int32_t from : starts) {
                SCOPED_TRACE(std::string(account) + " from " + std::to_string(from));
                for (const char* currency : {"RUR", "USD"}) {
                    StatementQuery q{.from = from,
                                     .to = from + 30,
                                     .account = dict::fixed_width(account, 9),
                                     .currency = currency};
                    Turnovers keyed, whole;
                    std::int64_t read = 0, read_whole = 0;
                    ASSERT_TRUE(opening_turnovers(jop.file(), q, keyed, read));
                    ASSERT_TRUE(opening_turnovers_full_scan(jop.file(), q, whole, read_whole));
                    EXPECT_EQ(keyed, whole);
                    Turnovers totals, opening, range_totals;
                    std::int64_t read_both = 0;
                    ASSERT_TRUE(statement_sums(jop.file(), q, totals, opening, read_both));
                    ASSERT_TRUE(statement_totals(jop.file(), q, range_totals));
                    EXPECT_EQ(opening, whole);
                    EXPECT_EQ(totals, range_totals);
                    if (all_dated) {
                        int before = 0;
                        // The expected read count is every operation dated before the start,
                        // posted or not, because the key reads them all.
                        for (int i = 0; i < 48; ++i)
                            before += day(2025, 1, 1) + (i * 37) % 120 < from;
                        EXPECT_EQ(read, before);
                    } else {
                        // After the fallback, the opening reads the whole file, as the full scan
                        // does.
                        EXPECT_EQ(read, read_whole);
                    }
                }
            }
    };
    compare(true);
    // A posted operation with date 0 leaves the key's count below the file's row count, so
    // opening_turnovers falls back to the full scan.
    const std::uint32_t undated = operation({.date = 0, .deb = "10", .kre = "20", .summa_v = 7});
    ASSERT_NE(undated, 0u);
    compare(false);
}

TEST_F(StatementTest, ProgressIsToldAsTheOperationsAreRead) {
    {
        dict::FileUse use(FileId::JOP);
        dict::FileManager& jop = use.file();
        ASSERT_TRUE(jop.ensure_open());
        tps::TableTransaction tx;
        ASSERT_TRUE(tx.logout(std::chrono::seconds(2), {&jop.table()}).ok());
        dict::JopRecord& r = dict::thread_records().JOP;
        // 9000 operations are spread over 300 days from 1 Jan 2025, all written in one transaction
        // and committed after the loop.
        for (int i = 0; i < 9000; ++i) {
            r.clear();
            r.set_DATE1(day(2025, 1, 1) + i % 300);
            r.set_DEB("10");
            r.set_KRE("20");
            r.set_VAL("RUR");
            ASSERT_TRUE(jop.insert());
        }
        ASSERT_TRUE(tx.commit().ok());
    }
    dict::FileUse jop(FileId::JOP);
    std::vector<std::int64_t> told;
    Turnovers t;
    std::int64_t read = 0;
    // A start in 2026 puts all 9000 operations before it; the account is compared without trailing
    // blanks, so "10" needs no padding.
    const StatementQuery q{.from = day(2026, 1, 1), .to = day(2026, 1, 1), .account = "10"};
    ASSERT_TRUE(
        opening_turnovers(jop.file(), q, t, read, [&](std::int64_t n) { told.push_back(n); }));
    EXPECT_EQ(read, 9000);
    // Progress comes after the two full batches of 4096; the last 808 operations end the read
    // without a report.
    EXPECT_EQ(told, (std::vector<std::int64_t>{4096, 8192}));
}

}  // namespace
}  // namespace fb::reports
