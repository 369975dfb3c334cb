/*
 * Drives the journal window through a test driver over a fixture of three accounts, two
 * participants, two counterparties, two goods groups, two goods items and five operations. The
 * tests check the columns and icons, the tab orders and locators, the filters and the four search
 * variants, and the detail panel with its per-tab labels. They also check the close responses, the
 * delete rules including a record posted behind the window's back, the name cache after a form
 * returns, view mode and the clock. Each test opens the window with open(), which must leave the
 * journal as the current procedure.
 */
#include "journal/jop_tab1.h"

#include "journal/journal_list_fixture.h"
#include "platform/clock.h"
#include "ui/request.h"

namespace fb::journal {
namespace {

using dict::FileId;
using Strings = std::vector<std::string>;

// The tenth column counts from 0, "Наименование операции", so names() reads each row's operation
// name.
constexpr std::size_t kNameColumn = 9;

class JopTab1 : public JournalListTest {
  protected:
    // Codes are given in the order records are added, as the trailing comments show. Operations
    // get numbers 1 to 5 in the same way.
    JopTab1() {
        add_account("10", "Касса", "RUR");
        add_account("20", "Валютный счет", "USD");
        add_account("30", "Расходы на жизнь", "RUR");
        add_participant("ИВАНОВ Пётр");      // 1
        add_participant("Сидорова Анна");    // 2
        add_counterparty("Магазин Ёлочка");  // 1
        add_counterparty("Рынок");           // 2
        add_group("Продукты");               // 1
        add_group("Транспорт");              // 2
        add_goods("Хлеб", 1);                // 1
        add_goods("Билет", 2);               // 2
        // Numbers 1 to 5; participant 9 does not exist.
        add_op({2024, 3, 5, 2, "30", "10", "RUR", 150.5, 1, 1, 1, 1, 1, "Хлеб к обеду", 1});
        // Each add_op gives the date, then K_OP, debit, credit, currency, amount and rate. Next
        // come the goods group, goods item, counterparty and participant codes, then the name and
        // the posted flag. Operations 1 and 3 are posted.
        add_op({2024, 1, 20, 1, "10", "30", "RUR", 5000, 1, 2, 2, 2, 2, "Зарплата", 0});
        add_op({2024, 2, 10, 2, "20", "10", "USD", 100, 31.5, 1, 1, 2, 1, "Покупка долларов", 1});
        add_op({2024, 3, 5, 1, "10", "30", "EUR", 10, 100, 2, 2, 1, 9, "Премия", 0});
        add_op({2023, 12, 31, 2, "30", "10", "RUR", 150.5, 1, 1, 1, 1, 2, "Молоко", 0});
    }

    Strings names() { return column(kNameColumn); }
    // The highlighted operation, by the box under the list.
    std::string highlighted() { return driver_.text("?JOP:NAME"); }
    // An empty string from call means success. The procedure check confirms that the journal
    // window, not another one, is current.
    void open() {
        ASSERT_EQ(driver_.call(kJopTab1Procedure), "");
        ASSERT_EQ(procedure(), kJopTab1Procedure);
    }
};

// Checks every column's header, alignment and width, two rows' texts, each row's icon, and each
// button's visibility and tooltip.
TEST_F(JopTab1, ColumnsIconsButtonsAndTheirTips) {
    open();
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Журнал операций");
    const ui::ControlView* list = driver_.find("?Browse:1");
    ASSERT_NE(list, nullptr);
    struct Col {
        const char* header;
        ui::Column::Align align;
        int dialog_units;
    };
    using A = ui::Column::Align;
    const Col cols[] = {{"Пров.", A::Centre, 26},     {"Дата", A::Left, 37},
                        {"КоП", A::Centre, 24},       {"Сч-Дебет", A::Right, 34},
                        {"Сч-кредит", A::Right, 34},  {"Вал", A::Centre, 17},
                        {"Сумма(вал)", A::Right, 54}, {"Сумма(руб)", A::Right, 55},
                        {"Курс", A::Right, 35},       {"Наименование операции", A::Left, 1020}};
    ASSERT_EQ(list->columns.size(), std::size(cols));
    for (std::size_t i = 0; i < std::size(cols); ++i) {
        SCOPED_TRACE(cols[i].header);
        EXPECT_EQ(ui::utf8(list->columns[i].header), cols[i].header);
        EXPECT_EQ(list->columns[i].align, cols[i].align);
        // Widths go through the same integer arithmetic as dialog_units: 17 gives 42 and 55 gives
        // 137.
        EXPECT_EQ(list->columns[i].width, cols[i].dialog_units * 5 / 2);
    }
    const auto rows = driver_.rows();
    ASSERT_EQ(rows.size(), 5u);
    // The first column's binding always returns an empty string, so only the icon marks posting.
    EXPECT_EQ(rows[0], (Strings{"", "5/03/2024", "2", "30", "10", "RUR", "150.50", "150.50",
                                "1.000000", "Хлеб к обеду"}));
    // The rouble amount is 100 × 31.5 = 3150.00, while the currency amount stays at 100.00.
    EXPECT_EQ(rows[2], (Strings{"", "10/02/2024", "2", "20", "10", "USD", "100.00", "3150.00",
                                "31.500000", "Покупка долларов"}));
    EXPECT_EQ(list->row_icons,
              (Strings{"~CHECK1.ICO", "~IMINUS.ICO", "~CHECK1.ICO", "~IMINUS.ICO", "~IMINUS.ICO"}));

    struct Button {
        const char* caption;
        bool shown;
        Strings tip;
    };
    // Delete starts hidden because the row highlighted at open is operation 1, which is posted.
    // Select, View and Help are hidden outside selection.
    const Button buttons[] = {
        {"&Добавить", true, {"Внести новую", "запись"}},
        {"&Изменить", true, {"Изменить", "запись"}},
        {"&Удалить", false, {"Удалить", "запись"}},  // the first row is posted
        {"Запрос на удаление", true, {}},
        {"&Закрыть", true, {}},
        {"&Select", false, {}},
        {"&View", false, {}},
        {"&Help", false, {}},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.caption);
        const ui::ControlView* c = driver_.find(b.caption);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(driver_.visible(b.caption), b.shown);
        Strings tip;
        for (const std::string& line : c->tooltip)
            tip.push_back(ui::utf8(line));
        EXPECT_EQ(tip, b.tip);
    }
    EXPECT_EQ(driver_.text("?MESSAGE1"), "");
}

// Each tab re-sorts the rows. Typing into the list then moves to the first row whose key is at or
// after the typed value.
TEST_F(JopTab1, EachTabOrdersByItsKeyAndItsLocatorReadsItsField) {
    open();
    struct Case {
        int tab;
        const char* caption;
        Strings order;
        const char* typed;
        const char* located;
    };
    // On the amount tab, "999.99" lands on Премия, whose rouble amount is 10 × 100 = 1000. On the
    // participant tab, "3" lands on Премия, whose participant code is 9.
    const Case cases[] = {
        {1,
         "В порядке выполнения",
         {"Хлеб к обеду", "Зарплата", "Покупка долларов", "Премия", "Молоко"},
         "3",
         "Покупка долларов"},
        {2,
         "По дате",
         {"Молоко", "Зарплата", "Покупка долларов", "Хлеб к обеду", "Премия"},
         "1/02/2024",
         "Покупка долларов"},
        // Equal amounts in the key's order: by number.
        {3,
         "По сумме",
         {"Хлеб к обеду", "Молоко", "Премия", "Покупка долларов", "Зарплата"},
         "999.99",
         "Премия"},
        {4,
         "По группе товаров(услуг)",
         {"Хлеб к обеду", "Покупка долларов", "Молоко", "Зарплата", "Премия"},
         "2",
         "Зарплата"},
        {5,
         "По сотруднику",
         {"Хлеб к обеду", "Покупка долларов", "Зарплата", "Молоко", "Премия"},
         "3",
         "Премия"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(driver_.text("?Tab:" + std::to_string(c.tab)), c.caption);
        ASSERT_EQ(driver_.tab(c.tab), "");
        EXPECT_EQ(names(), c.order);
        ASSERT_EQ(driver_.type("?Browse:1", c.typed), "");
        EXPECT_EQ(highlighted(), c.located);
    }
}

// Each case resets the search, ticks its boxes, picks a variant, types a fragment and searches,
// then compares the names left.
TEST_F(JopTab1, FiltersAndTheFourSearchVariants) {
    open();
    const Strings all = {"Хлеб к обеду", "Зарплата", "Покупка долларов", "Премия", "Молоко"};
    struct Case {
        const char* name;
        std::vector<const char*> boxes;
        const char* variant;  // "" none chosen
        const char* fragment;
        Strings shown;
    };
    // The cases show that matching ignores letter case, Cyrillic Ё included. A single leading
    // blank matches the space in "Сидорова Анна", but two blanks match nothing.
    const Case cases[] = {
        {"nothing set", {}, "", "", all},
        {"income", {"Только приход"}, "", "", {"Зарплата", "Премия"}},
        {"expense", {"Только расход"}, "", "", {"Хлеб к обеду", "Покупка долларов", "Молоко"}},
        {"income and expense", {"Только приход", "Только расход"}, "", "", {}},
        {"currency", {"Только Валюта"}, "", "", {"Покупка долларов", "Премия"}},
        {"posted", {"Проведены"}, "", "", {"Хлеб к обеду", "Покупка долларов"}},
        {"lower case finds upper", {}, "1", "иванов", {"Хлеб к обеду", "Покупка долларов"}},
        {"Ё", {}, "1", "пётр", {"Хлеб к обеду", "Покупка долларов"}},
        {"variant 0 filters nothing", {}, "", "иванов", all},
        {"a blank fragment filters nothing", {}, "1", "", all},
        {"trailing blanks", {}, "1", "иванов   ", {"Хлеб к обеду", "Покупка долларов"}},
        {"leading blanks count", {}, "1", " анна", {"Зарплата", "Молоко"}},
        {"two leading blanks", {}, "1", "  анна", {}},
        // Participant 9 does not exist: no name, dropped by any fragment.
        {"missing participant",
         {},
         "1",
         "а",
         {"Хлеб к обеду", "Зарплата", "Покупка долларов", "Молоко"}},
        {"counterparty", {}, "2", "ёлоч", {"Хлеб к обеду", "Премия", "Молоко"}},
        {"goods group", {}, "3", "ТРАНС", {"Зарплата", "Премия"}},
        {"goods", {}, "4", "хлеб", {"Хлеб к обеду", "Покупка долларов", "Молоко"}},
        {"posted and a group", {"Проведены"}, "3", "прод", {"Хлеб к обеду", "Покупка долларов"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes first because pressing a box toggles it, so state left over from the
        // previous case would otherwise carry into this one.
        ASSERT_EQ(driver_.press("Сброс результатов поиска"), "");
        for (const char* box : c.boxes)
            ASSERT_EQ(driver_.press(box), "");
        // An empty variant string skips typing into ?n, so the variant stays as the reset left it.
        if (*c.variant) {
            ASSERT_EQ(driver_.type("?n", c.variant), "");
        }
        ASSERT_EQ(driver_.type("?NAME_P", c.fragment), "");
        ASSERT_EQ(driver_.press("Поиск"), "");
        EXPECT_EQ(names(), c.shown);
    }
    // The variants' captions, and the reset clearing every box, the variant and the fragment.
    const ui::WindowView& v = *driver_.current();
    Strings radios;
    for (const ui::ControlView& c : v.controls)
        if (c.kind == ui::ControlKind::Radio) radios.push_back(ui::utf8(c.text));
    EXPECT_EQ(radios, (Strings{"По исполнителю", "По контрагенту(продавцу,покупателю)",
                               "По группе товаров(услуг)", "По товару(услуге)"}));
    // The last case left variant 3 and "Проведены" set, so these checks show that the next reset
    // really clears them.
    EXPECT_EQ(driver_.text("?n"), "3");
    EXPECT_EQ(driver_.text("?N4"), "1");
    ASSERT_EQ(driver_.press("Сброс результатов поиска"), "");
    for (const char* use : {"?N1", "?N2", "?N3", "?N4", "?n", "?NAME_P"})
        EXPECT_EQ(driver_.text(use), "") << use;
    EXPECT_EQ(names(), all);
}

// Selects rows and reads the seven panel boxes, then switches tabs and reads the labels that
// change per tab.
TEST_F(JopTab1, TheDetailPanelNamesTheHighlightedOperationsCodesWithItsLabelsByTab) {
    open();
    struct Row {
        int row;
        Strings names;  // N_DEB, N_KRE, N_STR, N_GTV, N_TVR, N_PRD, JOP:NAME
    };
    // Row 4's participant code is 9, which names nobody, so the participant box comes back empty.
    const Row rows[] = {
        {1,
         {"Расходы на жизнь", "Касса", "ИВАНОВ Пётр", "Продукты", "Хлеб", "Магазин Ёлочка",
          "Хлеб к обеду"}},
        {3,
         {"Валютный счет", "Касса", "ИВАНОВ Пётр", "Продукты", "Хлеб", "Рынок",
          "Покупка долларов"}},
        {4, {"Касса", "Расходы на жизнь", "", "Транспорт", "Билет", "Магазин Ёлочка", "Премия"}},
    };
    const char* const boxes[] = {"?N_DEB", "?N_KRE", "?N_STR",   "?N_GTV",
                                 "?N_TVR", "?N_PRD", "?JOP:NAME"};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        ASSERT_EQ(driver_.select(r.row), "");
        Strings shown;
        for (const char* b : boxes)
            shown.push_back(driver_.text(b));
        EXPECT_EQ(shown, r.names);
    }
    EXPECT_EQ(driver_.text("?Sorts"), "<Сортировки");
    struct Labels {
        int tab;
        Strings labels;  // debit, credit, participant, counterparty, close
    };
    // Only the tabs covered by tab_prompts differ: the first debit and credit labels, the second
    // participant label, and the counterparty label on every tab.
    const Labels labels[] = {
        {1,
         {"Cчет-Дебет", "Счет-кредит", "Исполнитель:", "Контрагент(продавец,покупатель)",
          "&Закрыть"}},
        {2,
         {"Счет-Дебет", "Счет-Кредит", "Исполнитель",
          "Контрагент(продавец,покупатель):", "Закрыть"}},
        {3,
         {"Счет-Дебет", "Счет-Кредит",
          "Исполнитель:", "Контрагент(продавец,покупатель):", "Закрыть"}},
        {4,
         {"Счет-Дебет", "Счет-Кредит",
          "Исполнитель:", "Контрагент(продавец,покупатель):", "Закрыть"}},
        {5,
         {"Счет-Дебет", "Счет-Кредит",
          "Исполнитель:", "Контрагент(продавец,пркупатель):", "Закрыть:"}},
    };
    for (const Labels& l : labels) {
        SCOPED_TRACE(l.tab);
        ASSERT_EQ(driver_.tab(l.tab), "");
        EXPECT_EQ((Strings{driver_.text("?N_DEB:Prompt"), driver_.text("?N_KRE:Prompt"),
                           driver_.text("?N_STR:Prompt"), driver_.text("?N_PRD:Prompt"),
                           driver_.text("?Close")}),
                  l.labels);
        EXPECT_EQ(driver_.text("?N_GTV:Prompt"), "Группа товаров(услуг):");
        EXPECT_EQ(driver_.text("?N_TVR:Prompt"), "Товар(услуга):");
        EXPECT_EQ(driver_.text("?JOP:NAME:Prompt"), "Наименование операции:");
    }
    // The first tab's debit label starts with a Latin C, the others' with a Cyrillic one.
    ASSERT_EQ(driver_.tab(1), "");
    EXPECT_EQ(driver_.text("?N_DEB:Prompt").front(), 'C');
}

// For each tab and request, the test opens the window, switches to that tab, closes it and reads
// the response left behind.
TEST_F(JopTab1, EachTabsCloseButtonEndsWithItsResponse) {
    struct Case {
        int tab;
        ui::Request request;
        const char* close;
        ui::Response response;
    };
    const Case cases[] = {
        {1, ui::Request::None, "&Закрыть", ui::Response::Completed},
        {1, ui::Request::Select, "&Закрыть", ui::Response::Cancelled},
        {2, ui::Request::None, "Закрыть", ui::Response::Cancelled},
        {3, ui::Request::None, "Закрыть", ui::Response::None},
        {4, ui::Request::None, "Закрыть", ui::Response::None},
        {5, ui::Request::None, "Закрыть:", ui::Response::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // The request is set before open because the window reads it only when it opens.
        ui::set_request(c.request);
        open();
        EXPECT_EQ(driver_.visible("&Select"), c.request == ui::Request::Select);
        ASSERT_EQ(driver_.tab(c.tab), "");
        ASSERT_EQ(driver_.press(c.close), "");
        // An empty procedure name means the window has closed and nothing else is current.
        EXPECT_EQ(procedure(), "");
        EXPECT_EQ(ui::last_outcome().response, c.response);
    }
}

// Checks the delete button against each row's posted flag, both through the delete request and
// when the flag changes under an open window.
TEST_F(JopTab1, TheDeleteButtonFollowsTheHighlightedOperationAndAPostedOneIsNeverDeleted) {
    open();
    // Rows 1 and 3 are posted.
    for (int row : {1, 2, 3, 4}) {
        SCOPED_TRACE(row);
        ASSERT_EQ(driver_.select(row), "");
        EXPECT_EQ(driver_.visible("&Удалить"), row == 2 || row == 4);
        ASSERT_EQ(driver_.press("Запрос на удаление"), "");
        EXPECT_EQ(driver_.text("?MESSAGE1"),
                  row == 2 || row == 4 ? "" : "Удалять нельзя-была проводка !!!");
        // A delete request moves focus to the change button and leaves the delete button as the
        // highlight set it.
        EXPECT_TRUE(driver_.has_focus("&Изменить"));
        EXPECT_EQ(driver_.visible("&Удалить"), row == 2 || row == 4);
    }
    // Another copy of the program posts operation 2 while it is highlighted here.
    ASSERT_EQ(driver_.select(2), "");
    ASSERT_TRUE(driver_.visible("&Удалить"));
    // The flag changes in the file but not on screen, so only the fresh fetch made by the delete
    // handler sees it.
    rewrite(FileId::JOP, 2, [](dict::ThreadRecords& r) { r.JOP.set_R_LONG1(1); });
    ASSERT_EQ(driver_.press("&Удалить"), "");
    EXPECT_EQ(procedure(), kJopTab1Procedure);  // no form
    EXPECT_EQ(driver_.text("?MESSAGE1"), "Удалить нельзя - были проводки");
    // The button hides once the row is read again as posted, and all five rows remain.
    EXPECT_FALSE(driver_.visible("&Удалить"));
    EXPECT_EQ(names().size(), 5u);

    // An unposted one goes through the form's delete request.
    ASSERT_EQ(driver_.select(4), "");
    ASSERT_EQ(driver_.press("&Удалить"), "");
    // An unposted operation opens the update form with its delete confirmation caption.
    ASSERT_EQ(procedure(), kStandInForm);
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Запись будет удалена ???");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(driver_.answer("yes"), "");  // "Вы уверены ..."
    ASSERT_EQ(procedure(), kJopTab1Procedure);
    EXPECT_EQ(driver_.text("?MESSAGE1"), "");  // the refresh clears it
    ASSERT_EQ(driver_.key("Home"), "");
    EXPECT_EQ(names(), (Strings{"Хлеб к обеду", "Зарплата", "Покупка долларов", "Молоко"}));
}

// Shows that the name cache is emptied when a form opens, so a name changed meanwhile appears in
// the panel and in the search.
TEST_F(JopTab1, ANameChangedWhileAFormWasOpenShowsWhenTheFormReturns) {
    open();
    ASSERT_EQ(driver_.select(2), "");
    EXPECT_EQ(driver_.text("?N_STR"), "Сидорова Анна");
    ASSERT_EQ(driver_.press("&Изменить"), "");
    ASSERT_EQ(procedure(), kStandInForm);
    rewrite(FileId::STR, 2,
            [](dict::ThreadRecords& r) { r.STR.set_NAME1(ui::ansi("Петрова Анна")); });
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    ASSERT_EQ(procedure(), kJopTab1Procedure);
    EXPECT_EQ(driver_.text("?N_STR"), "Петрова Анна");
    // The search finds the new name too.
    ASSERT_EQ(driver_.type("?n", "1"), "");
    ASSERT_EQ(driver_.type("?NAME_P", "петрова"), "");
    ASSERT_EQ(driver_.press("Поиск"), "");
    // Participant 2 owns Зарплата and Молоко, so the new name finds exactly those two.
    EXPECT_EQ(names(), (Strings{"Зарплата", "Молоко"}));
}

// In view mode, a double click on a row opens no form, and the list offers no popup entries.
TEST_F(JopTab1, ViewOnlyCallsNoForm) {
    ui::set_request(ui::Request::View);
    open();
    for (const char* b : {"&Добавить", "&Изменить", "&Удалить"})
        EXPECT_FALSE(driver_.visible(b)) << b;
    ASSERT_EQ(driver_.select(2, true), "");
    EXPECT_EQ(procedure(), kJopTab1Procedure);
    EXPECT_TRUE(driver_.find("?Browse:1")->popup.empty());
}

// The manual clock moves only when set. The status text changes only at open and at each tick, not
// when the clock changes.
TEST_F(JopTab1, TheStatusBarShowsTheWeekdayDateAndTimeAtOpenAndAtEveryTick) {
    platform::ManualClock clock({2026, 12, 14, 23, 59, 58, 0});
    platform::ScopedClock installed(clock);
    open();
    auto zones = [&] {
        const auto& s = driver_.current()->status;
        // Zones 3 and 4 are at indices 2 and 3, and a bar with fewer than four zones yields an
        // empty list.
        return s.size() < 4 ? Strings{} : Strings{ui::utf8(s[2].text), ui::utf8(s[3].text)};
    };
    EXPECT_EQ(zones(), (Strings{"Понедельн, Декабрь 14, 2026", "23:59:58"}));
    clock.set({2026, 12, 15, 0, 0, 3, 0});
    // Setting the clock past midnight changes nothing on screen until the next tick.
    EXPECT_EQ(zones(), (Strings{"Понедельн, Декабрь 14, 2026", "23:59:58"}));
    ASSERT_EQ(driver_.tick(), "");
    EXPECT_EQ(zones(), (Strings{"Вторник, Декабрь 15, 2026", "00:00:03"}));
    clock.set({2026, 12, 20, 12, 30, 0, 0});
    ASSERT_EQ(driver_.tick(), "");
    EXPECT_EQ(zones(), (Strings{"Воскресен, Декабрь 20, 2026", "12:30:00"}));
}

}  // namespace
}  // namespace fb::journal
