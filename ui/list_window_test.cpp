/*
 * Tests ListWindow and FormWindow through a headless driver. Five demo procedures declare lists
 * and a form over the GTV file. The fixture registers them by name and seeds five groups, and each
 * test calls one procedure, acts on controls by caption or id, then checks text, visibility and
 * layout. The hooks (refresh, highlight, prepare, event) write into locals bound to controls, so
 * what a test reads back is what those hooks computed. Driver calls return "" on success and a
 * non-empty message on failure. The procedures read globals such as LIST_MODE_GTV and the range
 * atomics when they run, so tests set them before the call.
 */
#include "ui/list_window.h"

#include <atomic>

#include "dictionary/fragment_search.h"
#include "ui/data_folder_test.h"
#include "ui/form_window.h"
#include "ui/procedure.h"
#include "ui/request.h"

namespace fb::ui {
namespace {

using dict::field;
using dict::FileId;
namespace fld = dict::fld;

// Rows read, and those that reached the row preparation, by the demo list.
std::atomic<int> g_rows_read{0}, g_rows_prepared{0};

// A list and a form over the goods groups, declared as the program's windows
// are, with every optional part switched on.
void run_demo_list(const std::string&) {
    // Insert and change go to "Updatedemo", the form below. The search over NAME1 supplies the
    // fragment box ?NAME_P that the tests type into. Only Insert is in shown_at_open, and it is
    // the one button the mode-0 case expects.
    ListWindow list(ListSpec{
        .procedure = "demo_tab",
        .caption = "Группы",
        .file = FileId::GTV,
        .tabs = {{"По коду", dict::key_number(dict::keys::GTV::KEY1)}},
        .columns = {{.header = "Код",
                     .field = &field(fld::GTV::KOD),
                     .align = Column::Align::Right},
                    {.header = "Имя", .field = &field(fld::GTV::NAME1), .picture = "s40"}},
        .update = "Updatedemo",
        .search = ListSearch{.name = &field(fld::GTV::NAME1), .prompt = {"Фрагмент:"}},
        .details = {{.use = "?NAME2", .prompt = "Описание", .field = &field(fld::GTV::NAME2)}},
        .shown_at_open = {ListAction::Insert},
        .help_text = "Справка",
        .rows = 5,
    });
    // The mode is read from the global at every refresh, and it decides which action buttons show.
    // Per the first test: 0 shows insert only, 1 adds change and delete, 2 adds select.
    list.on_refresh([&] { list.apply_mode(dict::globals().LIST_MODE_GTV); });
    // Choosing a row copies the current group's KOD into PICK_GTV. The select test expects 6 there
    // after adding a sixth group.
    list.on_select([] { dict::globals().PICK_GTV = dict::thread_records().GTV.KOD(); });
    // Counts every row read, including rows a fragment filter later rejects.
    list.on_row_read([] { ++g_rows_read; });
    // The comma expression counts the row and then yields true, so this hook never drops a row
    // itself. The fragment test compares this counter with the rows read.
    list.on_prepare([] { return ++g_rows_prepared, true; });
    list.run();
}

// The form opened by the lists' update action. NAME3 appears twice: as a radio option whose second
// choice is reached as ?GTV:NAME3:2, and as a one-character display. The form also has a computed
// length, a picture with its prompt on the line above, and a note with two buttons stacked beside
// it.
void run_demo_form(const std::string&) {
    double length = 0;  // of the name, computed by the refresh
    std::string note;
    FormWindow f(FormSpec{
        .procedure = "Updatedemo",
        .caption = "Группа",
        .file = FileId::GTV,
        .tab = "Группа",
        .fields = {{.prompt = {"Код:"}, .field = &field(fld::GTV::KOD)},
                   {.prompt = {"Имя:", "(полное)"},
                    .field = &field(fld::GTV::NAME1),
                    .kind = FieldKind::Text,
                    .picture = "s255",
                    .lines = 2},
                   {.prompt = {"Вид:"},
                    .field = &field(fld::GTV::NAME3),
                    .kind = FieldKind::Option,
                    .choices = {"А", "П"},
                    .notes = {"А - первый", "П - второй"}},
                   {.prompt = {"Вид счета:"},
                    .field = &field(fld::GTV::NAME3),
                    .kind = FieldKind::Display,
                    .picture = "s1",
                    .buttons = {{.use = "?Pick", .caption = "Выбрать"}}},
                   {.prompt = {"Длина:"},
                    .variable = "LEN",
                    .value = bind(length),
                    .kind = FieldKind::Display,
                    .picture = "n3"},
                   {.prompt = {"Картинка группы, подпись длиннее колонки подписей"},
                    .variable = "PIC",
                    .kind = FieldKind::Picture,
                    .width = 200,
                    .lines = 150,
                    .prompt_above = true},
                   {.variable = "NOTE",
                    .value = bind(note),
                    .kind = FieldKind::Display,
                    .picture = "s20",
                    .buttons = {{.use = "?Load", .caption = "Загрузить картинку"},
                                {.use = "?Drop", .caption = "Убрать"}},
                    .beside = true,
                    .buttons_below = true}},
        .ok_tip = {"Записать"},
    });
    // Recomputes the bound length from NAME1 without trailing blanks. The form test sees 9 at
    // opening for "Транспорт" and 5 right after typing "Такси", so this runs at opening and again
    // after the edit.
    f.on_refresh([&] {
        length = static_cast<double>(trim_right(dict::thread_records().GTV.NAME1()).size());
    });
    f.run();
}

// A list whose search area holds a check box and an option and leaves the
// fragment to the window, with captions that differ by tab, boxes in two
// columns, a message line, a button of its own, and the delete button
// following the highlighted row (shown for a group whose R_LONG1 is 0).
void run_demo_search_list(const std::string&) {
    // Bound to the check box and the option, so the window writes them and on_prepare reads them.
    // A change takes effect only at the next search.
    std::uint8_t long_only = 0, where = 0;
    // Bound to ?MSG through picture s30, so it starts as 30 blanks until ?Ask fills it.
    std::string message(30, ' ');
    // The hooks read the row in hand through this reference to the thread's GTV buffer rather than
    // fetching it.
    const dict::GtvRecord& g = dict::thread_records().GTV;
    // Both tabs use the same key and differ only in captions: tab_prompts and close_captions give
    // each tab its own text. ListSearch has no name field, so on_prepare matches list.fragment()
    // itself. details_columns 2 places NAME1 and NAME2 side by side under the ?NOTE line.
    ListWindow list(ListSpec{
        .procedure = "demo_search",
        .caption = "Группы",
        .file = FileId::GTV,
        .tabs = {{"Первая", dict::key_number(dict::keys::GTV::KEY1)},
                 {"Вторая", dict::key_number(dict::keys::GTV::KEY1)}},
        .columns = {{.header = "Код", .field = &field(fld::GTV::KOD)}},
        .update = "Updatedemo",
        .search =
            ListSearch{.prompt = {"Фрагмент:"},
                       .search = "Поиск",
                       .checks = {{"?LONG", "Длинные", bind(long_only)}},
                       .option = ListOption{.use = "?WHERE",
                                            .caption = "Где искать",
                                            .choices = {{"В имени", "1"}, {"В описании", "2"}},
                                            .value = bind(where)}},
        .details_heading = "Подробно",
        .details = {{.use = "?NOTE", .prompt = "<Вкладки"},
                    {.use = "?NAME1",
                     .prompt = "Имя",
                     .tab_prompts = {"Имя:", "Имя!"},
                     .field = &field(fld::GTV::NAME1),
                     .lines = 1},
                    {.use = "?NAME2", .prompt = "Описание", .field = &field(fld::GTV::NAME2)}},
        .details_columns = 2,
        .messages = {{"?MSG", bind(message), "s30"}},
        .buttons = {{"?Ask", "Спросить", {"Что", "выделено"}}},
        .shown_at_open = {ListAction::Insert, ListAction::Change},
        .close_captions = {"&Закрыть", "Закрыть:"},
    });
    // Drops a row when the box is ticked and its trimmed NAME1 is shorter than 8. Otherwise, where
    // 0 passes the row, and 1 or 2 match the fragment in NAME1 or NAME2. Example with the box
    // ticked: "Ёлки" (4), " Хлеб" (5) and the nameless sixth group (0) drop, while "Транспорт" (9)
    // stays, leaving codes 1, 2 and 4.
    list.on_prepare([&] {
        if (long_only == 1 && trim_right(g.NAME1()).size() < 8) return false;
        if (where == 0) return true;
        return dict::fragment_matches(where == 1 ? g.NAME1() : g.NAME2(), list.fragment());
    });
    // row is false when nothing is highlighted. In that case, and for any group with a nonzero
    // R_LONG1, the delete button is hidden; otherwise it is shown.
    list.on_highlight([&](bool row) {
        list.window().hide(list.button(ListAction::Delete), !row || g.R_LONG1());
    });
    // Handles only an accepted press of ?Ask by copying the current name into the bound message,
    // and returns false for every other event.
    list.on_event([&](const Event& e) {
        if (e.kind != EventKind::Accepted || e.control != list.window().find("?Ask")) return false;
        message = std::string(trim_right(g.NAME1()));
        return true;
    });
    list.run();
}

// A list with a header line above it and two rows of totals under it: the
// groups' R_REAL1 summed by R_LONG1 (0 and 1) at every refresh, and the
// count of groups summed in the header.
void run_demo_totals_list(const std::string&) {
    double counted = 0;
    // sums[1] collects groups whose R_LONG1 is exactly 1; sums[0] collects all the others.
    double sums[2] = {0, 0};
    // Stored through ansi like the names, so ?TITLE reads back the same text.
    std::string title = ansi("Итоги групп");
    // Both totals sit under column 2, R_REAL1. ?SUM0 has no picture and uses the column's
    // "n-_12.2b" ("1000.50"). ?SUM1 uses its own "n-12.1" ("-238.5").
    ListWindow list(ListSpec{
        .procedure = "demo_totals",
        .caption = "Группы",
        .file = FileId::GTV,
        .tabs = {{"По коду", dict::key_number(dict::keys::GTV::KEY1)}},
        .columns = {{.header = "Код", .field = &field(fld::GTV::KOD), .width = 60},
                    {.header = "Имя", .field = &field(fld::GTV::NAME1), .picture = "s20"},
                    {.header = "Сумма",
                     .field = &field(fld::GTV::R_REAL1),
                     .picture = "n-_12.2b",
                     .align = Column::Align::Right}},
        .header = {{{.use = "?TITLE", .value = bind(title), .picture = "s20"}},
                   {{.text = "Всего групп:"},
                    {.use = "?COUNTED", .value = bind(counted), .picture = "n3"},
                    {.text = "(на сегодня)"}}},
        .totals = {{"Без отметки:", {{.use = "?SUM0", .column = 2, .value = bind(sums[0])}}},
                   {"С отметкой:",
                    {{.use = "?SUM1", .column = 2, .value = bind(sums[1]), .picture = "n-12.1"}}}},
        .details = {{.use = "?NAME2", .prompt = "Описание", .field = &field(fld::GTV::NAME2)}},
        .rows = 5,
    });
    // Zeroes the totals before the walk, so a repeated refresh recomputes them instead of adding
    // on.
    list.on_refresh([&] {
        counted = sums[0] = sums[1] = 0;
        dict::FileManager& f = dict::file_manager(FileId::GTV);
        // Walks the whole file by key 0. Each first or next loads the record into the thread's GTV
        // buffer, which the loop reads next.
        for (bool ok = f.first(0); ok; ok = f.next()) {
            const dict::GtvRecord& g = dict::thread_records().GTV;
            ++counted;
            // With the totals test's data, group 2 (1000.5, unmarked) gives sums[0] = 1000.5,
            // while groups 3 and 5 (marked) give -250.5 + 12.0 = -238.5.
            sums[g.R_LONG1() == 1 ? 1 : 0] += g.R_REAL1();
        }
    });
    list.run();
}

// A list limited to a range of codes (the variables the range is made of
// shown above it), the length of the highlighted group's name under it, and
// the box of the highlighted row on a tab of its own.
std::atomic<int> g_range_low{2}, g_range_high{4};

// The first tab's range is a function that reads the two atomics each time it is asked. Changing
// them therefore changes the rows at the next read, not only at opening.
void run_demo_ranged_list(const std::string&) {
    double low = 0, high = 0, length = 0;
    const dict::GtvRecord& g = dict::thread_records().GTV;
    ListWindow list(ListSpec{
        .procedure = "demo_ranged",
        .caption = "Группы",
        .file = FileId::GTV,
        .tabs = {{.caption = "Коды",
                  .key = dict::key_number(dict::keys::GTV::KEY1),
                  .range =
                      [] {
                          // With the atomics at 2 and 4 the list shows codes 2, 3 and 4. At 4 and
                          // 9 it shows only 4 and 5, since just five groups exist.
                          return std::optional<KeyRange>(
                              KeyRange{g_range_low.load(), g_range_high.load()});
                      }}},
        .columns = {{.header = "Код", .field = &field(fld::GTV::KOD)}},
        .header = {{{.text = "Коды от:"},
                    {.use = "?LOW", .value = bind(low), .picture = "n3"},
                    {.text = "до:"},
                    {.use = "?HIGH", .value = bind(high), .picture = "n3"}}},
        .footer = {{{.text = "Длина имени:"},
                    {.use = "?LEN", .value = bind(length), .picture = "n3"}}},
        .details = {{.use = "?NAME1", .prompt = "Имя", .field = &field(fld::GTV::NAME1)},
                    {.use = "?NAME2", .prompt = "Описание", .field = &field(fld::GTV::NAME2)}},
        .details_tab = "Подробно",
        .rows = 5,
    });
    // Copies the range into the doubles bound to ?LOW and ?HIGH, so the header shows "2" and "4"
    // at opening.
    list.on_refresh([&] {
        low = g_range_low;
        high = g_range_high;
    });
    // The length is 0 with no highlighted row. Otherwise it is the trimmed NAME1 size: 4 for
    // "Ёлки", 9 for "Транспорт".
    list.on_highlight(
        [&](bool row) { length = row ? static_cast<double>(trim_right(g.NAME1()).size()) : 0; });
    list.run();
}

// Registers the five demo procedures in the process-wide table for each test and removes them in
// the destructor, so the names don't stay registered after the test.
class ListWindowTest : public DataFolderTest {
  protected:
    ListWindowTest() {
        register_procedure("demo_tab", run_demo_list);
        register_procedure("Updatedemo", run_demo_form);
        register_procedure("demo_search", run_demo_search_list);
        register_procedure("demo_totals", run_demo_totals_list);
        register_procedure("demo_ranged", run_demo_ranged_list);
        // Seeds codes 1 to 5 in this order, each with NAME2 set to "о " plus the name. The
        // fragment cases rely on the mix of letter case, a leading Ё and a leading blank (group
        // 5).
        for (const char* name : {"Хлеб и молоко", "ХЛЕБОБУЛОЧНЫЕ", "Ёлки", "Транспорт", " Хлеб"})
            add(FileId::GTV, [&](dict::ThreadRecords& r) {
                r.GTV.set_NAME1(ansi(name));
                r.GTV.set_NAME2(ansi(std::string("о ") + name));
            });
    }
    ~ListWindowTest() override {
        unregister_procedure("demo_tab");
        unregister_procedure("Updatedemo");
        unregister_procedure("demo_search");
        unregister_procedure("demo_totals");
        unregister_procedure("demo_ranged");
    }
};

// Each case sets the mode before the call and closes the window at the end, so the next call opens
// a fresh list under the next mode. The overlap check runs per mode because each mode shows a
// different set of buttons.
TEST_F(ListWindowTest, ModesShowTheirButtonsAndNoTwoVisibleButtonsOverlap) {
    struct Case {
        int mode;
        std::vector<const char*> shown, hidden;
    };
    const Case cases[] = {
        {0, {"&Добавить"}, {"&Выбрать", "&Изменить", "&Удалить", "&View"}},
        {1, {"&Добавить", "&Изменить", "&Удалить"}, {"&Выбрать", "&View"}},
        {2, {"&Добавить", "&Выбрать"}, {"&Изменить", "&Удалить", "&View"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        dict::globals().LIST_MODE_GTV = static_cast<std::int16_t>(c.mode);
        ASSERT_EQ(driver_.call("demo_tab"), "");
        for (const char* b : c.shown)
            EXPECT_TRUE(driver_.visible(b)) << b;
        for (const char* b : c.hidden)
            EXPECT_FALSE(driver_.visible(b)) << b;
        expect_no_buttons_overlap();
        ASSERT_EQ(driver_.press("&Закрыть"), "");
    }
}

// At opening the list holds codes 1 to 5 in key order, and the box under it shows the first row's
// description.
TEST_F(ListWindowTest, FragmentSearchResetAndTheBoxUnderTheList) {
    ASSERT_EQ(driver_.call("demo_tab"), "");
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(driver_.text("?NAME2"), "о Хлеб и молоко");
    struct Case {
        const char* fragment;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"ХЛЕБ", {"1", "2", "5"}},     // any letter case, Cyrillic
        {"ёл", {"3"}},                 // Ё lower-cased too
        {" хлеб", {"5"}},              // leading blanks count
        {"хлеб   ", {"1", "2", "5"}},  // trailing blanks do not
        {"нет такого", {}},
    };
    // After each search the test focuses the list and presses Home, so column(0) is read from the
    // top of the filtered rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        ASSERT_EQ(driver_.type("?NAME_P", c.fragment), "");
        ASSERT_EQ(driver_.press("Поиск по фрагменту имени"), "");
        ASSERT_EQ(driver_.focus("?Browse:1"), "");
        ASSERT_EQ(driver_.key("Home"), "");
        EXPECT_EQ(column(0), c.codes);
    }
    // Every row read is seen before the filter tests it; only those it passes are prepared.
    g_rows_read = g_rows_prepared = 0;
    ASSERT_EQ(driver_.press("Поиск по фрагменту имени"), "");
    EXPECT_GE(g_rows_read.load(), 5);
    EXPECT_EQ(g_rows_prepared.load(), 0);
    // Reset empties ?NAME_P and brings back all five rows. The description box then follows the
    // selection to row 4.
    ASSERT_EQ(driver_.press("Сброс результатов поиска"), "");
    EXPECT_EQ(driver_.text("?NAME_P"), "");
    ASSERT_EQ(driver_.focus("?Browse:1"), "");
    ASSERT_EQ(driver_.key("Home"), "");
    EXPECT_EQ(column(0).size(), 5u);
    ASSERT_EQ(driver_.select(4), "");
    EXPECT_EQ(driver_.text("?NAME2"), "о Транспорт");
}

// Mode 2 shows insert and select. Insert presets KOD to 6, one past the seeded groups. The leading
// blanks and line break typed into the two-line name survive storage; only trailing blanks are
// trimmed when reading back.
TEST_F(ListWindowTest, SelectHandsTheCodeOverAndTheFormSavesThroughTheList) {
    dict::globals().LIST_MODE_GTV = 2;
    ASSERT_EQ(driver_.call("demo_tab"), "");
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(procedure(), "Updatedemo");
    EXPECT_EQ(utf8(driver_.current()->caption), "Запись будет добавлена");
    EXPECT_EQ(driver_.text("?GTV:KOD"), "6");
    ASSERT_EQ(driver_.type("?GTV:NAME1", "  Связь\nи интернет"), "");
    ASSERT_EQ(driver_.type("?GTV:NAME3", "П"), "");
    EXPECT_EQ(driver_.text("?GTV:NAME3:2"), "П");
    // "Б" is not among the option's choices, so typing it returns a message.
    EXPECT_NE(driver_.type("?GTV:NAME3", "Б"), "");  // no such radio
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), "demo_tab");
    EXPECT_EQ(driver_.text("?NAME2"), "");  // the new group, positioned on, has no description
    ASSERT_EQ(driver_.press("&Выбрать"), "");
    EXPECT_EQ(dict::globals().PICK_GTV.load(), 6u);
    std::string stored;
    // Walks GTV by key 0 and keeps only group 6's trimmed NAME1 and NAME3.
    each(FileId::GTV, 0, [&](dict::ThreadRecords& r) {
        if (r.GTV.KOD() == 6)
            stored = utf8(trim_right(r.GTV.NAME1())) + "|" + utf8(trim_right(r.GTV.NAME3()));
    });
    EXPECT_EQ(stored, "  Связь\nи интернет|П");
}

// Closing without choosing answers Cancelled. A second call that selects row 2 and presses select
// answers Completed.
TEST_F(ListWindowTest, ClosedWithoutChoosingARecordTheListAnswersCancelled) {
    dict::globals().LIST_MODE_GTV = 2;
    ASSERT_EQ(driver_.call("demo_tab"), "");
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_EQ(last_outcome().response, Response::Cancelled);
    ASSERT_EQ(driver_.call("demo_tab"), "");
    ASSERT_EQ(driver_.select(2), "");
    ASSERT_EQ(driver_.press("&Выбрать"), "");
    EXPECT_EQ(last_outcome().response, Response::Completed);
}

TEST_F(ListWindowTest, AFormShowsWhatItsRefreshComputesFromTheOpeningOn) {
    dict::globals().LIST_MODE_GTV = 1;
    ASSERT_EQ(driver_.call("demo_tab"), "");
    ASSERT_EQ(driver_.select(4), "");  // "Транспорт"
    ASSERT_EQ(driver_.press("&Изменить"), "");
    ASSERT_EQ(procedure(), "Updatedemo");
    // Shown before any event, so the form's refresh ran at opening: "Транспорт" has 9 letters.
    EXPECT_EQ(driver_.text("?LEN"), "9");
    ASSERT_EQ(driver_.type("?GTV:NAME1", "Такси"), "");
    EXPECT_EQ(driver_.text("?LEN"), "5");
}

// Mode 0 still shows insert, which opens the form whose layout is measured here.
TEST_F(ListWindowTest, APromptAboveItsFieldAndButtonsInAColumnBesideIt) {
    ASSERT_EQ(driver_.call("demo_tab"), "");
    ASSERT_EQ(driver_.press("&Добавить"), "");
    ASSERT_EQ(procedure(), "Updatedemo");
    const Rect prompt = driver_.find("?PIC:Prompt")->at;
    const Rect picture = driver_.find("?PIC")->at;
    const Rect note = driver_.find("?NOTE")->at;
    const Rect load = driver_.find("?Load")->at;
    const Rect drop = driver_.find("?Drop")->at;
    const Rect name_prompt = driver_.find("?GTV:NAME1:Prompt")->at;
    // The prompt on a line of its own, from the prompt column, over its field.
    EXPECT_EQ(prompt.x, name_prompt.x);
    EXPECT_LE(prompt.y + prompt.h, picture.y);
    EXPECT_EQ(picture.x, driver_.find("?GTV:NAME1")->at.x);
    EXPECT_EQ((std::pair{picture.w, picture.h}), (std::pair{200, 150}));
    // The note beside the picture, its buttons in a column under it.
    EXPECT_EQ(note.y, picture.y);
    // beside places the note to the right of the picture on its top line. buttons_below stacks
    // ?Load, then ?Drop, under the note at the note's x.
    EXPECT_GT(note.x, picture.x + picture.w);
    EXPECT_EQ(load.x, note.x);
    EXPECT_GE(load.y, note.y + note.h);
    EXPECT_EQ(drop.x, note.x);
    EXPECT_GE(drop.y, load.y + load.h);
    // The buttons of the form come after all of it, and no two buttons overlap.
    EXPECT_GE(driver_.find("?OK")->at.y, picture.y + picture.h);
    expect_no_buttons_overlap();
}

TEST_F(ListWindowTest, ChecksAndAnOptionFilterThroughTheWindowAndResetClearsThemAll) {
    // The sixth group has an empty name, which the check box drops.
    add(FileId::GTV, [](dict::ThreadRecords&) {});  // a sixth group, no name
    ASSERT_EQ(driver_.call("demo_search"), "");
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        // Ticking takes effect at the next search only.
        {"ticked",
         [&] { ASSERT_EQ(driver_.press("Длинные"), ""); },
         {"1", "2", "3", "4", "5", "6"}},
        {"searched", [&] { ASSERT_EQ(driver_.press("Поиск"), ""); }, {"1", "2", "4"}},
        {"in the description",
         [&] {
             // "о хлеб" occurs in the descriptions of groups 1 and 2. The check still applies, so
             // group 5 could not pass on length anyway.
             ASSERT_EQ(driver_.type("?NAME_P", "о хлеб"), "");
             ASSERT_EQ(driver_.type("?WHERE", "2"), "");
             ASSERT_EQ(driver_.press("Поиск"), "");
         },
         {"1", "2"}},
        {"in the name",
         [&] {
             // No name contains "о хлеб", so the list is emptied.
             ASSERT_EQ(driver_.type("?WHERE", "1"), "");
             ASSERT_EQ(driver_.press("Поиск"), "");
         },
         {}},
        {"reset",
         [&] { ASSERT_EQ(driver_.press("Сброс результатов поиска"), ""); },
         {"1", "2", "3", "4", "5", "6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(column(0), c.codes);
    }
    // Reset clears the check, the option and the fragment box, not only the filter.
    EXPECT_EQ(driver_.text("?LONG"), "");
    EXPECT_EQ(driver_.text("?WHERE"), "");
    EXPECT_EQ(driver_.text("?NAME_P"), "");
}

// Marks group 4 by fetching it by key 0 into the buffer, setting R_LONG1 and changing it. The
// FileUse ends before the list opens.
TEST_F(ListWindowTest, CaptionsByTabBoxesInColumnsAndWhatFollowsTheHighlightedRow) {
    {  // group 4 is marked: its row hides the delete button
        dict::FileUse use(FileId::GTV);
        dict::thread_records().GTV.set_KOD(4);
        ASSERT_TRUE(use.file().fetch(0, true));
        dict::thread_records().GTV.set_R_LONG1(1);
        ASSERT_TRUE(use.relation().change());
    }
    ASSERT_EQ(driver_.call("demo_search"), "");
    // The first tab shows its own prompt and close caption. Switching to tab 2 and back swaps
    // both.
    EXPECT_EQ(driver_.text("?NAME1:Prompt"), "Имя:");
    EXPECT_EQ(driver_.text("?NOTE"), "<Вкладки");
    EXPECT_EQ(driver_.text("?Close"), "&Закрыть");
    // Debit-and-credit style: the two boxes side by side under the caption alone.
    const Rect name = driver_.find("?NAME1")->at, note = driver_.find("?NAME2")->at;
    EXPECT_EQ(name.y, note.y);
    EXPECT_GT(note.x, name.x + name.w);
    EXPECT_GT(name.y, driver_.find("?NOTE")->at.y);
    EXPECT_EQ(name.h, 18 + 8);
    ASSERT_EQ(driver_.tab(2), "");
    EXPECT_EQ(driver_.text("?NAME1:Prompt"), "Имя!");
    EXPECT_EQ(driver_.text("?Close"), "Закрыть:");
    ASSERT_EQ(driver_.tab(1), "");
    EXPECT_EQ(driver_.text("?NAME1:Prompt"), "Имя:");

    // The delete button and the list's context menu follow the highlighted row.
    auto popup = [&] {
        std::vector<std::string> texts;
        for (const ControlView::PopupItem& p : driver_.find("?Browse:1")->popup)
            texts.push_back(utf8(p.text));
        return texts;
    };
    // Rows 1 and 5 are unmarked and show the delete button; row 4 was marked above and hides it.
    // The context menu of ?Browse:1 follows the same rule.
    for (int row : {1, 4, 5}) {
        SCOPED_TRACE(row);
        ASSERT_EQ(driver_.select(row), "");
        const bool shown = row != 4;
        EXPECT_EQ(driver_.visible("&Удалить"), shown);
        const std::vector<std::string> items = popup();
        EXPECT_EQ(std::find(items.begin(), items.end(), "&Удалить") != items.end(), shown);
    }
    // The window's own button, its tip, and the message line it fills.
    EXPECT_EQ(driver_.find("?Ask")->tooltip.size(), 2u);
    // Row 2 is "ХЛЕБОБУЛОЧНЫЕ"; the ?Ask handler copies it into ?MSG.
    ASSERT_EQ(driver_.select(2), "");
    ASSERT_EQ(driver_.press("Спросить"), "");
    EXPECT_EQ(driver_.text("?MSG"), "ХЛЕБОБУЛОЧНЫЕ");
    expect_no_buttons_overlap();
}

TEST_F(ListWindowTest, HeaderLinesAboveTheListAndTotalsUnderTheirColumns) {
    // Gives groups 2, 3 and 5 amounts and marks, each written through a fetch by key 0 and a
    // change.
    for (auto [kod, amount, marked] : {std::tuple{2, 1000.5, 0}, {3, -250.5, 1}, {5, 12.0, 1}}) {
        dict::FileUse use(FileId::GTV);
        dict::thread_records().GTV.set_KOD(kod);
        ASSERT_TRUE(use.file().fetch(0, true));
        dict::thread_records().GTV.set_R_REAL1(amount);
        dict::thread_records().GTV.set_R_LONG1(marked);
        ASSERT_TRUE(use.relation().change());
    }
    ASSERT_EQ(driver_.call("demo_totals"), "");
    EXPECT_EQ(driver_.text("?TITLE"), "Итоги групп");
    EXPECT_EQ(driver_.text("Всего групп:"), "Всего групп:");
    // Counted by the refresh walk over all five groups.
    EXPECT_EQ(driver_.text("?COUNTED"), "5");
    EXPECT_EQ(driver_.text("Без отметки:"), "Без отметки:");
    // Each total through its own picture, or its column's.
    EXPECT_EQ(driver_.text("?SUM0"), "1000.50");
    EXPECT_EQ(driver_.text("?SUM1"), "-238.5");

    const Rect title = driver_.find("?TITLE")->at, counted = driver_.find("?COUNTED")->at;
    const Rect prompt = driver_.find("Всего групп:")->at;
    const Rect list = driver_.find("?Browse:1")->at, sheet = driver_.find("?CurrentTab")->at;
    const Rect sum0 = driver_.find("?SUM0")->at, sum1 = driver_.find("?SUM1")->at;
    const Rect caption0 = driver_.find("Без отметки:")->at;
    // The header's lines one under the other, the value after its caption, all above the sheet.
    EXPECT_GT(counted.y, title.y);
    EXPECT_EQ(prompt.y, counted.y);
    EXPECT_GT(counted.x, prompt.x + prompt.w - 1);
    EXPECT_GE(sheet.y, counted.y + counted.h);
    // The totals right under the sheet, each under its column (after the
    // 60 units of the code and the name's width), aligned as the column is;
    // the caption under the columns before it; the box further down.
    const std::vector<Column>& columns = driver_.find("?Browse:1")->columns;
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_GE(sum0.y, sheet.y + sheet.h);
    EXPECT_GE(sum1.y, sum0.y + sum0.h);
    // The third column's total starts where that column does: the list's x plus 1 plus the widths
    // of columns 0 and 1.
    EXPECT_EQ(sum0.x, list.x + 1 + columns[0].width + columns[1].width);
    EXPECT_EQ(sum0.w, columns[2].width);
    EXPECT_EQ(sum1.x, sum0.x);
    EXPECT_EQ(driver_.find("?SUM0")->align, Column::Align::Right);
    EXPECT_EQ(caption0.y, sum0.y);
    EXPECT_LT(caption0.x + caption0.w, sum0.x);
    // The description box comes below the second total.
    EXPECT_GE(driver_.find("?NAME2:Prompt")->at.y, sum1.y + sum1.h);
}

TEST_F(ListWindowTest, ARangedOrderWithLinesAboveAndUnderAndTheBoxesOnATabOfTheirOwn) {
    ASSERT_EQ(driver_.call("demo_ranged"), "");
    EXPECT_EQ(column(0), (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_EQ(driver_.text("?LOW"), "2");
    EXPECT_EQ(driver_.text("?HIGH"), "4");
    // The lines stand above and under the sheet, the boxes inside it.
    const Rect sheet = driver_.find("?CurrentTab")->at;
    EXPECT_LT(driver_.find("?LOW")->at.y, sheet.y);
    EXPECT_GT(driver_.find("?LEN")->at.y, sheet.y + sheet.h);
    const Rect box = driver_.find("?NAME2")->at;
    EXPECT_GE(box.y, sheet.y);
    EXPECT_LE(box.y + box.h, sheet.y + sheet.h);
    // NAME1 sits on the details tab, so it is hidden while tab 1 shows the list. The NAME2 box
    // stays inside the sheet.
    EXPECT_FALSE(driver_.visible("?NAME1"));

    // Moves the highlight to code 3, "Ёлки", and the highlight hook sets the length to 4.
    ASSERT_EQ(driver_.key("Down"), "");
    EXPECT_EQ(driver_.text("?LEN"), "4");  // "Ёлки", shown again after the event
    ASSERT_EQ(driver_.tab(2), "");
    EXPECT_FALSE(driver_.visible("?Browse:1"));
    EXPECT_TRUE(driver_.visible("?NAME1"));
    EXPECT_EQ(driver_.text("?NAME1"), "Ёлки");
    EXPECT_EQ(driver_.text("?NAME2"), "о Ёлки");
    ASSERT_EQ(driver_.tab(1), "");
    EXPECT_TRUE(driver_.visible("?Browse:1"));
    EXPECT_EQ(column(0), (std::vector<std::string>{"2", "3", "4"}));
    // Returning to tab 1 keeps the highlight on index 1, the second row.
    EXPECT_EQ(driver_.find("?Browse:1")->selected, 1);

    // The walk stops at the range's ends; the range follows its variables.
    ASSERT_EQ(driver_.key("End"), "");
    // Down at the range's last row (code 4) stays at index 2.
    ASSERT_EQ(driver_.key("Down"), "");
    EXPECT_EQ(driver_.find("?Browse:1")->selected, 2);
    EXPECT_EQ(driver_.text("?LEN"), "9");  // "Транспорт"
    g_range_low = 4;
    g_range_high = 9;
    // Home re-reads the range from the changed atomics.
    ASSERT_EQ(driver_.key("Home"), "");
    EXPECT_EQ(column(0), (std::vector<std::string>{"4", "5"}));
    // Restored because the atomics are process-wide and every run of demo_ranged reads them.
    g_range_low = 2;
    g_range_high = 4;
    expect_no_buttons_overlap();
}

}  // namespace
}  // namespace fb::ui
