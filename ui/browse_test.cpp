#include "ui/browse.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "ui/headless_driver.h"
#include "ui/procedure.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::ui {
namespace {

// A million rows numbered 1..1000000; order 0 ascending, order 1 descending.
// Every step that reads a row, found or not, is counted.
class CountingSource : public RowSource {
  public:
    static constexpr long kRows = 1000000;
    long id = 0;  // the record buffer
    long reads = 0;

    int orders() const override { return 2; }
    void set_order(int o) override { order_ = o; }
    int order() const override { return order_; }
    bool first() override { return at(order_ == 0 ? 1 : kRows); }
    bool last() override { return at(order_ == 0 ? kRows : 1); }
    bool next() override { return at(id + step()); }
    bool previous() override { return at(id - step()); }
    bool seek(const std::string& value) override { return at(std::atol(value.c_str())); }
    bool reposition(const Position& p) override { return at(std::atol(p.c_str())); }
    bool reposition_buffer() override { return at(id); }
    Position position() const override {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%07ld", id);
        return buf;
    }

  private:
    long step() const { return order_ == 0 ? 1 : -1; }
    bool at(long wanted) {
        ++reads;
        if (wanted < 1 || wanted > kRows) return false;
        id = wanted;
        return true;
    }
    int order_ = 0;
};

void million_list(CountingSource& src) {
    Window w("mil_tab", ansi("Миллион"));
    int sheet = w.add(ControlKind::Sheet, "?SHEET");
    w.add(ControlKind::Tab, "?TAB1", ansi("По возрастанию"), {}, sheet);
    w.add(ControlKind::Tab, "?TAB2", ansi("По убыванию"), {}, sheet);
    int list = w.add(ControlKind::List, "?LIST");
    double number = 0;
    Browse b(w, list, src);
    b.set_sheet(sheet);
    b.set_page(10, 10);
    b.add_column(Column{ansi("Номер"), "n_7"}, bind(number));
    b.set_prepare([&] {
        number = static_cast<double>(src.id);
        return true;
    });
    w.select(list);
    while (auto e = w.accept())
        b.take(e.value());
}

std::string first_cell(HeadlessDriver& d) {
    auto rows = d.rows();
    return rows.empty() ? "" : rows.front().front();
}
std::string last_cell(HeadlessDriver& d) {
    auto rows = d.rows();
    return rows.empty() ? "" : rows.back().front();
}

TEST(Browse, AMillionRowsOpenAndPageReadingOnlyPages) {
    CountingSource src;
    register_procedure("mil_tab", [&](const std::string&) { million_list(src); });
    HeadlessDriver d;
    ASSERT_EQ(d.call("mil_tab"), "");
    EXPECT_EQ(d.rows().size(), 10u);
    EXPECT_EQ(first_cell(d), "1");
    EXPECT_EQ(last_cell(d), "10");
    EXPECT_LE(src.reads, 25);  // one page and its margin

    long before = src.reads;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(d.key("PageDown"), "");
    EXPECT_EQ(first_cell(d), "51");
    EXPECT_LE(src.reads - before, 5 * 35);  // at most a page and two margins a press

    before = src.reads;
    ASSERT_EQ(d.key("Down"), "");  // moves the highlight: nothing read but the row itself
    EXPECT_LE(src.reads - before, 1);

    before = src.reads;
    ASSERT_EQ(d.key("End"), "");
    EXPECT_EQ(first_cell(d), "999991");
    EXPECT_EQ(last_cell(d), "1000000");
    ASSERT_EQ(d.key("Down"), "");  // past the end: stays
    EXPECT_EQ(last_cell(d), "1000000");
    ASSERT_EQ(d.scroll(-3), "");
    EXPECT_EQ(first_cell(d), "999988");
    EXPECT_LE(src.reads - before, 80);

    before = src.reads;
    ASSERT_EQ(d.type("?LIST", "500000"), "");  // the locator
    EXPECT_EQ(first_cell(d), "500000");
    ASSERT_EQ(d.key("Home"), "");
    EXPECT_EQ(first_cell(d), "1");
    ASSERT_EQ(d.scroll(-1), "");  // before the first: stays
    EXPECT_EQ(first_cell(d), "1");
    EXPECT_LE(src.reads - before, 80);

    ASSERT_EQ(d.tab(2), "");  // the second sort order
    EXPECT_EQ(first_cell(d), "1000000");
    EXPECT_EQ(last_cell(d), "999991");
    EXPECT_LT(src.reads, 1000);  // everything above read well under a thousand rows
    unregister_procedure("mil_tab");
}

}  // namespace
}  // namespace fb::ui
