// The rebuild of BAL over real files whose operations were posted through the
// program's own posting: the rows of the sheet's edge cases, the row and
// totals identities over a table of operations, the progress count, and
// other copies of the program reading, building and posting meanwhile.
#include "reports/balance_rebuild.h"

#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <thread>

#include "dictionary/recording_message_box.h"
#include "reports/balance_fixture.h"

namespace fb::reports {
namespace {

using Amounts = BalanceAmounts;

// Twelve amounts from four: opening, debit, credit, closing, each the same
// in currency, roubles and "итг".
Amounts same(double opening, double debit, double credit, double closing) {
    return {opening, opening, opening, debit,   debit,   debit,
            credit,  credit,  credit,  closing, closing, closing};
}

std::int64_t kopecks(double amount) {
    return std::llround(amount * 100);
}

class BalanceRebuild : public BalanceTest {
  protected:
    ~BalanceRebuild() override {
        EXPECT_EQ(boxes_.count(), 0u) << (boxes_.count() ? ui::utf8(boxes_.last().text) : "");
    }
    std::optional<RebuildOutcome> build(std::int32_t from, std::int32_t to,
                                        const RebuildProgress& progress = {},
                                        std::chrono::milliseconds interval = {}) {
        return rebuild_balance({from, to}, progress, interval);
    }
    // BAL as another copy of the program opening the sheet reads it: one
    // line per row, its number and closing balance in roubles.
    std::vector<std::string> read_by_another_copy() {
        const CommandResult r = run_command(std::string(FB_SHEET_COPY) + " rows '" + folder_ + "'");
        EXPECT_EQ(r.status, 0);
        return lines_of(r.out);
    }
    static std::vector<std::string> summary(const std::vector<BalanceRow>& rows) {
        std::vector<std::string> out;
        for (const BalanceRow& r : rows) {
            char closing[32];
            std::snprintf(closing, sizeof closing, "%g", r.amounts[kClosing + kRoubles]);
            out.push_back("\"" + std::string(ui::trim_right(r.nom)) + "\" " + closing);
        }
        return out;
    }

    dict::RecordingMessageBox boxes_;
    dict::ScopedMessageBoxHost host_{boxes_};
};

TEST_F(BalanceRebuild, RowsOfTheEdgeCasesByTypeAndNumber) {
    account("10", "А");
    account("20", "П");
    account("30", "А");
    account("40", "П");
    account("50", "А", "USD");
    account("60", "Б");  // neither active nor passive
    account("70", "А");
    account("80", "А");
    const std::int32_t start = day(1, 2, 2026), end = day(28, 2, 2026);
    operations({
        {day(10, 1, 2026), "10", "20", 1000},  // A, before the start
        {day(15, 2, 2026), "30", "10", 300},   // B, inside
        {day(31, 1, 2026), "40", "20", 70},    // the day before the start; 40's first: a debit
        {start, "30", "40", 20},               // dated the start: a turnover
        {end, "50", "80", 100, "USD", 90},     // dated the end, in dollars
        {day(1, 3, 2026), "70", "30", 500},    // after the end
        {day(20, 2, 2026), "70", "30", 999, "RUR", 1, false},  // not posted
        {day(5, 2, 2026), "99", "30", 40},  // the debit account is not in the plan
        {day(6, 2, 2026), "60", "30", 5},   // nor of a type the sheet knows
    });
    const auto built = build(start, end);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->operations, 9);
    EXPECT_EQ(built->rows, 6u);
    const std::vector<BalanceRow> expected = {
        row("А", "10", same(1000, 0, 300, 700)),  // A, then A - B
        row("А", "30", same(0, 320, 45, 275)),
        // Currency columns take the operation's own amount, the rouble ones its roubles.
        row("А", "50", {0, 0, 0, 100, 9000, 9000, 0, 0, 0, 100, 9000, 9000}),
        row("А", "80", {0, 0, 0, 0, 0, 0, 100, 9000, 9000, -100, -9000, -9000}),
        row("П", "20", same(1070, 0, 0, 1070)),
        row("П", "40", same(-70, 0, 20, -50)),  // a passive account's first debit: negative
    };
    EXPECT_EQ(rows(), expected);
}

TEST_F(BalanceRebuild, EveryRowAndTheTotalsBalance) {
    struct Plan {
        const char *nom, *type, *val;
    };
    const Plan plan[] = {{"1", "П", "RUR"},   {"101", "А", "RUR"}, {"102", "А", "RUR"},
                         {"103", "А", "USD"}, {"201", "П", "RUR"}, {"202", "А", "RUR"}};
    for (const Plan& p : plan)
        account(p.nom, p.type, p.val);
    // Operations between every pair, over four months around the range,
    // some in dollars and some left unposted.
    std::vector<TestOperation> table;
    for (int i = 0; i < 48; ++i) {
        const Plan& deb = plan[i % 6];
        const Plan& kre = plan[(i * 5 + 1) % 6];
        const bool dollars = std::string(deb.val) == "USD" || std::string(kre.val) == "USD";
        table.push_back({day(1 + (i * 7) % 28, 1 + i % 4, 2026), deb.nom, kre.nom, 10.25 * (i + 1),
                         dollars ? "USD" : "RUR", dollars ? 91.6 : 1, i % 7 != 5});
    }
    operations(table);
    const std::int32_t start = day(1, 2, 2026), end = day(31, 3, 2026);
    ASSERT_TRUE(build(start, end));
    const std::vector<BalanceRow> sheet = rows();
    ASSERT_EQ(sheet.size(), 6u);

    // The turnovers are the sums of the operations inside the range, not the
    // amounts of the last one.
    std::map<std::string, std::int64_t> debit, credit;
    std::int64_t inside = 0;
    for (const TestOperation& o : table) {
        if (!o.posted || o.date < start || o.date > end) continue;
        debit[o.deb] += kopecks(o.amount * o.rate);
        credit[o.kre] += kopecks(o.amount * o.rate);
        inside += kopecks(o.amount * o.rate);
    }
    for (const BalanceRow& r : sheet) {
        const std::string nom(ui::trim_right(r.nom));
        SCOPED_TRACE(nom);
        const Amounts& a = r.amounts;
        EXPECT_EQ(kopecks(a[kDebit + kRoubles]), debit[nom]);
        EXPECT_EQ(kopecks(a[kCredit + kRoubles]), credit[nom]);
        for (int k : {kCurrency, kRoubles, kTotal}) {
            SCOPED_TRACE(k);
            // Active: opening + debit - credit = closing; passive: opening - debit + credit.
            const double turnover =
                r.passive() ? a[kCredit + k] - a[kDebit + k] : a[kDebit + k] - a[kCredit + k];
            EXPECT_NEAR(a[kOpening + k] + turnover, a[kClosing + k], 1e-6);
            // "итг" is the rouble amount.
            if (k == kTotal) {
                for (int group : {kOpening, kDebit, kCredit, kClosing})
                    EXPECT_EQ(a[group + kTotal], a[group + kRoubles]);
            }
        }
    }
    // Every operation is between two accounts of the sheet, so the active and
    // the passive totals of each balance agree in every kind of amount, and
    // all debits equal all credits.
    const BalanceTotals totals = balance_totals(sheet);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        for (int group : {kOpening, kClosing})
            EXPECT_NEAR(totals.active[group + k], totals.passive[group + k], 1e-6);
        EXPECT_NEAR(totals.active[kDebit + k] + totals.passive[kDebit + k],
                    totals.active[kCredit + k] + totals.passive[kCredit + k], 1e-6);
    }
    EXPECT_EQ(kopecks(totals.active[kDebit + kRoubles] + totals.passive[kDebit + kRoubles]),
              inside);
}

TEST_F(BalanceRebuild, ABuildHoldsOnlyItsOwnRowsAndCountsEveryOperationRead) {
    account("10", "А");
    account("20", "П");
    account("70", "А");
    operations({{day(10, 1, 2026), "10", "20", 100},
                {day(10, 3, 2026), "70", "20", 50},
                {day(10, 3, 2026), "10", "70", 7, "RUR", 1, false}});
    ASSERT_TRUE(build(day(1, 1, 2026), day(31, 3, 2026)));
    EXPECT_EQ(rows().size(), 3u);
    // An earlier end: the account touched only later has no row any more.
    std::vector<std::int64_t> shown;
    const auto built =
        build(day(1, 1, 2026), day(31, 1, 2026), [&](std::int64_t n) { shown.push_back(n); });
    ASSERT_TRUE(built);
    EXPECT_EQ((std::pair{built->operations, built->rows}),
              (std::pair{std::int64_t{3}, std::size_t{2}}));
    EXPECT_EQ(rows(), (std::vector<BalanceRow>{row("А", "10", same(0, 100, 0, 100)),
                                               row("П", "20", same(0, 0, 100, 100))}));
    // Stored as the program stores text: a tool reading BAL by its own
    // definition sees the types and the sums.
    const CommandResult dump =
        run_command(std::string(FB_SHEET_TPSUTIL) + " dump '" + folder_ + "/!bal.tps'");
    ASSERT_EQ(dump.status, 0);
    const std::vector<std::string> lines = lines_of(dump.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("BAL:PRI":"А", "BAL:NOM":"10")"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(R"("BAL:OB_DR":100,)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(R"("BAL:PRI":"П", "BAL:NOM":"20")"), std::string::npos) << lines[1];
    // Without a wait between them every count shows, and the last is the true one.
    EXPECT_EQ(shown, (std::vector<std::int64_t>{1, 2, 3, 3}));
    // At the default pace a small file shows its final count alone.
    shown.clear();
    ASSERT_TRUE(rebuild_balance({day(1, 1, 2026), day(31, 1, 2026)},
                                [&](std::int64_t n) { shown.push_back(n); }));
    EXPECT_EQ(shown, (std::vector<std::int64_t>{3}));
}

TEST_F(BalanceRebuild, AnotherCopyReadsTheLastBuildWholeWhileTheNextOneRuns) {
    account("10", "А");
    account("20", "П");
    account("30", "А");
    operations({{day(10, 1, 2026), "10", "20", 100},
                {day(10, 2, 2026), "30", "20", 40},
                {day(10, 3, 2026), "30", "10", 5}});
    ASSERT_TRUE(build(day(1, 1, 2026), day(31, 3, 2026)));
    const std::vector<std::string> first = summary(rows());
    ASSERT_EQ(first, (std::vector<std::string>{"\"10\" 95", "\"30\" 45", "\"20\" 140"}));
    EXPECT_EQ(read_by_another_copy(), first);
    // The next build has emptied BAL and is reading the operations: another
    // program still reads every row of the last build, and nothing of this one.
    std::vector<std::string> meanwhile;
    ASSERT_TRUE(build(day(1, 1, 2026), day(31, 1, 2026), [&](std::int64_t n) {
        if (n == 2) meanwhile = read_by_another_copy();
    }));
    EXPECT_EQ(meanwhile, first);
    EXPECT_EQ(summary(rows()), (std::vector<std::string>{"\"10\" 100", "\"20\" 100"}));
}

TEST_F(BalanceRebuild, TwoCopiesBuildingAtOnceNeverInterleave) {
    account("10", "А");
    account("20", "П");
    account("30", "А");
    operations({{day(10, 1, 2026), "10", "20", 100}, {day(10, 3, 2026), "30", "10", 5}});
    // What each range builds on its own.
    const BalanceRange january{day(1, 1, 2026), day(31, 1, 2026)};
    const BalanceRange spring{day(1, 3, 2026), day(31, 5, 2026)};
    ASSERT_TRUE(build(spring.from, spring.to));
    const std::vector<BalanceRow> spring_rows = rows();
    ASSERT_TRUE(build(january.from, january.to));
    const std::vector<BalanceRow> january_rows = rows();
    ASSERT_NE(spring_rows, january_rows);

    // This copy builds January; while it is inside its build the other copy
    // starts building spring. It waits for this one, then stores its own
    // whole: the rows are spring's, never a mix.
    FILE* other = nullptr;
    ASSERT_TRUE(build(january.from, january.to, [&](std::int64_t n) {
        if (n != 1) return;
        other = popen((std::string(FB_SHEET_COPY) + " build '" + folder_ + "' " +
                       std::to_string(spring.from) + " " + std::to_string(spring.to))
                          .c_str(),
                      "r");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(finish_command(other).status, 0);
    EXPECT_EQ(rows(), spring_rows);
}

TEST_F(BalanceRebuild, ABuildWhileAnotherCopyPostsShowsOneMomentOfTheBooks) {
    account("100", "А");
    account("200", "П");
    const std::int32_t when = day(10, 2, 2026);
    const std::uint32_t one = operation({when, "100", "200", 1});
    operation({when, "100", "200", 10});
    const std::uint32_t three = operation({when, "100", "200", 100, "RUR", 1, false});
    // The moments of the books: operations 1 and 2 posted (11), then 1
    // un-posted (10), then 3 posted (110).
    const auto closing = [&] {
        const std::vector<BalanceRow> r = rows();
        return r.size() == 2 ? r[0].amounts[kClosing + kRoubles] : -1.0;
    };
    // While this copy reads the operations, having read the first, another
    // copy un-posts the first and posts the third. Reading on, the build
    // would show all three (111), which the books never held; it shows the
    // moment before the other copy's postings, which wait for it.
    FILE* other = nullptr;
    ASSERT_TRUE(build(day(1, 1, 2026), day(31, 12, 2026), [&](std::int64_t n) {
        if (n != 1) return;
        other = popen((std::string(FB_SHEET_COPY) + " post '" + folder_ + "' -" +
                       std::to_string(one) + " " + std::to_string(three))
                          .c_str(),
                      "r");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }));
    EXPECT_EQ(closing(), 11);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(finish_command(other).status, 0);
    ASSERT_TRUE(build(day(1, 1, 2026), day(31, 12, 2026)));
    EXPECT_EQ(closing(), 110);
}

}  // namespace
}  // namespace fb::reports
