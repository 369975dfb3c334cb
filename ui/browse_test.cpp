/*
 * Drives a list over a counted million-row source through the HeadlessDriver. Checks the shown
 * rows, highlight, record buffer and read counts for paging, resizing, view-only opening and the
 * ends of the file with and without the wrap question. CountingSource counts every attempted step
 * in reads. million_list builds the window and runs its event loop, which the MillionList fixture
 * registers as the procedure under test.
 */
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
    // Order 1 runs from kRows down to 1, and next and previous step by -1.
    bool first() override { return at(order_ == 0 ? 1 : kRows); }
    bool last() override { return at(order_ == 0 ? kRows : 1); }
    bool next() override { return at(id + step()); }
    bool previous() override { return at(id - step()); }
    bool seek(const std::string& value) override { return at(std::atol(value.c_str())); }
    bool reposition(const Position& p) override { return at(std::atol(p.c_str())); }
    bool reposition_buffer() override { return at(id); }
    Position position() const override {
        char buf[16];
        // Positions are the id padded to seven digits, e.g. 13 gives "0000013". reposition and
        // seek read them back with atol.
        std::snprintf(buf, sizeof buf, "%07ld", id);
        return buf;
    }

  private:
    long step() const { return order_ == 0 ? 1 : -1; }
    bool at(long wanted) {
        ++reads;
        // A failed step leaves id unchanged, so the buffer keeps the last row reached.
        if (wanted < 1 || wanted > kRows) return false;
        id = wanted;
        return true;
    }
    int order_ = 0;
};

// Page 10 with margin 10. The insert button is the only action. The prepare hook copies the
// buffer's id into the bound number, which the one column shows.
void million_list(CountingSource& src, bool wrap = false) {
    Window w("mil_tab", ansi("Миллион"));
    int insert = w.add(ControlKind::Button, "?INSERT", ansi("&Добавить"));
    int sheet = w.add(ControlKind::Sheet, "?SHEET");
    w.add(ControlKind::Tab, "?TAB1", ansi("По возрастанию"), {}, sheet);
    w.add(ControlKind::Tab, "?TAB2", ansi("По убыванию"), {}, sheet);
    int list = w.add(ControlKind::List, "?LIST");
    double number = 0;
    Browse b(w, list, src);
    b.set_sheet(sheet);
    b.set_page(10, 10);
    b.set_wrap_question(wrap);
    b.set_actions(Browse::Actions{insert});
    b.set_update_procedure("Updatemil");
    // Taking the request here lets a View request set before d.call make the list view-only.
    b.take_request();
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

class MillionList : public ::testing::Test {
  protected:
    void SetUp() override {
        register_procedure("mil_tab",
                           [this](const std::string& arg) { million_list(src, arg == "wrap"); });
    }
    void TearDown() override { unregister_procedure("mil_tab"); }
    int selected() { return d.find("?LIST")->selected; }
    // selected is an index among the shown rows, so it indexes d.rows() directly.
    std::string selected_cell() { return d.rows().at(selected()).front(); }
    std::string box_title() { return d.dialog() ? utf8(d.dialog()->box.title) : ""; }
    std::string box_text() { return d.dialog() ? utf8(d.dialog()->box.text) : ""; }

    CountingSource src;
    HeadlessDriver d;
};

TEST_F(MillionList, OpensAndPagesReadingOnlyPages) {
    ASSERT_EQ(d.call("mil_tab"), "");
    EXPECT_EQ(d.rows().size(), 10u);
    EXPECT_EQ(first_cell(d), "1");
    EXPECT_EQ(last_cell(d), "10");
    // Loading from the top takes first, 19 rows forward, a reposition and one failed step back: 22
    // reads.
    EXPECT_LE(src.reads, 25);  // one page and its margin

    long before = src.reads;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(d.key("PageDown"), "");
    // Each PageDown moves the top down 10 rows: from 1 to 51 after five presses.
    EXPECT_EQ(first_cell(d), "51");
    EXPECT_LE(src.reads - before, 5 * 35);  // at most a page and two margins a press

    before = src.reads;
    ASSERT_EQ(d.key("Down"), "");  // moves the highlight: nothing read but the row itself
    EXPECT_LE(src.reads - before, 1);

    before = src.reads;
    ASSERT_EQ(d.key("End"), "");
    // The last page is loaded from below: 19 rows read back from 1000000, and the page ends on the
    // last row.
    EXPECT_EQ(first_cell(d), "999991");
    EXPECT_EQ(last_cell(d), "1000000");
    ASSERT_EQ(d.key("Down"), "");  // past the end: stays
    EXPECT_EQ(last_cell(d), "1000000");
    ASSERT_EQ(d.scroll(-3), "");
    // Three rows up from a top of 999991 gives 999988.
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

    // The second tab sets order 1 and reloads from its first row.
    ASSERT_EQ(d.tab(2), "");  // the second sort order
    EXPECT_EQ(first_cell(d), "1000000");
    EXPECT_EQ(last_cell(d), "999991");
    EXPECT_LT(src.reads, 1000);  // everything above read well under a thousand rows
}

TEST_F(MillionList, ThePageFollowsTheRoomTheListHas) {
    ASSERT_EQ(d.call("mil_tab"), "");
    ASSERT_EQ(d.key("PageDown"), "");
    ASSERT_EQ(d.select(3), "");
    EXPECT_EQ(selected_cell(), "13");

    long before = src.reads;
    // The page grows from the same top row 11, so 25 rows show 11 to 35. Row 13 is still on the
    // page and stays chosen.
    ASSERT_EQ(d.room(25), "");  // a taller window: 25 rows from the same top, same row chosen
    EXPECT_EQ(d.rows().size(), 25u);
    EXPECT_EQ(first_cell(d), "11");
    EXPECT_EQ(last_cell(d), "35");
    EXPECT_EQ(selected_cell(), "13");
    EXPECT_EQ(src.id, 13);              // and in the buffer
    EXPECT_LE(src.reads - before, 50);  // the new page and its margins
    ASSERT_EQ(d.key("PageDown"), "");   // a page is what the list shows now
    EXPECT_EQ(first_cell(d), "36");
    ASSERT_EQ(d.select(10), "");
    EXPECT_EQ(selected_cell(), "45");

    // The chosen row 45 was at index 9. That is capped to the new page's last index, 3, so row 39
    // becomes chosen.
    ASSERT_EQ(d.room(4), "");  // smaller: the chosen row, below the new page, gives way
    EXPECT_EQ(d.rows().size(), 4u);
    EXPECT_EQ(first_cell(d), "36");
    EXPECT_EQ(selected_cell(), "39");
    EXPECT_EQ(src.id, 39);

    before = src.reads;
    // The same room leaves fit before any load.
    ASSERT_EQ(d.room(4), "");  // the same room again reads nothing
    EXPECT_EQ(src.reads, before);
    ASSERT_EQ(d.key("End"), "");
    // Fewer than six rows follow the top at the end, so the page is filled from above. Row 1000000
    // stays chosen because it is on the page.
    ASSERT_EQ(d.room(6), "");  // growing at the end of the file takes rows from above
    EXPECT_EQ(first_cell(d), "999995");
    EXPECT_EQ(last_cell(d), "1000000");
    EXPECT_EQ(selected_cell(), "1000000");
}

TEST_F(MillionList, OpenedForViewItCallsNoFormAndAnswersCancelled) {
    int forms = 0;
    register_procedure("Updatemil", [&](const std::string&) { ++forms; });
    set_request(Request::View);
    ASSERT_EQ(d.call("mil_tab"), "");
    EXPECT_EQ(request(), Request::None);  // taken over and cleared
    // A view-only list offers no action but select, and insert is the only action here, so the
    // menu is empty.
    EXPECT_TRUE(d.find("?LIST")->popup.empty());
    ASSERT_EQ(d.press("&Добавить"), "");
    EXPECT_EQ(forms, 0);
    ASSERT_EQ(d.cancel(), "");
    EXPECT_EQ(last_outcome().response, Response::Cancelled);

    ASSERT_EQ(d.call("mil_tab"), "");  // opened without a request: the form is called
    EXPECT_EQ(d.find("?LIST")->popup.size(), 1u);
    ASSERT_EQ(d.press("&Добавить"), "");
    EXPECT_EQ(forms, 1);
    unregister_procedure("Updatemil");
}

TEST_F(MillionList, EndsOfTheFileStayPutWithoutTheWrapQuestion) {
    ASSERT_EQ(d.call("mil_tab"), "");
    ASSERT_EQ(d.key("Up"), "");
    EXPECT_FALSE(d.dialog());
    EXPECT_EQ(selected_cell(), "1");
    ASSERT_EQ(d.key("End"), "");
    ASSERT_EQ(d.key("Down"), "");
    EXPECT_FALSE(d.dialog());
    EXPECT_EQ(selected_cell(), "1000000");
    ASSERT_EQ(d.key("PageUp"), "");
    ASSERT_EQ(d.key("Home"), "");
    ASSERT_EQ(d.select(5), "");
    // Scrolling up from row 1 cannot move the top, so the highlight goes to shown row 0.
    ASSERT_EQ(d.key("PageUp"), "");  // no page above: the highlight goes to the first row
    EXPECT_EQ(selected_cell(), "1");
}

TEST_F(MillionList, TheWrapQuestionGoesOnFromTheOtherEndOnlyOnYes) {
    ASSERT_EQ(d.call("mil_tab", "wrap"), "");
    ASSERT_EQ(d.key("Down"), "");  // inside the file: no question
    EXPECT_FALSE(d.dialog());
    ASSERT_EQ(d.key("Up"), "");
    // The first Up moves back to row 1; the second is at the start and asks the question.
    ASSERT_EQ(d.key("Up"), "");
    EXPECT_EQ(box_title(), "Ошибка начала файла");
    EXPECT_EQ(box_text(), "Достигнуто начало файла. Желаете начать снова с конца файла?");
    ASSERT_EQ(d.answer("no"), "");
    EXPECT_EQ(first_cell(d), "1");
    EXPECT_EQ(selected_cell(), "1");
    ASSERT_EQ(d.key("Up"), "");
    ASSERT_EQ(d.answer("yes"), "");
    // Yes loads the last page with the last row highlighted and in the buffer.
    EXPECT_EQ(selected_cell(), "1000000");
    EXPECT_EQ(src.id, 1000000);

    ASSERT_EQ(d.key("Down"), "");
    EXPECT_EQ(box_title(), "Ошибка \"Конец Файла\"");
    EXPECT_EQ(box_text(), "Достигнут конец файла. Желаете начать снова с начала файла?");
    ASSERT_EQ(d.answer("no"), "");
    EXPECT_EQ(selected_cell(), "1000000");
    ASSERT_EQ(d.key("Down"), "");
    ASSERT_EQ(d.answer("yes"), "");
    EXPECT_EQ(first_cell(d), "1");
    EXPECT_EQ(selected_cell(), "1");
    EXPECT_EQ(src.id, 1);
    // Both wraps and their reloads stay under 200 reads.
    EXPECT_LT(src.reads, 200);
}

}  // namespace
}  // namespace fb::ui
