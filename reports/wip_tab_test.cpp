// The statement wip_tab over real data files posted through the program's
// own posting, asked for through the request window: its header, columns and
// rows (date order, the range only, posted only), the row amounts, totals and
// balances on screen, the names on its second tab, closing itself after a
// failed request, and reading its sums again only when the operations changed.
#include "reports/wip_tab.h"

#include <gtest/gtest.h>

#include <atomic>

#include "reports/statement_fixture.h"
#include "reports/statement_progress.h"

namespace fb::reports {
namespace {

using dict::FileId;

// Scans the statement finished, counted by the redraw the request window puts in force.
std::atomic<int> g_scans{0};

// The operations of StatementSums (statement_test.cpp), with document
// numbers, one more in the range on account 10 whose codes name nothing,
// and one on account 20 and 40 for the correspondent.
class WipTab : public StatementTest {
  protected:
    WipTab() {
        ui::register_procedure("wip_tab_counted", [](const std::string&) {
            const StatementProgressScope scope([](bool final) { g_scans += final ? 1 : 0; });
            run_wip_tab();
        });
        g_scans = 0;
        operation(
            {.date = day(2025, 3, 9), .deb = "10", .kre = "20", .summa_v = 500, .document = "Д-1"});
        operation({.date = day(2025, 3, 10),
                   .deb = "20",
                   .kre = "10",
                   .summa_v = 200,
                   .name = "Погашение кредита",
                   .document = "Д-2"});
        operation(
            {.date = day(2025, 3, 12), .deb = "10", .kre = "20", .summa_v = 70, .posted = false});
        operation({.date = day(2025, 3, 15),
                   .deb = "10",
                   .kre = "30",
                   .val = "USD",
                   .summa_v = 100,
                   .kurs = 30,
                   .document = "Д-4"});
        operation({.date = day(2025, 3, 20), .deb = "40", .kre = "10", .summa_v = 25, .code = 7});
        operation({.date = day(2025, 3, 21), .deb = "10", .kre = "20", .summa_v = 1000});
    }
    ~WipTab() override { ui::unregister_procedure("wip_tab_counted"); }

    // The statement asked for in the request window, as a person does.
    void ask(const char* account, const char* correspondent = "", const char* from = "10.03.2025",
             const char* to = "20.03.2025") {
        ASSERT_EQ(driver_.call(kWipFormProcedure), "");
        ASSERT_EQ(driver_.type("?DATA1", from), "");
        ASSERT_EQ(driver_.type("?DATA2", to), "");
        ASSERT_EQ(driver_.type("?K_SBYD", account), "");
        ASSERT_EQ(driver_.type("?K_SBYK", correspondent), "");
        ASSERT_EQ(driver_.press("Получить выписку"), "");
        ASSERT_EQ(procedure(), kWipTabProcedure);
    }
    std::string shown(const char* use) {
        std::string t = driver_.text(use);
        const std::size_t start = t.find_first_not_of(' ');
        return start == std::string::npos ? std::string()
                                          : std::string(ui::trim_right(t.substr(start)));
    }
    std::vector<std::string> trimmed_column(std::size_t k) {
        std::vector<std::string> out;
        for (std::string& cell : column(k)) {
            const std::size_t start = cell.find_first_not_of(' ');
            out.push_back(
                start == std::string::npos ? "" : std::string(ui::trim_right(cell.substr(start))));
        }
        return out;
    }
};

TEST_F(WipTab, ThePostedOperationsOfTheRangeWithTheirTurnoversTotalsAndBalances) {
    ask("10");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Выписка по счету");
    std::vector<std::string> headers;
    for (const ui::Column& c : driver_.find("?Browse:1")->columns)
        headers.push_back(ui::utf8(c.header));
    EXPECT_EQ(headers,
              (std::vector<std::string>{"№ док.", "Дата", "КоП", "Сч.дебет", "Сч.кредит", "Вал",
                                        "Курс", "Обор-дебет(вал)", "Обор-дебет(руб)",
                                        "Обор-кредит(вал)", "Обор-кредит(руб)"}));
    for (const auto& [use, text] :
         std::vector<std::pair<const char*, const char*>>{{"?DATA1", "10/03/2025"},
                                                          {"?DATA2", "20/03/2025"},
                                                          {"?TYP_D", "А"},
                                                          {"?K_SBYD", "10"},
                                                          {"?N_SHE", "Касса"},
                                                          {"?K_SBYK", ""}})
        EXPECT_EQ(shown(use), text) << use;
    // The range's first day is in, the day before and after are not, nor the unposted operation.
    EXPECT_EQ(trimmed_column(1),
              (std::vector<std::string>{"10/03/2025", "15/03/2025", "20/03/2025"}));
    EXPECT_EQ(trimmed_column(0), (std::vector<std::string>{"Д-2", "Д-4", ""}));
    EXPECT_EQ(trimmed_column(5), (std::vector<std::string>{"RUR", "USD", "RUR"}));
    // The rouble account debited in USD: nothing in currency, the roubles.
    EXPECT_EQ(trimmed_column(7), (std::vector<std::string>{"0.00", "0.00", "0.00"}));
    EXPECT_EQ(trimmed_column(8), (std::vector<std::string>{"0.00", "3000.00", "0.00"}));
    EXPECT_EQ(trimmed_column(9), (std::vector<std::string>{"200.00", "0.00", "25.00"}));
    EXPECT_EQ(trimmed_column(10), (std::vector<std::string>{"200.00", "0.00", "25.00"}));
    for (const auto& [use, text] :
         std::vector<std::pair<const char*, const char*>>{{"?OB_DEBT", "0.00"},
                                                          {"?OB_DEBRT", "3,000.00"},
                                                          {"?OB_KRET", "225.00"},
                                                          {"?OB_KRERT", "225.00"},
                                                          {"?VX_OST", "500.00"},
                                                          {"?VX_OSTR", "500.00"},
                                                          {"?ISX_VAL", "275.00"},
                                                          {"?ISX_RUB", "3,275.00"}})
        EXPECT_EQ(shown(use), text) << use;
    expect_no_buttons_overlap();
    EXPECT_FALSE(driver_.visible("&Выбрать"));
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_EQ(procedure(), kWipFormProcedure);
}

TEST_F(WipTab, APassiveAccountAndACorrespondentAccount) {
    struct Case {
        const char *account, *correspondent;
        std::vector<std::string> dates;
        const char *debit, *credit, *opening, *closing;
    } cases[] = {
        // Credited 500 the day before, debited 200 inside: 500.00, then 300.00.
        {"20", "", {"10/03/2025"}, "200.00", "0.00", "500.00", "300.00"},
        // Fewer turnovers in correspondence with 20, the opening of the whole account.
        {"10", "20", {"10/03/2025"}, "0.00", "200.00", "500.00", "300.00"},
        {"10", "40", {"20/03/2025"}, "0.00", "25.00", "500.00", "475.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + c.correspondent);
        ask(c.account, c.correspondent);
        EXPECT_EQ(trimmed_column(1), c.dates);
        EXPECT_EQ(shown("?OB_DEBT"), c.debit);
        EXPECT_EQ(shown("?OB_KRET"), c.credit);
        EXPECT_EQ(shown("?VX_OST"), c.opening);
        EXPECT_EQ(shown("?ISX_VAL"), c.closing);
        EXPECT_EQ(shown("?K_SBYK"), c.correspondent);
        ASSERT_EQ(driver_.press("&Закрыть"), "");
        ASSERT_EQ(driver_.press("&Закрыть"), "");
        ASSERT_EQ(procedure(), "");
    }
}

TEST_F(WipTab, TheSecondTabShowsTheNamesBehindTheHighlightedOperation) {
    ask("10");
    struct Case {
        int row;
        std::vector<std::pair<const char*, const char*>> texts;
    } cases[] = {
        {1,
         {{"?JOP:NAME", "Погашение кредита"},
          {"?n_deb", "Кредит банка"},
          {"?n_kre", "Касса"},
          {"?n_str", "Иванов Иван"},
          {"?n_prd", "Рынок"},
          {"?n_gtv", "Продукты"},
          {"?n_tvr", "Хлеб"}}},
        {2, {{"?n_deb", "Касса"}, {"?n_kre", "Валютный счет"}}},
        // Codes that name no record give blank texts.
        {3,
         {{"?JOP:NAME", "Покупка"},
          {"?n_deb", "Карта"},
          {"?n_str", ""},
          {"?n_prd", ""},
          {"?n_gtv", ""},
          {"?n_tvr", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(driver_.tab(1), "");
        ASSERT_EQ(driver_.select(c.row), "");
        ASSERT_EQ(driver_.tab(2), "");
        EXPECT_EQ(ui::utf8(driver_.find("?Tab:2")->text), "Дополнительная информацияV");
        EXPECT_FALSE(driver_.visible("?Browse:1"));
        for (const auto& [use, text] : c.texts) {
            EXPECT_TRUE(driver_.visible(use)) << use;
            EXPECT_EQ(driver_.text(use), text) << use;
        }
    }
    ASSERT_EQ(driver_.tab(1), "");
    EXPECT_EQ(driver_.find("?Browse:1")->selected, 2);  // the rows stayed as they were
}

TEST_F(WipTab, ClosesItselfWhenTheRequestFailedItsChecks) {
    dict::Globals& g = dict::globals();
    g.DATA1 = day(2025, 3, 10);
    g.DATA2 = day(2025, 3, 20);
    g.K_SBYD.set("10");
    g.REPORT_ERROR = 1;
    ASSERT_EQ(driver_.call(kWipTabProcedure), "");
    EXPECT_EQ(procedure(), "");
    g.REPORT_ERROR = 0;
    ASSERT_EQ(driver_.call(kWipTabProcedure), "");
    EXPECT_EQ(procedure(), kWipTabProcedure);
}

TEST_F(WipTab, ARefreshReadsTheSumsAgainOnlyWhenTheOperationsChanged) {
    dict::Globals& g = dict::globals();
    g.DATA1 = day(2025, 3, 10);
    g.DATA2 = day(2025, 3, 20);
    g.K_SBYD.set("10");
    g.TYP_D.set(ui::ansi("А"));
    ASSERT_EQ(driver_.call("wip_tab_counted"), "");
    ASSERT_EQ(procedure(), kWipTabProcedure);
    EXPECT_EQ(g_scans.load(), 1);
    EXPECT_EQ(shown("?OB_KRET"), "225.00");
    // The help window over it, closed: the window refreshes, nothing changed.
    ASSERT_EQ(driver_.press("&Help"), "");
    ASSERT_EQ(driver_.cancel(), "");
    ASSERT_EQ(procedure(), kWipTabProcedure);
    EXPECT_EQ(g_scans.load(), 1);
    // Another copy of the program posts an operation in the range, and one before it.
    operation({.date = day(2025, 3, 11), .deb = "20", .kre = "10", .summa_v = 5});
    operation({.date = day(2025, 3, 1), .deb = "10", .kre = "20", .summa_v = 1});
    ASSERT_EQ(driver_.press("&Help"), "");
    ASSERT_EQ(driver_.cancel(), "");
    EXPECT_EQ(g_scans.load(), 2);
    EXPECT_EQ(shown("?OB_KRET"), "230.00");
    EXPECT_EQ(shown("?VX_OST"), "501.00");
    EXPECT_EQ(trimmed_column(1),
              (std::vector<std::string>{"10/03/2025", "11/03/2025", "15/03/2025", "20/03/2025"}));
}

}  // namespace
}  // namespace fb::reports
