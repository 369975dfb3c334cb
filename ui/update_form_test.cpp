/*
 * Tests UpdateForm through a headless driver with two registered procedures: a list built on
 * Browse over an in-memory table, and an update form that edits the table's record buffer. A Table
 * holds the rows by number and one fixed-width buffer. TableSource moves the buffer across the
 * rows in key order for the list. TableStore writes the buffer back, primes new numbers and can be
 * told to refuse one change. Each test calls the list, presses buttons, types and answers boxes,
 * then checks captions, shown text, the table and the counters the store and the form leave.
 */
#include "ui/update_form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "ui/browse.h"
#include "ui/headless_driver.h"
#include "ui/procedure.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::ui {
namespace {

// A small table with its record buffer, read in the order of its number.
struct Table {
    // Number to name; std::map keeps the rows in key order, which is the order the source walks
    // and the list shows.
    std::map<long, std::string> rows;  // number -> name (Windows-1251)
    // The record buffer both procedures share: a number and a 20-byte name padded with spaces and
    // not terminated.
    struct {
        long kod = 0;
        char name[20];
    } buffer;
    // Counts cancel_prime() calls, that is, primed inserts given back by cancel.
    int cancelled_primes = 0;
    int refreshes = 0;
    std::string changed_elsewhere;  // the next change finds this name stored instead
    std::vector<Request> refused;   // requests the form does not serve
    bool ask_another = false;
    // Trailing spaces are trimmed, so a name of 20 bytes or more reads as its first 20.
    std::string buffer_name() const { return std::string(trim_right({buffer.name, 20})); }
    // Fills the buffer from row kod: spaces first, then up to 20 bytes of the name; rows.at throws
    // for a number that is not in the table.
    void load(long kod) {
        buffer.kod = kod;
        std::string n = rows.at(kod);
        std::memset(buffer.name, ' ', 20);
        std::memcpy(buffer.name, n.data(), std::min<std::size_t>(n.size(), 20));
    }
};

// Walks the table for the Browse from the number now in the buffer: next is the first key above
// it, previous the last key below it, and reposition_buffer the first key at or above it, so a row
// that went is replaced by the one after it.
class TableSource : public RowSource {
  public:
    explicit TableSource(Table& t) : t_(t) {}
    int orders() const override { return 1; }
    void set_order(int) override {}
    int order() const override { return 0; }
    bool first() override { return take(t_.rows.begin()); }
    bool last() override { return t_.rows.empty() ? false : take(std::prev(t_.rows.end())); }
    bool next() override { return take(t_.rows.upper_bound(t_.buffer.kod)); }
    bool previous() override {
        auto it = t_.rows.lower_bound(t_.buffer.kod);
        return it == t_.rows.begin() ? false : take(std::prev(it));
    }
    // The position is the number as text; seek reads it with atol and lands on the first key at or
    // above it.
    bool seek(const std::string& v) override {
        return take(t_.rows.lower_bound(std::atol(v.c_str())));
    }
    bool reposition(const Position& p) override { return seek(p); }
    bool reposition_buffer() override { return take(t_.rows.lower_bound(t_.buffer.kod)); }
    Position position() const override { return std::to_string(t_.buffer.kod); }

  private:
    bool take(std::map<long, std::string>::iterator it) {
        if (it == t_.rows.end()) return false;
        t_.load(it->first);
        return true;
    }
    Table& t_;
};

// Writes the buffer into the table; change() can be made to refuse once through changed_elsewhere.
class TableStore : public RecordStore {
  public:
    explicit TableStore(Table& t) : t_(t) {}
    bool prime() override {
        // A new record takes one past the highest number, or 1 in an empty table, with a blank
        // name; with rows 1 to 3 it gets 4.
        t_.buffer.kod = t_.rows.empty() ? 1 : t_.rows.rbegin()->first + 1;
        std::memset(t_.buffer.name, ' ', 20);
        return true;
    }
    void cancel_prime() override { ++t_.cancelled_primes; }
    bool insert() override { return t_.rows.emplace(t_.buffer.kod, t_.buffer_name()).second; }
    bool change() override {
        // The refusal stores the other name, clears the setting and reloads the buffer, so the
        // form shows the stored name and the next change goes through.
        if (!t_.changed_elsewhere.empty()) {
            // Refused, with the record as it is now read again.
            t_.rows[t_.buffer.kod] = t_.changed_elsewhere;
            t_.changed_elsewhere.clear();
            t_.load(t_.buffer.kod);
            return false;
        }
        t_.rows[t_.buffer.kod] = t_.buffer_name();
        return true;
    }
    bool remove() override { return t_.rows.erase(t_.buffer.kod) == 1; }
    std::optional<std::string> validate() override {
        // A blank name fails with the label given to ?NAME, so save() moves the focus there.
        if (t_.buffer_name().empty()) return "TST:NAME";
        return std::nullopt;
    }

  private:
    Table& t_;
};

// The update form procedure: the store and the window live only for this call, and each event the
// procedure does not handle itself goes to form.take().
void update_form(Table& t) {
    TableStore store(t);
    Window w("Updatetst", ansi("Запись"));
    int kod = w.add(ControlKind::Entry, "?KOD");
    w.bind(kod, bind(t.buffer.kod), "n_6");
    int name = w.add(ControlKind::Entry, "?NAME");
    w.bind(name, bind_field(t.buffer.name, 20), "s20");
    std::string message;
    int msg = w.add(ControlKind::Display, "?MESSAGE1");
    w.bind(msg, bind(message), "s40");
    int ok = w.add(ControlKind::Button, "?OK", ansi("&OK"));
    int close = w.add(ControlKind::Button, "?CLOSE", ansi("&Закрыть"));
    // The procedure's own rules: one writes the record as shown, one fills a default.
    int write = w.add(ControlKind::Button, "?WRITE", ansi("Записать"));
    int fill = w.add(ControlKind::Button, "?DEFAULT", ansi("По умолчанию"));
    UpdateForm form(w, store);
    form.set_ok(ok);
    form.set_cancel(close);
    // KOD is kept out of history, so Ctrl+H there changes nothing.
    form.add_field(kod, "TST:KOD", false);
    form.add_field(name, "TST:NAME");
    form.set_refresh([&] { ++t.refreshes; });
    form.set_field_acceptance([&](int control) {
        form.refresh();  // does nothing while accepting all
        // Refuses a name starting with '!' after showing why and putting the focus on the name,
        // which stops save() before the store is touched.
        if (control == name && t.buffer.name[0] == '!') {
            message = ansi("Нельзя с !");
            w.select(name);
            w.display(msg);
            return false;
        }
        return true;
    });
    // Read-only for every request, not only for a view.
    w.set_read_only(kod);
    for (Request r : t.refused)
        form.refuse(r);
    form.set_ask_another(t.ask_another);
    // When start() refuses, it has already closed the window, so the procedure just returns.
    if (!form.start()) return;
    while (auto e = w.accept()) {
        // The procedure's own write stores the buffer directly and tells the form, so cancel
        // answers Completed and asks only about later edits.
        if (e->kind == EventKind::Accepted && e->control == write) {
            t.rows[t.buffer.kod] = t.buffer_name();
            form.record_written();
        } else if (e->kind == EventKind::Accepted && e->control == fill) {
            // Overwrites the first bytes of the name with the default; in the test the buffer was
            // just primed with spaces, so the name reads as that word alone.
            std::memcpy(t.buffer.name, ansi("Новая").data(), ansi("Новая").size());
            w.display(name);
            // Once shown, the default counts as unchanged, so closing at once asks nothing.
            form.take_as_unchanged();
        } else {
            form.take(*e);
        }
    }
}

// The list procedure: a Browse with a number column and a name column; the pick argument hides
// change and delete, otherwise the select button is hidden.
void table_list(Table& t, bool pick) {
    TableSource source(t);
    Window w("tst_tab", ansi("Таблица"));
    int list = w.add(ControlKind::List, "?LIST");
    Browse b(w, list, source);
    double number = 0;
    std::string name;
    b.add_column(Column{ansi("Номер"), "n_6"}, bind(number));
    b.add_column(Column{ansi("Имя"), "s20"}, bind(name));
    b.set_prepare([&] {
        number = static_cast<double>(t.buffer.kod);
        name = t.buffer_name();
        return true;
    });
    Browse::Actions a;
    a.select = w.add(ControlKind::Button, "?SELECT", ansi("&Выбрать"));
    a.view = w.add(ControlKind::Button, "?VIEW", ansi("&View"));
    a.insert = w.add(ControlKind::Button, "?INSERT", ansi("&Добавить"));
    a.change = w.add(ControlKind::Button, "?CHANGE", ansi("&Изменить"));
    a.remove = w.add(ControlKind::Button, "?DELETE", ansi("&Удалить"));
    w.hide(pick ? a.change : a.select);
    w.hide(pick ? a.remove : a.select);
    b.set_actions(a);
    // Names the procedure that the insert, change, delete and view buttons call.
    b.set_update_procedure("Updatetst");
    int refresh = w.add(ControlKind::Button, "?REFRESH", ansi("Обновить"));
    while (auto e = w.accept()) {
        if (e->kind == EventKind::Accepted && e->control == refresh) b.refresh();
        b.take(*e);
    }
}

class UpdateFormTest : public ::testing::Test {
  protected:
    // Three rows numbered 1 to 3, so a new record gets 4; both procedures capture this fixture's
    // table.
    void SetUp() override {
        t.rows = {{1, ansi("Касса")}, {2, ansi("Банк")}, {3, ansi("Кошелёк")}};
        register_procedure("Updatetst", [this](const std::string&) { update_form(t); });
        register_procedure("tst_tab",
                           [this](const std::string& arg) { table_list(t, arg == "pick"); });
    }
    void TearDown() override {
        unregister_procedure("Updatetst");
        unregister_procedure("tst_tab");
    }
    // These helpers turn Windows-1251 back into UTF-8, so expectations are plain UTF-8 literals;
    // selected_name reads the name column of the selected row.
    std::string caption() { return d.current() ? utf8(d.current()->caption) : ""; }
    std::string box_title() { return d.dialog() ? utf8(d.dialog()->box.title) : ""; }
    std::string box_text() { return d.dialog() ? utf8(d.dialog()->box.text) : ""; }
    std::string selected_name() { return d.rows().at(d.find("?LIST")->selected).at(1); }
    std::vector<std::string> popup() {
        std::vector<std::string> out;
        for (auto& p : d.find("?LIST")->popup)
            out.push_back(utf8(p.text));
        return out;
    }
    Table t;
    HeadlessDriver d;
};

// Traces one insert: the number 4 is one past 3, and a blank name fails validation with the focus
// on ?NAME. A name starting with '!' is refused by the procedure, leaving the table untouched. A
// good name is stored as row 4 and selected in the list.
TEST_F(UpdateFormTest, InsertPrimesSavesAndPositionsTheList) {
    ASSERT_EQ(d.call("tst_tab"), "");
    EXPECT_EQ(popup(),
              (std::vector<std::string>{"&Добавить", "&Изменить", "&Удалить", "&Просмотреть"}));
    ASSERT_EQ(d.press("&Добавить"), "");
    EXPECT_EQ(caption(), "Запись будет добавлена");
    EXPECT_EQ(d.text("?KOD"), "4");
    EXPECT_EQ(request(), Request::None);  // taken over and cleared
    // A blank name fails the file's field check: the focus goes there, the form stays.
    ASSERT_EQ(d.press("&OK"), "");
    EXPECT_EQ(caption(), "Запись будет добавлена");
    EXPECT_TRUE(d.has_focus("?NAME"));
    // The procedure's own acceptance refuses a name starting with '!'.
    ASSERT_EQ(d.type("?NAME", "!плохо"), "");
    ASSERT_EQ(d.press("&OK"), "");
    EXPECT_EQ(d.text("?MESSAGE1"), "Нельзя с !");
    EXPECT_TRUE(d.has_focus("?NAME"));
    EXPECT_EQ(t.rows.size(), 3u);
    ASSERT_EQ(d.type("?NAME", "Сейф"), "");
    ASSERT_EQ(d.press("&OK"), "");
    EXPECT_EQ(t.rows.at(4), ansi("Сейф"));
    EXPECT_EQ(caption(), "Таблица");
    auto rows = d.rows();
    ASSERT_FALSE(rows.empty());
    auto list = d.find("?LIST");
    EXPECT_EQ(rows[list->selected][1], "Сейф");
    EXPECT_EQ(t.refreshes, 1);  // once when the form opened; none during accept-all
}

// Closing an untouched insert gives the primed record back without a question; a typed change
// asks, no stays, and yes closes without writing.
TEST_F(UpdateFormTest, CancelAsksOnlyWhenFieldsChanged) {
    ASSERT_EQ(d.call("tst_tab"), "");
    ASSERT_EQ(d.press("&Добавить"), "");
    ASSERT_EQ(d.press("&Закрыть"), "");  // nothing typed: no question
    EXPECT_FALSE(d.dialog());
    EXPECT_EQ(caption(), "Таблица");
    EXPECT_EQ(t.cancelled_primes, 1);

    ASSERT_EQ(d.select(2), "");
    ASSERT_EQ(d.press("&Изменить"), "");
    EXPECT_EQ(caption(), "Запись будет изменена");
    EXPECT_EQ(d.text("?NAME"), "Банк");
    ASSERT_EQ(d.type("?NAME", "Другой банк"), "");
    // Esc reaches the same cancel question as the close button.
    ASSERT_EQ(d.key("Esc"), "");
    auto box = d.dialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(utf8(box->box.title), "Изменения будут потеряны!");
    EXPECT_EQ(utf8(box->box.text), "Вы уверены что желаете отменить?");
    ASSERT_EQ(d.answer("no"), "");  // stay
    EXPECT_EQ(caption(), "Запись будет изменена");
    ASSERT_EQ(d.press("&Закрыть"), "");
    ASSERT_EQ(d.answer("yes"), "");
    EXPECT_EQ(caption(), "Таблица");
    EXPECT_EQ(t.rows.at(2), ansi("Банк"));
    EXPECT_EQ(t.cancelled_primes, 1);  // a change primes nothing
}

// A change is written and shown in the list; deleting row 2 selects the row after it; a view locks
// the fields, refuses typing, and its OK closes without writing.
TEST_F(UpdateFormTest, ChangeDeleteAndView) {
    ASSERT_EQ(d.call("tst_tab"), "");
    ASSERT_EQ(d.select(2), "");
    ASSERT_EQ(d.press("&Изменить"), "");
    ASSERT_EQ(d.type("?NAME", "Сбербанк"), "");
    ASSERT_EQ(d.press("&OK"), "");
    EXPECT_EQ(t.rows.at(2), ansi("Сбербанк"));
    EXPECT_EQ(d.rows()[1][1], "Сбербанк");

    ASSERT_EQ(d.select(2), "");
    ASSERT_EQ(d.press("&Удалить"), "");
    EXPECT_EQ(caption(), "Запись будет удалена ???");
    ASSERT_EQ(d.press("&OK"), "");
    EXPECT_EQ(t.rows.count(2), 0u);
    EXPECT_EQ(d.rows().size(), 2u);
    EXPECT_EQ(d.rows()[d.find("?LIST")->selected][1], "Кошелёк");  // the row after the deleted one

    ASSERT_EQ(d.select(1), "");
    ASSERT_EQ(d.press("&View"), "");
    EXPECT_EQ(caption(), "Просмотр записи");
    EXPECT_TRUE(d.find("?NAME")->read_only);
    EXPECT_EQ(d.type("?NAME", "x"), "?NAME is read-only");
    ASSERT_EQ(d.press("&OK"), "");
    EXPECT_EQ(caption(), "Таблица");
    EXPECT_EQ(t.rows.at(1), ansi("Касса"));
}

// The first insert saves its name in the form's history; the next insert is primed blank, and
// Ctrl+H on ?NAME brings the saved name back.
TEST_F(UpdateFormTest, HistoryKeyRestoresTheLastSavedValue) {
    ASSERT_EQ(d.call("tst_tab"), "");
    ASSERT_EQ(d.press("&Добавить"), "");
    ASSERT_EQ(d.type("?NAME", "Копилка"), "");
    ASSERT_EQ(d.press("&OK"), "");
    ASSERT_EQ(d.press("&Добавить"), "");
    EXPECT_EQ(d.text("?NAME"), "");
    ASSERT_EQ(d.focus("?NAME"), "");
    ASSERT_EQ(d.key("Ctrl+H"), "");
    EXPECT_EQ(d.text("?NAME"), "Копилка");
    ASSERT_EQ(d.focus("?KOD"), "");
    ASSERT_EQ(d.key("Ctrl+H"), "");  // not registered for history
    // 5 is the number primed for the second insert, since 4 went to the first.
    EXPECT_EQ(d.text("?KOD"), "5");
}

// In pick mode the chosen row stays in the shared buffer after the list closes with Completed,
// whether by the button or by Enter; cancel closes with Cancelled.
TEST_F(UpdateFormTest, SelectLeavesTheRecordInTheBuffer) {
    ASSERT_EQ(d.call("tst_tab", "pick"), "");
    EXPECT_EQ(popup(), (std::vector<std::string>{"&Добавить", "&Просмотреть", "&Выбрать"}));
    ASSERT_EQ(d.select(3), "");
    ASSERT_EQ(d.press("&Выбрать"), "");
    EXPECT_TRUE(d.windows().empty());
    EXPECT_EQ(last_outcome().response, Response::Completed);
    EXPECT_EQ(t.buffer.kod, 3);
    EXPECT_EQ(t.buffer_name(), ansi("Кошелёк"));

    ASSERT_EQ(d.call("tst_tab", "pick"), "");
    ASSERT_EQ(d.select(1), "");
    ASSERT_EQ(d.key("Enter"), "");  // Enter on the list picks too
    EXPECT_TRUE(d.windows().empty());
    EXPECT_EQ(t.buffer.kod, 1);

    ASSERT_EQ(d.call("tst_tab", "pick"), "");
    ASSERT_EQ(d.cancel(), "");
    EXPECT_EQ(last_outcome().response, Response::Cancelled);
}

// Refresh re-reads rows changed or added elsewhere and keeps the selection on the same number;
// when that number is gone, the next higher one is selected.
TEST_F(UpdateFormTest, RefreshShowsWhatChangedKeepingTheChosenRow) {
    ASSERT_EQ(d.call("tst_tab"), "");
    ASSERT_EQ(d.select(2), "");
    t.rows[3] = ansi("Кошелёк Маши");  // changed elsewhere
    t.rows[7] = ansi("Сейф");
    ASSERT_EQ(d.press("Обновить"), "");
    ASSERT_EQ(d.rows().size(), 4u);
    EXPECT_EQ(d.rows()[2][1], "Кошелёк Маши");
    EXPECT_EQ(d.rows()[3][1], "Сейф");
    EXPECT_EQ(selected_name(), "Банк");
    t.rows.erase(2);  // the chosen row went: the one after it is chosen
    ASSERT_EQ(d.press("Обновить"), "");
    EXPECT_EQ(d.rows().size(), 3u);
    EXPECT_EQ(selected_name(), "Кошелёк Маши");
}

// t.refused is read each time the form procedure starts, so setting it before the call makes each
// case refuse exactly one request while another request still opens the form.
TEST_F(UpdateFormTest, ARequestTheFormDoesNotServeIsRefused) {
    struct Case {
        Request request;
        const char* button;
        const char* text;
    };
    const Case cases[] = {
        {Request::Insert, "&Добавить",
         "Эта форма не может быть использована для добавления записи"},
        {Request::Change, "&Изменить", "Эта форма не может быть использована для изменения записи"},
        {Request::Delete, "&Удалить", "Эта форма не может быть использована для удаления записи"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        t.refused = {c.request};
        ASSERT_EQ(d.call("tst_tab"), "");
        ASSERT_EQ(d.select(2), "");
        ASSERT_EQ(d.press(c.button), "");
        EXPECT_EQ(box_title(), "Неверный запрос");
        EXPECT_EQ(box_text(), c.text);
        ASSERT_EQ(d.answer("ok"), "");
        EXPECT_EQ(caption(), "Таблица");  // the form closed at once, nothing primed or saved
        EXPECT_EQ(t.rows.size(), 3u);
        EXPECT_EQ(t.cancelled_primes, 0);
        EXPECT_EQ(selected_name(), "Банк");
        // The other requests still open the form.
        const char* other = c.request == Request::Change ? "&Удалить" : "&Изменить";
        ASSERT_EQ(d.press(other), "");
        EXPECT_FALSE(d.dialog());
        EXPECT_NE(caption(), "Таблица");
        // Closing the untouched form and then cancelling the list leaves no window for the next
        // case.
        ASSERT_EQ(d.press("&Закрыть"), "");
        ASSERT_EQ(d.cancel(), "");
        EXPECT_TRUE(d.windows().empty());
    }
}

// Change or delete on a row that is gone, or view on an empty list, shows a box instead of a form,
// and the list is re-read after ok. An insert still opens, and on an empty table prime() gives
// number 1.
TEST_F(UpdateFormTest, ARecordThatHasGoneIsReportedAndTheListReRead) {
    ASSERT_EQ(d.call("tst_tab"), "");
    ASSERT_EQ(d.select(2), "");
    t.rows.erase(2);  // removed by another workstation while shown
    ASSERT_EQ(d.press("&Изменить"), "");
    EXPECT_EQ(box_title(), "Добавить новую запись?");
    EXPECT_EQ(box_text(), "Нужная запись не найдена, добавить новую запись?");
    ASSERT_EQ(d.answer("ok"), "");
    EXPECT_EQ(caption(), "Таблица");  // no form
    EXPECT_EQ(d.rows().size(), 2u);
    EXPECT_EQ(selected_name(), "Кошелёк");  // the row after the one that went

    t.rows.clear();
    ASSERT_EQ(d.press("&Удалить"), "");
    EXPECT_EQ(box_title(), "Добавить новую запись?");
    ASSERT_EQ(d.answer("ok"), "");
    EXPECT_TRUE(d.rows().empty());
    ASSERT_EQ(d.press("&View"), "");  // an empty list: nothing to show either
    EXPECT_EQ(box_title(), "Добавить новую запись?");
    ASSERT_EQ(d.answer("ok"), "");
    EXPECT_EQ(caption(), "Таблица");
    ASSERT_EQ(d.press("&Добавить"), "");  // inserting needs no chosen record
    EXPECT_FALSE(d.dialog());
    EXPECT_EQ(caption(), "Запись будет добавлена");
    EXPECT_EQ(d.text("?KOD"), "1");
}

// The first OK meets the one-time refusal: the form stays open, shows the name now stored and
// refreshes a second time; the second OK writes.
TEST_F(UpdateFormTest, AChangeTheStoreRefusesKeepsTheFormOpenAndRefreshesIt) {
    ASSERT_EQ(d.call("tst_tab"), "");
    ASSERT_EQ(d.select(2), "");
    ASSERT_EQ(d.press("&Изменить"), "");
    EXPECT_EQ(t.refreshes, 1);
    ASSERT_EQ(d.type("?NAME", "Мой банк"), "");
    t.changed_elsewhere = ansi("Чужой банк");
    ASSERT_EQ(d.press("&OK"), "");
    EXPECT_EQ(caption(), "Запись будет изменена");
    EXPECT_EQ(d.text("?NAME"), "Чужой банк");  // as it is stored now
    EXPECT_EQ(t.refreshes, 2);
    ASSERT_EQ(d.type("?NAME", "Мой банк"), "");
    ASSERT_EQ(d.press("&OK"), "");
    EXPECT_EQ(caption(), "Таблица");
    EXPECT_EQ(t.rows.at(2), ansi("Мой банк"));
}

// Yes to add another stores row 4 and reopens on a blank record 5; no after the next save stores 5
// and closes with the list on it.
TEST_F(UpdateFormTest, AddAnotherKeepsTheFormOnANewRecordOnYes) {
    t.ask_another = true;
    ASSERT_EQ(d.call("tst_tab"), "");
    ASSERT_EQ(d.press("&Добавить"), "");
    ASSERT_EQ(d.type("?NAME", "Сейф"), "");
    ASSERT_EQ(d.press("&OK"), "");
    EXPECT_EQ(box_title(), "Запись добавлена");
    EXPECT_EQ(box_text(), "Эта запись была добавлена к файлу. Желаете добавить еще одну?");
    ASSERT_EQ(d.answer("yes"), "");
    EXPECT_EQ(t.rows.at(4), ansi("Сейф"));
    EXPECT_EQ(caption(), "Запись будет добавлена");
    EXPECT_EQ(d.text("?KOD"), "5");
    EXPECT_EQ(d.text("?NAME"), "");
    ASSERT_EQ(d.type("?NAME", "Карта"), "");
    ASSERT_EQ(d.press("&OK"), "");
    ASSERT_EQ(d.answer("no"), "");
    EXPECT_EQ(t.rows.at(5), ansi("Карта"));
    EXPECT_EQ(caption(), "Таблица");
    EXPECT_EQ(selected_name(), "Карта");

    // Yes, then leaving the fresh record untouched: it is given back, the one added stays.
    ASSERT_EQ(d.press("&Добавить"), "");
    ASSERT_EQ(d.type("?NAME", "Ячейка"), "");
    ASSERT_EQ(d.press("&OK"), "");
    ASSERT_EQ(d.answer("yes"), "");
    ASSERT_EQ(d.press("&Закрыть"), "");
    EXPECT_FALSE(d.dialog());  // nothing typed in the second record: no cancel question
    EXPECT_EQ(caption(), "Таблица");
    // Six rows are the three from SetUp plus three added here; the selection stays on the last one
    // added because added_ makes cancel answer Completed.
    EXPECT_EQ(t.rows.size(), 6u);
    EXPECT_EQ(t.cancelled_primes, 1);
    EXPECT_EQ(selected_name(), "Ячейка");
}

TEST_F(UpdateFormTest, ARecordTheProcedureWroteStaysAndOnlyLaterChangesAsk) {
    ASSERT_EQ(d.call("tst_tab"), "");
    // A new record written by the procedure, then cancelled: no question, it
    // stays, and the list (told completed) re-reads and shows it.
    ASSERT_EQ(d.press("&Добавить"), "");
    ASSERT_EQ(d.type("?NAME", "Сейф"), "");
    ASSERT_EQ(d.press("Записать"), "");
    // record_written() reset the initial values to the written ones, so closing finds no change
    // and answers Completed, which makes the list re-read.
    ASSERT_EQ(d.press("&Закрыть"), "");
    EXPECT_FALSE(d.dialog());
    EXPECT_EQ(caption(), "Таблица");
    EXPECT_EQ(t.rows.at(4), ansi("Сейф"));
    EXPECT_EQ(selected_name(), "Сейф");

    // A change typed after the write asks, and the write stays.
    ASSERT_EQ(d.select(2), "");
    ASSERT_EQ(d.press("&Изменить"), "");
    ASSERT_EQ(d.type("?NAME", "Сбербанк"), "");
    ASSERT_EQ(d.press("Записать"), "");
    ASSERT_EQ(d.type("?NAME", "Другой банк"), "");
    // Only the text typed after the write counts as a change, so this close asks.
    ASSERT_EQ(d.press("&Закрыть"), "");
    EXPECT_EQ(box_title(), "Изменения будут потеряны!");
    ASSERT_EQ(d.answer("yes"), "");
    EXPECT_EQ(t.rows.at(2), ansi("Сбербанк"));

    // A default the procedure fills in as it opens is no change of the person's.
    ASSERT_EQ(d.press("&Добавить"), "");
    ASSERT_EQ(d.press("По умолчанию"), "");
    EXPECT_EQ(d.text("?NAME"), "Новая");
    ASSERT_EQ(d.press("&Закрыть"), "");
    EXPECT_FALSE(d.dialog());
    EXPECT_EQ(caption(), "Таблица");
    // Four rows are the three from SetUp plus the one the procedure wrote; the closed default
    // insert adds none.
    EXPECT_EQ(t.rows.size(), 4u);
}

}  // namespace
}  // namespace fb::ui
