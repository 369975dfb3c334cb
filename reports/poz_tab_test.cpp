#include "reports/poz_tab.h"

#include "dictionary/globals.h"
#include "journal/posted_operation.h"
#include "reports/positions_fixture.h"

namespace fb::reports {
namespace {

using Row = std::vector<std::string>;

class PozTab : public PositionsTest {
  protected:
    // Opens the window as the request window starts it: on a thread of its
    // own, after the rates and the flag were set.
    void open(double usd, double eur, double gbp, double jpy, double chf,
              std::uint8_t report_error = 0) {
        dict::Globals& g = dict::globals();
        g.K_USD = usd, g.K_EUR = eur, g.K_GBP = gbp, g.K_JPY = jpy, g.K_CHF = chf;
        g.REPORT_ERROR = report_error;
        ASSERT_EQ(driver_.call(kPozTabProcedure), "");
    }

    // Buys `amount` of a currency at `rate` into account `deb` from the
    // rouble account `kre`, posted as the operation form posts it.
    void post_purchase(const std::string& deb, const std::string& kre, const std::string& val,
                       double amount, double rate) {
        journal::add_posted_operation(data_, {.date = 80000,
                                              .deb = deb,
                                              .kre = kre,
                                              .val = val,
                                              .summa_v = amount,
                                              .kurs = rate,
                                              .name = "Покупка валюты"});
    }

    // The row of an account number as the list shows it ("" none).
    Row row_of(const std::string& shown_number) {
        for (const Row& r : driver_.rows())
            if (r.size() > 1 && r[1] == shown_number) return r;
        return {};
    }
};

TEST_F(PozTab, ListsEveryAccountByNumberAsTextWithItsPositionAtTheRatesGiven) {
    add_account({.nom = "52", .name = "Доллары", .val = "USD", .deb = 100, .debr = 2900});
    add_account({.nom = "10", .name = "Фунты в банке", .val = "GBP", .deb = 10, .debr = 500});
    add_account({.nom = "50", .name = "Касса", .deb = 1000, .debr = 1000});
    add_account({.nom = "60",
                 .type = "П",
                 .name = "Кредит в евро",
                 .val = "EUR",
                 .kre = 100,
                 .krer = 9000});
    add_account(
        {.nom = "7", .type = "П", .name = "Долг в фунтах", .val = "GBP", .kre = 10, .krer = 500});
    add_account({.nom = "", .name = "Без номера", .val = "USD", .deb = 5, .debr = 5});
    open(30, 0, 45, 0, 0);  // EUR left at 0
    ASSERT_EQ(procedure(), kPozTabProcedure);
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Открытые валютные позиции");
    EXPECT_EQ(driver_.text("?Tab:1"), "Позиции");
    const ui::ControlView* list = driver_.find("?Browse:1");
    ASSERT_NE(list, nullptr);
    const struct {
        const char* header;
        ui::Column::Align align;
    } headings[] = {
        {"Тип", ui::Column::Align::Centre},         {"Номер", ui::Column::Align::Left},
        {"Вал", ui::Column::Align::Centre},         {"Наименование", ui::Column::Align::Left},
        {"Остаток(вал)", ui::Column::Align::Right}, {"Остаток(руб)", ui::Column::Align::Right},
        {"Величина", ui::Column::Align::Right},     {"Позиция", ui::Column::Align::Left}};
    ASSERT_EQ(list->columns.size(), std::size(headings));
    for (std::size_t i = 0; i < std::size(headings); ++i) {
        EXPECT_EQ(ui::utf8(list->columns[i].header), headings[i].header);
        EXPECT_EQ(list->columns[i].align, headings[i].align) << i;
    }
    // Number order as text; the account without a number is not in that key.
    const std::vector<Row> expected = {
        {"А", "000000010", "GBP", "Фунты в банке", "10.00", "500.00", "50.00", " Короткая"},
        {"А", "000000050", "RUR", "Касса", "1,000.00", "1,000.00", "", "Нет.поз"},
        {"А", "000000052", "USD", "Доллары", "100.00", "2,900.00", "100.00", "Длинная"},
        {"П", "000000060", "EUR", "Кредит в евро", "100.00", "9,000.00", "9,000.00", "Короткая"},
        {"П", "000000007", "GBP", "Долг в фунтах", "10.00", "500.00", "50.00", "Короткая"},
    };
    EXPECT_EQ(driver_.rows(), expected);

    // Only closing and help show; no form is ever called.
    for (const char* use : {"?Select", "?View", "?Insert", "?Change", "?Delete"})
        EXPECT_FALSE(driver_.visible(use)) << use;
    EXPECT_TRUE(driver_.visible("&Закрыть"));
    EXPECT_TRUE(driver_.visible("&Help"));
    EXPECT_TRUE(list->popup.empty());
    ASSERT_EQ(driver_.select(2, true), "");
    EXPECT_EQ(procedure(), kPozTabProcedure);

    // The locator on the number.
    ASSERT_EQ(driver_.type("?Browse:1", "6"), "");
    ASSERT_GE(driver_.current()->controls.size(), 1u);
    const int selected = driver_.find("?Browse:1")->selected;
    ASSERT_GE(selected, 0);
    EXPECT_EQ(driver_.rows()[static_cast<std::size_t>(selected)][1], "000000060");
    expect_no_buttons_overlap();
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_EQ(procedure(), "");
}

TEST_F(PozTab, AUsdPurchaseValuedAt30And28And29AfterPosting) {
    add_account({.nom = "50", .name = "Касса", .deb = 10000, .debr = 10000});
    add_account({.nom = "52", .name = "Доллары", .val = "USD"});
    post_purchase("52", "50", "USD", 100, 29);
    open(30, 0, 0, 0, 0);
    EXPECT_EQ(row_of("000000052"),
              (Row{"А", "000000052", "USD", "Доллары", "100.00", "2,900.00", "100.00", "Длинная"}));
    // The rouble account gave only roubles: its currency balance is worth
    // more than its rouble balance.
    EXPECT_EQ(row_of("000000050"), (Row{"А", "000000050", "RUR", "Касса", "10,000.00", "7,100.00",
                                        "2,900.00", "Длинная"}));
    // Rates changed in the request window show at the next refresh.
    const struct {
        double rate;
        const char* size;
        const char* kind;
    } cases[] = {{28, "100.00", "Короткая"}, {29, "", "Нет поз."}, {30, "100.00", "Длинная"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        dict::globals().K_USD = c.rate;
        refresh_by_help();
        ASSERT_EQ(procedure(), kPozTabProcedure);
        const Row r = row_of("000000052");
        ASSERT_EQ(r.size(), 8u);
        EXPECT_EQ(r[6], c.size);
        EXPECT_EQ(r[7], c.kind);
    }
}

TEST_F(PozTab, ClosesItselfWhenTheRequestFoundNoRateAtOpenOrAtARefresh) {
    add_account({.nom = "52", .name = "Доллары", .val = "USD", .deb = 100, .debr = 2900});
    open(0, 0, 0, 0, 0, 1);
    EXPECT_EQ(procedure(), "");
    EXPECT_TRUE(driver_.windows().empty());

    // One rate is enough; the flag set after the window opened closes it at
    // its next refresh.
    open(0, 0, 0, 0.25, 0);
    ASSERT_EQ(procedure(), kPozTabProcedure);
    EXPECT_EQ(row_of("000000052")[7], "Короткая");
    dict::globals().REPORT_ERROR = 1;
    refresh_by_help();
    EXPECT_EQ(procedure(), "");
    EXPECT_TRUE(driver_.windows().empty());
}

}  // namespace
}  // namespace fb::reports
