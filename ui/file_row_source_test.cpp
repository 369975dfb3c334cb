/*
 * Tests FileRowSource, a row source that walks a file through one of its keys, both directly and
 * through a paged browse list with an update form driven by a headless driver. The suite writes
 * 3000 rows once into a master folder, and every test copies that file into a fresh folder, so one
 * test's writes never reach another. The procedures "tstjop_tab" and "Updatetstjop" build the list
 * and the form, and the list's buttons call the form by that name. Other tests use FileRowSource
 * on their own thread to check key ranges, the locator's seek, repositioning, and that steps leave
 * memo buffers alone while fetch reads them.
 */
#include "ui/file_row_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "dictionary/error_reporter.h"
#include "dictionary/globals.h"
#include "dictionary/recording_message_box.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "ui/browse.h"
#include "ui/data_folder_test.h"
#include "ui/display_format.h"
#include "ui/file_record_store.h"
#include "ui/headless_driver.h"
#include "ui/procedure.h"
#include "ui/record_binding.h"
#include "ui/script_runner.h"
#include "ui/text.h"
#include "ui/update_form.h"
#include "ui/window.h"

namespace fb::ui {
namespace {

using dict::FileId;

constexpr int kRows = 3000;
constexpr std::int32_t kFirstDate = 82000;  // a day number in 2025

// The rows the fixture writes: operation i is dated among 300 days, amounts repeat.
std::int32_t date_of(int i) {
    // Because 7 and 300 share no factor, each run of 300 consecutive i hits every day exactly
    // once, so the 3000 rows give each day ten rows. For example, i=1 gives kFirstDate+7 and i=43
    // gives kFirstDate+1.
    return kFirstDate + (i * 7) % 300;
}
double amount_of(int i) {
    // Because 37 and 1000 share no factor, every value from 0.5 to 999.5 occurs exactly three
    // times over 3000 rows, and every amount ends in .5. For example, i=1 gives 37.5.
    return (i * 37) % 1000 + 0.5;
}

// Throws with the label when the dictionary has no such field, so a misspelled label stops the
// test instead of binding to nothing.
const dict::FieldDef& jop_field(const char* label) {
    const dict::FieldDef* f = dict::find_field(label);
    if (!f) throw std::logic_error(label);
    return *f;
}

// An operation form over the thread's JOP record buffer.
// Whether the operation form offers to add another record after an insert.
std::atomic<bool> g_ask_another{false};

// Opens the relation, then runs an update form whose entry controls are bound straight to the
// thread's JOP buffer. The inner block destroys the window, form and store before the relation is
// closed.
void jop_form() {
    dict::relation_manager(FileId::JOP).open();
    {
        dict::FileManager& jop = dict::file_manager(FileId::JOP);
        FileRecordStore store(jop, dict::relation_manager(FileId::JOP));
        Window w("Updatetstjop", ansi("Операция"));
        UpdateForm form(w, store);
        // Each field gets an entry control named "?" plus its label, bound to that field's bytes
        // in the buffer with the given picture. It is registered with the form by label, so the
        // form can check it and move focus to it on an error.
        auto field = [&](const char* label, const char* picture) {
            int id = w.add(ControlKind::Entry, std::string("?") + label);
            w.bind(id, bind_record_field(jop.buffer(), jop_field(label)), picture);
            form.add_field(id, label);
            return id;
        };
        int kod = field("JOP:KOD", "n_7");
        field("JOP:DATE1", "d6");
        field("JOP:K_OP", "n1");
        field("JOP:DEB", "s9");
        field("JOP:KRE", "s9");
        field("JOP:VAL", "s3");
        field("JOP:SUMMA_V", "n-15.2");
        field("JOP:NAME", "s40");
        // The number is primed by the form on insert (the tests expect the next free number), so
        // the user can't edit it.
        w.set_read_only(kod);
        form.set_ask_another(g_ask_another);
        form.set_ok(w.add(ControlKind::Button, "?OK", ansi("&OK")));
        form.set_cancel(w.add(ControlKind::Button, "?CANCEL", ansi("&Отмена")));
        // When start() fails the window is never looped; otherwise events go to the form until
        // accept() returns none.
        if (form.start())
            while (auto e = w.accept())
                form.take(*e);
    }
    dict::relation_manager(FileId::JOP).close();
}

// A list of operations over JOP in three orders (number, date, amount).
// Argument "pick" shows select instead of change and delete; "view" opens it
// for viewing only.
void jop_list(std::atomic<long>& reads, const std::string& mode) {
    dict::relation_manager(FileId::JOP).open();
    {
        dict::FileManager& jop = dict::file_manager(FileId::JOP);
        // The key numbers are the orders the sheet's tabs switch between, in tab order: tab 2
        // gives the date order, tab 3 the amount order.
        FileRowSource source(jop, {0, 1, 2});
        Window w("tstjop_tab", ansi("Операции"));
        int sheet = w.add(ControlKind::Sheet, "?SHEET");
        w.add(ControlKind::Tab, "?TAB1", ansi("По номеру"), {}, sheet);
        w.add(ControlKind::Tab, "?TAB2", ansi("По дате"), {}, sheet);
        w.add(ControlKind::Tab, "?TAB3", ansi("По сумме"), {}, sheet);
        int list = w.add(ControlKind::List, "?LIST");
        Browse b(w, list, source);
        b.set_sheet(sheet);
        b.set_page(10, 10);
        double kod = 0, amount = 0;
        std::string date, name;
        b.add_column(Column{ansi("Номер"), "n_7"}, bind(kod));
        b.add_column(Column{ansi("Дата"), "s10"}, bind(date));
        b.add_column(Column{ansi("Сумма"), "n-_15.2"}, bind(amount));
        b.add_column(Column{ansi("Содержание"), "s40"}, bind(name));
        const dict::JopRecord& r = dict::thread_records().JOP;
        // Runs for every row read: it copies the buffer into the column variables, shows the date
        // through the "d6" picture and trims the trailing blanks from the name. Returning true
        // keeps the row.
        b.set_prepare([&] {
            kod = r.KOD();
            date = show_value(Value{static_cast<double>(r.DATE1())}, "d6");
            amount = r.SUMMA_V();
            name = std::string(trim_right(r.NAME()));
            return true;
        });
        Browse::Actions a;
        a.insert = w.add(ControlKind::Button, "?INSERT", ansi("&Добавить"));
        a.change = w.add(ControlKind::Button, "?CHANGE", ansi("&Изменить"));
        a.remove = w.add(ControlKind::Button, "?DELETE", ansi("&Удалить"));
        a.view = w.add(ControlKind::Button, "?VIEW", ansi("&Просмотреть"));
        a.select = w.add(ControlKind::Button, "?SELECT", ansi("&Выбрать"));
        // "pick" hides change and delete. Every other mode, "view" included, hides select, so
        // "view" still shows change but the list is set view-only below.
        if (mode == "pick") {
            w.hide(a.change);
            w.hide(a.remove);
        } else {
            w.hide(a.select);
        }
        b.set_actions(a);
        b.set_view_only(mode == "view");
        // Insert and change run the procedure registered under this name, which is jop_form in
        // this fixture.
        b.set_update_procedure("Updatetstjop");
        w.select(list);
        while (auto e = w.accept()) {
            b.take(*e);
            // Published after every event, so a test can bound how many rows the list has read so
            // far.
            reads = static_cast<long>(jop.reads());  // the rows read from the file so far
        }
    }
    dict::relation_manager(FileId::JOP).close();
}

class FileListTest : public ::testing::Test {
  protected:
    // The rows are written once (a commit each), into a folder in memory when
    // the system has one; every test starts from a copy of that file.
    static void SetUpTestSuite() {
        // /dev/shm is used when it is a directory, and the temporary folder otherwise.
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "fb_file_list_XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern's own buffer is
        // passed. It returns null on failure.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/master");
        // Points the database at the master folder so that fill() writes the file the tests copy
        // from.
        dict::globals().set_database_path(root_ + "/master/");
        fill();
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(root_); }

    // Deletes and recreates the working folder, then copies the master file into it. From here on,
    // each write goes to the copy.
    void SetUp() override {
        const std::string dir = root_ + "/books";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(root_ + "/master/!jop.tps", dir + "/!jop.tps");
        dict::globals().set_database_path(dir + "/");
        // Counts every terminate the error reporter would do. TearDown restores the previous hook
        // and expects the count to be zero.
        previous_hook_ = dict::ErrorReporter::set_terminate_hook([this] { ++ended; });
        register_procedure("Updatetstjop", [](const std::string&) { jop_form(); });
        // The list publishes its read count into this fixture's reads, which the tests then bound.
        register_procedure("tstjop_tab", [this](const std::string& arg) { jop_list(reads, arg); });
        driver = std::make_unique<HeadlessDriver>();
    }
    void TearDown() override {
        // The driver is destroyed before the procedures it may call are unregistered, and the flag
        // is reset so the next test's form doesn't ask for another record.
        driver.reset();
        g_ask_another = false;
        unregister_procedure("Updatetstjop");
        unregister_procedure("tstjop_tab");
        dict::ErrorReporter::set_terminate_hook(previous_hook_);
        EXPECT_EQ(ended, 0);
    }

    // Writes the operations 1..kRows on this thread, then closes the file.
    static void fill() {
        dict::RecordingMessageBox boxes;
        dict::ScopedMessageBoxHost host(boxes);
        dict::build_thread_managers();
        dict::relation_manager(FileId::JOP).open();
        dict::FileManager& jop = dict::file_manager(FileId::JOP);
        dict::JopRecord& r = dict::thread_records().JOP;
        for (int i = 1; i <= kRows; ++i) {
            // Cleared first so that no field of the previous row is carried into the next insert.
            r.clear();
            r.set_KOD(static_cast<std::uint32_t>(i));
            r.set_DATE1(date_of(i));
            r.set_K_OP(1);
            r.set_DEB("1");
            r.set_KRE("2");
            r.set_VAL("RUR");
            r.set_KURS(1);
            r.set_SUMMA_V(amount_of(i));
            r.set_SUMMA(amount_of(i));
            r.set_NAME(ansi("Операция ") + std::to_string(i));
            // A failed ASSERT leaves fill() early. The row number is streamed so the failing row
            // is named.
            ASSERT_TRUE(jop.insert()) << i;
        }
        dict::relation_manager(FileId::JOP).close();
        dict::free_thread_managers();
        ASSERT_EQ(boxes.count(), 0u);
    }

    HeadlessDriver& d() { return *driver; }
    // Empty when no window is current.
    std::string caption() { return d().current() ? utf8(d().current()->caption) : ""; }
    std::vector<std::string> column(int k) {
        std::vector<std::string> out;
        for (auto& row : d().rows())
            out.push_back(row.at(k));
        return out;
    }
    // The list control's selected index into the visible rows.
    std::vector<std::string> selected_row() { return d().rows().at(d().find("?LIST")->selected); }
    std::string box_title() { return d().dialog() ? utf8(d().dialog()->box.title) : ""; }
    std::string box_text() { return d().dialog() ? utf8(d().dialog()->box.text) : ""; }

    static std::string root_;
    std::atomic<long> reads{0};
    int ended = 0;
    std::unique_ptr<HeadlessDriver> driver;

  private:
    dict::ErrorReporter::TerminateHook previous_hook_;
};

std::string FileListTest::root_;

TEST_F(FileListTest, OpensReadingAPageAndSortsAndLocatesByItsKeys) {
    ASSERT_EQ(d().call("tstjop_tab"), "");
    EXPECT_EQ(column(0),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // Column 3 is the trimmed name the prepare step builds.
    EXPECT_EQ(selected_row().at(3), "Операция 1");
    // Opening reads only about a page and its margin, not the file.
    EXPECT_LE(reads.load(), 25);  // a page and its margin of three thousand rows

    // The second order: by date, rows of one date in the order they were added.
    std::vector<std::pair<std::int32_t, int>> by_date;
    for (int i = 1; i <= kRows; ++i)
        by_date.push_back({date_of(i), i});
    std::sort(by_date.begin(), by_date.end());
    ASSERT_EQ(d().tab(2), "");
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(column(0).at(k), std::to_string(by_date[k].second)) << k;
    EXPECT_EQ(column(1).front(), utf8(show_value(Value{double(by_date[0].first)}, "d6")));

    // The locator goes to the first row at or after the typed date.
    const std::int32_t wanted = kFirstDate + 150;
    // Pairing with 0 puts the bound before every row of that date, since numbers start at 1, so
    // this is the first row of day +150.
    auto after = std::lower_bound(by_date.begin(), by_date.end(), std::make_pair(wanted, 0));
    ASSERT_EQ(d().type("?LIST", utf8(show_value(Value{double(wanted)}, "d6"))), "");
    EXPECT_EQ(column(0).front(), std::to_string(after->second));

    ASSERT_EQ(d().tab(3), "");  // by amount
    std::vector<std::pair<double, int>> by_amount;
    for (int i = 1; i <= kRows; ++i)
        by_amount.push_back({amount_of(i), i});
    std::sort(by_amount.begin(), by_amount.end());
    EXPECT_EQ(column(0).front(), std::to_string(by_amount[0].second));
    ASSERT_EQ(d().type("?LIST", "500"), "");
    // No amount is exactly 500, because all amounts end in .5, so the first row found is one at
    // 500.5, which shows as "500.50".
    auto from = std::lower_bound(by_amount.begin(), by_amount.end(), std::make_pair(500.0, 0));
    EXPECT_EQ(column(0).front(), std::to_string(from->second));
    EXPECT_EQ(column(2).front(), "500.50");

    ASSERT_EQ(d().tab(1), "");
    // Row 2995 can't head a page of ten, so the list shows the last page, ending at 3000, with
    // 2995 selected.
    ASSERT_EQ(d().type("?LIST", "2995"), "");  // near the end: the last page, on the row
    EXPECT_EQ(column(0).back(), "3000");
    EXPECT_EQ(selected_row().at(0), "2995");
    ASSERT_EQ(d().key("Home"), "");
    // Home shows row 1 on top; scrolling 35 rows puts 1+35=36 on top.
    ASSERT_EQ(d().scroll(35), "");
    EXPECT_EQ(column(0).front(), "36");
    // The total after all these moves is still far below the 3000 rows, so the list never walks
    // the whole file.
    EXPECT_LT(reads.load(), 400);
}

TEST_F(FileListTest, ARangeOfTheKeyLimitsTheWalkTheLocatorAndRepositioning) {
    // The source is used directly on this thread, which needs its own managers built before the
    // relation opens.
    dict::build_thread_managers();
    dict::relation_manager(FileId::JOP).open();
    {
        dict::FileManager& jop = dict::file_manager(FileId::JOP);
        const dict::JopRecord& r = dict::thread_records().JOP;
        // Days +100 to +102 inclusive: three days of ten rows each, as asserted below.
        KeyRange range{kFirstDate + 100, kFirstDate + 102};
        FileRowSource source(jop, {0, 1});
        // The range is returned by a callback that reads `range` on each call, so the later
        // assignments to `range` take effect without calling set_range again.
        source.set_range(1, [&] { return std::optional<KeyRange>(range); });
        // Order 1 is the date key, the only order the range is set on.
        source.set_order(1);
        using Row = std::pair<std::int32_t, std::uint32_t>;  // date, number: the key's order
        std::vector<Row> expected;
        for (int i = 1; i <= kRows; ++i)
            if (date_of(i) >= range.low && date_of(i) <= range.high)
                expected.push_back({date_of(i), static_cast<std::uint32_t>(i)});
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(expected.size(), 30u);

        std::vector<Row> forward, backward;
        const std::uint64_t reads = jop.reads();
        for (bool ok = source.first(); ok; ok = source.next())
            forward.push_back({r.DATE1(), r.KOD()});
        EXPECT_EQ(forward, expected);
        // The forward walk reads the thirty rows of the range and at most two more.
        EXPECT_LE(jop.reads() - reads, expected.size() + 2);  // the range and one row past it
        for (bool ok = source.last(); ok; ok = source.previous())
            backward.push_back({r.DATE1(), r.KOD()});
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, expected);

        // A step past either end finds none and leaves the buffer as it was.
        const auto buffer = [&] { return std::string(jop.buffer().begin(), jop.buffer().end()); };
        ASSERT_TRUE(source.last());
        std::string kept = buffer();
        EXPECT_FALSE(source.next());
        EXPECT_EQ(buffer(), kept);
        ASSERT_TRUE(source.first());
        kept = buffer();
        EXPECT_FALSE(source.previous());
        EXPECT_EQ(buffer(), kept);

        // The locator: a date before the range finds its first row, one past it none.
        const auto day_text = [](std::int32_t day) {
            return show_value(Value{static_cast<double>(day)}, "d6");
        };
        // A day before the range finds the range's first row, and a day inside it finds that day's
        // first row. Day +103, one past the range, and day +400, past every row, find none.
        struct Case {
            std::int32_t day;
            std::optional<Row> found;
        } cases[] = {
            {kFirstDate, expected.front()},
            {kFirstDate + 101,
             *std::find_if(expected.begin(), expected.end(),
                           [](const Row& e) { return e.first == kFirstDate + 101; })},
            {kFirstDate + 103, std::nullopt},
            {kFirstDate + 400, std::nullopt},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.day - kFirstDate);
            // Each case starts on a known row, so a failed seek can be checked against the buffer
            // it leaves.
            ASSERT_TRUE(source.first());
            kept = buffer();
            const bool found = source.seek(day_text(c.day));
            ASSERT_EQ(found, c.found.has_value());
            if (found)
                EXPECT_EQ(Row(r.DATE1(), r.KOD()), *c.found);
            else
                EXPECT_EQ(buffer(), kept);
        }

        // Repositioning on a row before the range finds its first row, after it none.
        range = {kFirstDate, kFirstDate + 299};
        ASSERT_TRUE(source.first());
        const Position before_range = source.position();
        ASSERT_TRUE(source.last());
        const Position after_range = source.position();
        range = {kFirstDate + 100, kFirstDate + 102};
        ASSERT_TRUE(source.reposition(before_range));
        EXPECT_EQ(Row(r.DATE1(), r.KOD()), expected.front());
        EXPECT_FALSE(source.reposition(after_range));

        // A range whose end is below its start, or past every row, has no rows.
        for (KeyRange empty : {KeyRange{kFirstDate + 5, kFirstDate + 4},
                               KeyRange{kFirstDate + 300, kFirstDate + 900}}) {
            range = empty;
            EXPECT_FALSE(source.first());
            EXPECT_FALSE(source.last());
        }
        // The other order has no range: every row.
        source.set_order(0);
        int all = 0;
        for (bool ok = source.first(); ok; ok = source.next())
            ++all;
        EXPECT_EQ(all, kRows);
    }
    dict::relation_manager(FileId::JOP).close();
    dict::free_thread_managers();
}

TEST_F(FileListTest, InsertChangeAndDeleteThroughTheFormReReadAndPosition) {
    ASSERT_EQ(d().call("tstjop_tab"), "");
    ASSERT_EQ(d().press("&Добавить"), "");
    EXPECT_EQ(caption(), "Запись будет добавлена");
    // An insert primes the number with one past the highest, 3001.
    EXPECT_EQ(d().text("?JOP:KOD"), std::to_string(kRows + 1));  // the next number, primed
    ASSERT_EQ(d().type("?JOP:DATE1", "01/03/2025"), "");
    ASSERT_EQ(d().type("?JOP:K_OP", "2"), "");
    ASSERT_EQ(d().type("?JOP:KRE", "200"), "");
    ASSERT_EQ(d().type("?JOP:VAL", "USD"), "");
    ASSERT_EQ(d().type("?JOP:SUMMA_V", "12.5"), "");
    ASSERT_EQ(d().type("?JOP:NAME", "Новая"), "");
    // The debit field was left empty, so the insert fails the file's range check. The box names
    // the field, and after it is answered the focus goes to that field.
    ASSERT_EQ(d().press("&OK"), "");  // the debit account is missing: the file's check says so
    EXPECT_EQ(box_title(), "Ошибка интервала");
    EXPECT_EQ(box_text(), "Значение поля JOP:deb должно быть в диапазоне 1 .. 999999999.");
    ASSERT_EQ(d().answer("ok"), "");
    EXPECT_TRUE(d().has_focus("?JOP:DEB"));
    ASSERT_EQ(d().type("?JOP:DEB", "100"), "");
    ASSERT_EQ(d().press("&OK"), "");
    EXPECT_EQ(caption(), "Операции");
    // After the insert the list is read again and positioned on the new row.
    EXPECT_EQ(selected_row().at(0), std::to_string(kRows + 1));  // re-read, on the new row
    EXPECT_EQ(selected_row().at(3), "Новая");

    ASSERT_EQ(d().focus("?LIST"), "");
    ASSERT_EQ(d().key("Home"), "");
    // After Home, select(2) is the second visible row, which is row 2 (its name is checked below).
    ASSERT_EQ(d().select(2), "");
    ASSERT_EQ(d().press("&Изменить"), "");
    EXPECT_EQ(caption(), "Запись будет изменена");
    EXPECT_EQ(d().text("?JOP:NAME"), "Операция 2");
    ASSERT_EQ(d().type("?JOP:NAME", "Исправлена"), "");
    ASSERT_EQ(d().press("&OK"), "");
    EXPECT_EQ(selected_row().at(0), "2");
    EXPECT_EQ(selected_row().at(3), "Исправлена");

    ASSERT_EQ(d().select(3), "");
    ASSERT_EQ(d().press("&Удалить"), "");
    EXPECT_EQ(caption(), "Запись будет удалена ???");
    ASSERT_EQ(d().press("&OK"), "");
    EXPECT_EQ(box_title(), "Подтвердите Удаление");
    EXPECT_EQ(box_text(), "Вы уверены что желаете удалить выделенную запись?");
    // Answering no keeps both the record and the form. Cancel then closes the form, and row 3 is
    // still there.
    ASSERT_EQ(d().answer("no"), "");  // kept: the form stays, cancel leaves
    EXPECT_EQ(caption(), "Запись будет удалена ???");
    ASSERT_EQ(d().press("&Отмена"), "");
    EXPECT_EQ(column(0).at(2), "3");
    ASSERT_EQ(d().press("&Удалить"), "");
    ASSERT_EQ(d().press("&OK"), "");
    ASSERT_EQ(d().answer("yes"), "");
    EXPECT_EQ(caption(), "Операции");
    EXPECT_EQ(column(0).at(2), "4");
    // After the delete the selection moves to the next row, 4.
    EXPECT_EQ(selected_row().at(0), "4");  // the row after the deleted one

    // What was written is in the file for any other reader: a new list reads it back.
    ASSERT_EQ(d().cancel(), "");
    ASSERT_EQ(d().call("tstjop_tab"), "");
    EXPECT_EQ(column(0).at(1), "2");
    EXPECT_EQ(column(3).at(1), "Исправлена");
    EXPECT_EQ(column(0).at(2), "4");
    ASSERT_EQ(d().key("End"), "");
    EXPECT_EQ(column(3).back(), "Новая");
    EXPECT_EQ(column(1).back(), "1/03/2025");
}

TEST_F(FileListTest, AddingAnotherNumbersOnAndCancellingTheLastLeavesNoRecordOrGap) {
    // With this set, each insert asks whether to add another record, and answering yes opens the
    // form again for the next number.
    g_ask_another = true;
    ASSERT_EQ(d().call("tstjop_tab"), "");
    ASSERT_EQ(d().press("&Добавить"), "");
    for (const char* name : {"Первая", "Вторая"}) {
        ASSERT_EQ(d().type("?JOP:K_OP", "1"), "");
        ASSERT_EQ(d().type("?JOP:DEB", "1"), "");
        ASSERT_EQ(d().type("?JOP:KRE", "2"), "");
        ASSERT_EQ(d().type("?JOP:VAL", "RUR"), "");
        ASSERT_EQ(d().type("?JOP:NAME", name), "");
        ASSERT_EQ(d().press("&OK"), "");
        EXPECT_EQ(box_title(), "Запись добавлена");
        ASSERT_EQ(d().answer("yes"), "");
    }
    // After two inserts (3001 and 3002) the form shows 3003.
    EXPECT_EQ(d().text("?JOP:KOD"), std::to_string(kRows + 3));  // primed afresh each time
    ASSERT_EQ(d().press("&Отмена"), "");
    EXPECT_EQ(caption(), "Операции");
    EXPECT_EQ(selected_row().at(3), "Вторая");  // the last record added
    EXPECT_EQ(column(0).back(), std::to_string(kRows + 2));
    // The form cancelled on 3003 wrote nothing, so the next insert offers 3003 again, leaving no
    // gap.
    ASSERT_EQ(d().press("&Добавить"), "");  // the cancelled number is free again
    EXPECT_EQ(d().text("?JOP:KOD"), std::to_string(kRows + 3));
    ASSERT_EQ(d().press("&Отмена"), "");
}

TEST_F(FileListTest, ViewOnlyCallsNoFormAndSelectLeavesTheRecordInTheBuffer) {
    ASSERT_EQ(d().call("tstjop_tab", "view"), "");
    // A view-only list offers no popup menu, and neither Enter nor the change button opens the
    // form.
    EXPECT_TRUE(d().find("?LIST")->popup.empty());
    ASSERT_EQ(d().select(4), "");
    ASSERT_EQ(d().key("Enter"), "");
    ASSERT_EQ(d().press("&Изменить"), "");
    EXPECT_EQ(caption(), "Операции");  // no form
    ASSERT_EQ(d().cancel(), "");
    EXPECT_EQ(last_outcome().response, Response::Cancelled);

    // A form picks an operation: the list runs on the form's thread and leaves
    // the chosen record in that thread's buffer.
    std::atomic<long> picked{-1};
    // Runs the list in pick mode from inside another procedure. When the list completes, the
    // chosen record is in the buffer of the thread the procedure runs on, and it is read there.
    register_procedure("picker", [&](const std::string&) {
        call("tstjop_tab", "pick");
        picked = response() == Response::Completed ? dict::thread_records().JOP.KOD() : 0;
    });
    ASSERT_EQ(d().call("picker"), "");
    // PageDown shows rows 11 to 20, so the fifth row is 15.
    ASSERT_EQ(d().key("PageDown"), "");
    ASSERT_EQ(d().select(5), "");
    ASSERT_EQ(d().press("&Выбрать"), "");
    // Selecting ends the list, and with it the picker, so no window is left.
    EXPECT_TRUE(d().windows().empty());
    EXPECT_EQ(picked.load(), 15);
    unregister_procedure("picker");
}

TEST_F(FileListTest, AScriptWorksTheListOverTheFile) {
    std::istringstream script(
        "call tstjop_tab\n"
        "tab 1\n"
        "type ?LIST 1500\n"
        "press \"&Изменить\"\n"
        "type ?JOP:NAME Через сценарий\n"
        "press \"&OK\"\n"
        "show\n"
        "cancel\n"
        "request insert\n"
        "call Updatetstjop\n"
        "type ?JOP:DATE1 02/03/2025\n"
        "type ?JOP:K_OP 1\n"
        "type ?JOP:DEB 10\n"
        "type ?JOP:KRE 20\n"
        "type ?JOP:VAL EUR\n"
        "type ?JOP:NAME Из сценария\n"
        "show\n"
        "press \"&OK\"\n");
    std::ostringstream out, err;
    // run_script plays with a driver of its own, so the fixture's driver is destroyed first and a
    // new one is made afterwards for the checks.
    driver.reset();  // the script plays with a driver of its own
    EXPECT_EQ(run_script(script, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("\"Через сценарий\""), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"Запись будет добавлена\""), std::string::npos) << out.str();

    driver = std::make_unique<HeadlessDriver>();
    ASSERT_EQ(d().call("tstjop_tab"), "");
    ASSERT_EQ(d().type("?LIST", "1500"), "");
    EXPECT_EQ(selected_row().at(0), "1500");
    EXPECT_EQ(selected_row().at(3), "Через сценарий");
    ASSERT_EQ(d().key("End"), "");
    EXPECT_EQ(column(0).back(), std::to_string(kRows + 1));
    EXPECT_EQ(column(3).back(), "Из сценария");
}

// The locator on a text key whose field has a number picture (an account
// number stored as "10" and shown as "000000010").
class NumberTextKey : public DataFolderTest {};

TEST_F(NumberTextKey, TheLocatorReadsWhatIsTypedThroughTheFieldsPicture) {
    // Stored as text, the numbers sort as "10", "2", "3".
    for (const char* nom : {"2", "10", "3"})
        add(FileId::SBY, [&](dict::ThreadRecords& r) { r.SBY.set_NOM(nom); });
    dict::FileUse use(FileId::SBY);
    FileRowSource rows(use.file(), {dict::key_number(dict::keys::SBY::KEY2)});
    struct Case {
        const char* typed;
        const char* found;  // nullptr: no row at or after it
    } cases[] = {
        {"000000010", "10"}, {"1", "10"}, {"02", "2"},    {"25", "3"},
        {"0000000003", "3"}, {"", "10"},  {"x", nullptr},  // not a number: looked for as typed
    };
    for (const Case& c : cases) {
        const bool found = rows.seek(c.typed);
        EXPECT_EQ(found, c.found != nullptr) << c.typed;
        if (found && c.found) {
            EXPECT_EQ(trim_right(dict::thread_records().SBY.NOM()), c.found) << c.typed;
        }
    }
}

// A list's steps read the rows without their memos; fetch() reads the row
// whole, as a list does before its form, boxes or hand-over use the row.
class FileRowSourceMemos : public DataFolderTest {};

// Three rows, each with its own memo body. The memo buffer is set to a marker so that any read of
// a memo by a step would show.
TEST_F(FileRowSourceMemos, StepsLeaveTheMemosAndFetchReadsTheRowWhole) {
    for (const char* body : {"body 1", "body 2", "body 3"})
        add(FileId::FBD,
            [&](dict::ThreadRecords&) { dict::file_manager(FileId::FBD).memo() = body; });
    dict::FileUse use(FileId::FBD);
    FileRowSource rows(use.file(), {0});
    use.file().memo() = "untouched";
    ASSERT_TRUE(rows.first());
    ASSERT_TRUE(rows.next());
    const Position second = rows.position();
    ASSERT_TRUE(rows.next());
    ASSERT_TRUE(rows.previous());
    ASSERT_TRUE(rows.last());
    // Seek moves onto row 1 and, like the steps before it, leaves the marker in the memo buffer.
    ASSERT_TRUE(rows.seek("1"));
    EXPECT_EQ(dict::thread_records().FBD.KOD(), 1u);
    EXPECT_EQ(use.file().memo(), "untouched");
    ASSERT_TRUE(rows.reposition(second));
    EXPECT_EQ(dict::thread_records().FBD.KOD(), 2u);
    EXPECT_EQ(use.file().memo(), "untouched");
    // Only fetch reads the memo with the row.
    ASSERT_TRUE(rows.fetch(second));
    EXPECT_EQ(trim_right(use.file().memo()), "body 2");
}

// A walk that leaves the memos out: the rows it passes do not touch the blob
// buffer, a change after such a read keeps the stored blob, and fetch() reads
// the row whole.
class RowMemos : public DataFolderTest {
  protected:
    // The third row is added with an empty blob.
    RowMemos() {
        for (const char* blob : {"первый", "второй", ""})
            add(FileId::STR, [&](dict::ThreadRecords& r) {
                r.STR.set_NAME1(ansi(std::string("о ") + blob));
                dict::file_manager(FileId::STR).memo(0) = blob;
            });
    }
};

TEST_F(RowMemos, AWalkWithoutMemosLeavesThemUnreadAndFetchReadsThem) {
    dict::FileUse use(FileId::STR);
    dict::FileManager& f = use.file();
    const dict::StrRecord& r = dict::thread_records().STR;
    FileRowSource walk(f, {0});
    f.memo(0) = "как было";
    ASSERT_TRUE(walk.first());
    EXPECT_EQ(r.KOD(), 1);
    EXPECT_EQ(f.memo(0), "как было");
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(r.KOD(), 2);
    EXPECT_EQ(f.memo(0), "как было");
    const Position second = walk.position();
    ASSERT_TRUE(walk.fetch(second));
    EXPECT_EQ(r.KOD(), 2);
    EXPECT_EQ(f.memo(0), "второй");
    // After the fetch of row 2, neither the seek nor the steps below change the buffer's blob, so
    // it still holds row 2's "второй".
    ASSERT_TRUE(walk.seek("3"));
    EXPECT_EQ(f.memo(0), "второй");
    ASSERT_TRUE(walk.reposition(second));
    ASSERT_TRUE(walk.previous());
    EXPECT_EQ(r.KOD(), 1);
    EXPECT_EQ(f.memo(0), "второй");

    // Written back after a walk's read, row 1 keeps its own blob, not the buffer's.
    dict::thread_records().STR.set_NAME2(ansi("изменено"));
    // Row 1 is current after previous(), but the blob buffer still holds row 2's text. After
    // change(), fetch shows row 1 with its new NAME2 and its own stored blob.
    ASSERT_TRUE(use.relation().change());
    ASSERT_TRUE(walk.fetch(walk.position()));
    EXPECT_EQ(trim_right(r.NAME2()), ansi("изменено"));
    EXPECT_EQ(f.memo(0), "первый");
}

}  // namespace
}  // namespace fb::ui
