/*
 * Checks the Calendar rules against expectations computed without it. dn derives day numbers by
 * counting whole years and months, and a fixed kToday keeps every result independent of the clock.
 * Table-driven cases cover opening, moves at month ends and at the range ends, titles and headers,
 * the month grid, and the answer a date field reads. Strings the calendar returns in Windows-1251
 * are turned back into UTF-8, so the expectations can be written as they read.
 */
#include "tools/calendar.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace fb::tools {
namespace {

struct Ymd {
    int y, m, d;
};

// Day numbers computed independently of the calendar: days from 28 December
// 1800, counted a year and a month at a time.
DayNumber dn(Ymd date) {
    // Gregorian rule: every fourth year is leap, except centuries not divisible by 400; 1900 is
    // common and 2000 is leap.
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Starting from 31 December 1800 lets the day of the month be added last: 1 January 1801 is 3
    // + 1 = 4.
    DayNumber n = 3;  // 31 December 1800
    for (int y = 1801; y < date.y; ++y)
        n += leap(y) ? 366 : 365;
    // February gains a day in leap years, since the bool adds 0 or 1.
    for (int m = 1; m < date.m; ++m)
        n += kDays[m - 1] + (m == 2 && leap(date.y));
    return n + date.d;
}

// A fixed date keeps every case repeatable; its value, 82529, is checked below.
const DayNumber kToday = dn({2026, 12, 12});

// Converts the calendar's Windows-1251 output so it can be compared with UTF-8 literals.
std::string utf8(const std::string& ansi) {
    return platform::ansi_to_utf8(ansi);
}

TEST(Calendar, DayNumbersOfTheRangeEnds) {
    // Ties the helper to the header's range ends, so the cases below mean the dates they name.
    EXPECT_EQ(dn({1801, 1, 1}), 4);
    EXPECT_EQ(dn({2099, 12, 31}), kCalendarLastDate);
    EXPECT_EQ(kToday, 82529);
}

TEST(Calendar, SettingsAtCreation) {
    Calendar cal;
    const CalendarSettings& s = cal.settings();
    EXPECT_EQ(s.first_day_of_week, 7);
    EXPECT_EQ(s.sunday_colour, 255u);
    EXPECT_EQ(s.saturday_colour, 255u);
    EXPECT_EQ(s.other_days_colour, 0u);
    EXPECT_EQ(s.holiday_colour, 0x8000u);
    EXPECT_FALSE(s.select_on_close);
    EXPECT_FALSE(s.right_alignment);
    // A new calendar stays closed until ask.
    EXPECT_FALSE(cal.is_open());
}

TEST(Calendar, OpensOnTheGivenDateOrToday) {
    struct Case {
        DayNumber date;
        DayNumber highlighted;
    } cases[] = {
        {0, kToday},
        {dn({2024, 2, 29}), dn({2024, 2, 29})},
        {4, 4},
        {kCalendarLastDate, kCalendarLastDate},
        {3, kToday},
        {-20, kToday},
        {kCalendarLastDate + 1, kToday},
    };
    // Day 3 is 31 December 1800, one below the range; -20 and kCalendarLastDate + 1 lie outside it
    // too. Like 0, each opens on today, while both range ends are accepted as given. Every case
    // also starts with a cancelled response and the given caption.
    for (const auto& c : cases) {
        Calendar cal;
        cal.ask(calendar_caption_pick_date(), c.date, kToday);
        EXPECT_TRUE(cal.is_open());
        EXPECT_EQ(cal.highlighted(), c.highlighted) << c.date;
        EXPECT_EQ(cal.response(), CalendarResponse::Cancelled);
        EXPECT_EQ(utf8(cal.caption()), "Выбрать дату");
    }
    EXPECT_EQ(utf8(calendar_caption_operation_form()), "Выбор даты");
}

TEST(Calendar, MovesKeepTheDayOrGoToTheFirstAndStayInRange) {
    using M = CalendarMove;
    struct Case {
        Ymd from;
        M move;
        Ymd to;
    } cases[] = {
        {{2024, 2, 29}, M::NextYear, {2025, 2, 1}},
        {{2024, 2, 29}, M::PreviousYear, {2023, 2, 1}},
        {{2024, 2, 28}, M::NextYear, {2025, 2, 28}},
        {{2025, 1, 31}, M::NextMonth, {2025, 2, 1}},
        {{2025, 3, 31}, M::PreviousMonth, {2025, 2, 1}},
        {{2024, 1, 30}, M::NextMonth, {2024, 2, 1}},
        {{2024, 1, 29}, M::NextMonth, {2024, 2, 29}},
        {{2025, 1, 15}, M::PreviousMonth, {2024, 12, 15}},
        {{2025, 12, 31}, M::NextMonth, {2026, 1, 31}},
        {{2024, 12, 31}, M::NextDay, {2025, 1, 1}},
        {{2024, 3, 1}, M::PreviousDay, {2024, 2, 29}},
        {{2023, 2, 28}, M::NextWeek, {2023, 3, 7}},
        {{2025, 1, 3}, M::PreviousWeek, {2024, 12, 27}},
        {{1999, 5, 17}, M::Today, {2026, 12, 12}},
        // The ends of the range hold.
        {{1801, 1, 1}, M::PreviousDay, {1801, 1, 1}},
        {{1801, 1, 5}, M::PreviousWeek, {1801, 1, 5}},
        {{1801, 1, 31}, M::PreviousMonth, {1801, 1, 31}},
        {{1801, 12, 31}, M::PreviousYear, {1801, 12, 31}},
        {{1801, 2, 10}, M::PreviousMonth, {1801, 1, 10}},
        {{2099, 12, 31}, M::NextDay, {2099, 12, 31}},
        {{2099, 12, 25}, M::NextWeek, {2099, 12, 25}},
        {{2099, 12, 1}, M::NextMonth, {2099, 12, 1}},
        {{2099, 1, 1}, M::NextYear, {2099, 1, 1}},
        {{2098, 12, 31}, M::NextYear, {2099, 12, 31}},
    };
    // Month and year moves keep the day when the target month has it and go to the 1st otherwise,
    // so 29 February 2024 plus a year is 1 February 2025. At the range ends the highlight stays
    // put. Still allowed are 10 February 1801 back a month, exactly January 1801, and 31 December
    // 2098 forward a year, the last day.
    for (const auto& c : cases) {
        Calendar cal;
        cal.ask("", dn(c.from), kToday);
        cal.move(c.move);
        // Casting the move to int prints its position in the enum.
        EXPECT_EQ(cal.highlighted(), dn(c.to))
            << c.from.y << "-" << c.from.m << "-" << c.from.d << " move " << int(c.move);
    }
}

TEST(Calendar, HeadersAndTitleComeFromTheLocale) {
    Calendar cal;
    cal.ask("", dn({2024, 2, 10}), kToday);
    // The title is the locale's month name followed by the year.
    EXPECT_EQ(utf8(cal.month_title()), "Февраль 2024");
    std::string headers;
    for (const auto& h : cal.weekday_headers())
        headers += utf8(h) + " ";
    EXPECT_EQ(headers, "Вос Пон Вто Сре Чет Пят Суб ");
    // The default first day 7 puts Sunday first; 1 rotates the same names to start on Monday.
    cal.settings().first_day_of_week = 1;
    headers.clear();
    for (const auto& h : cal.weekday_headers())
        headers += utf8(h) + " ";
    EXPECT_EQ(headers, "Пон Вто Сре Чет Пят Суб Вос ");

    const char* names[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                           "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // A title for each month of 1801 checks every index of month_full in the range's first year.
    for (int m = 1; m <= 12; ++m) {
        cal.ask("", dn({1801, m, 1}), kToday);
        EXPECT_EQ(utf8(cal.month_title()), std::string(names[m - 1]) + " 1801");
    }
}

TEST(Calendar, MonthGridHasSixRowsOfSevenWithColouredWeekends) {
    struct Case {
        Ymd highlighted;
        int first_cell;  // index of the 1st with Sunday as the first column
        int days;
    } cases[] = {
        {{2026, 12, 12}, 2, 31},  // a Tuesday
        {{2026, 8, 31}, 6, 31},   // a Saturday: needs the sixth row
        {{2024, 2, 29}, 4, 29},   // a Thursday
    };
    // first_cell is the weekday of the 1st with Sunday as 0. 1 December 2026 is a Tuesday, so day
    // 1 sits in cell 2. August 2026 starts on a Saturday, so its 31 days end at cell 36, in the
    // sixth row.
    for (const auto& c : cases) {
        Calendar cal;
        cal.ask("", dn(c.highlighted), kToday);
        const auto cells = cal.cells();
        for (int i = 0; i < kCalendarRows * 7; ++i) {
            const CalendarCell& cell = cells[static_cast<std::size_t>(i)];
            // Cell i holds day i - first_cell + 1; any cell outside 1..days must be hidden.
            const int day = i - c.first_cell + 1;
            if (day < 1 || day > c.days) {
                EXPECT_FALSE(cell.shown) << i;
                continue;
            }
            ASSERT_TRUE(cell.shown) << i;
            EXPECT_EQ(cell.day, day);
            EXPECT_EQ(cell.date, dn({c.highlighted.y, c.highlighted.m, day}));
            const int column = i % 7;
            // With Sunday first, columns 0 and 6 are Sunday and Saturday, the two red days.
            EXPECT_EQ(cell.colour, column == 0 || column == 6 ? kRed : kBlack) << i;
            EXPECT_EQ(cell.highlighted, day == c.highlighted.d) << i;
        }
    }
    // Monday first moves the weekend to the last two columns.
    Calendar cal;
    cal.settings().first_day_of_week = 1;
    cal.ask("", dn({2026, 12, 12}), kToday);
    const auto cells = cal.cells();
    // With Monday first, the Tuesday 1st moves to cell 1, so Saturday the 5th is cell 5 and Sunday
    // the 6th is cell 6.
    EXPECT_EQ(cells[1].day, 1);        // Tuesday in the second column
    EXPECT_EQ(cells[5].colour, kRed);  // Saturday 5th
    EXPECT_EQ(cells[6].colour, kRed);  // Sunday 6th
    EXPECT_EQ(cells[4].colour, kBlack);
}

TEST(Calendar, EmptyFieldShowsTheCurrentMonthWithTodayHighlighted) {
    Calendar cal;
    // An empty field (0) opens on today's month with exactly one highlighted cell, holding today.
    cal.ask("", 0, kToday);
    EXPECT_EQ(utf8(cal.month_title()), "Декабрь 2026");
    int highlighted = 0;
    for (const auto& cell : cal.cells())
        if (cell.highlighted) {
            ++highlighted;
            EXPECT_EQ(cell.date, kToday);
        }
    EXPECT_EQ(highlighted, 1);
}

TEST(Calendar, TheAnswerTheFieldReads) {
    const DayNumber field = dn({2025, 6, 1});
    const DayNumber day_in_month = dn({2025, 6, 20});
    struct Case {
        const char* what;
        bool select_on_close;
        // A plain function pointer accepts only captureless lambdas, so the dates are written out
        // again inside them instead of captured.
        void (*act)(Calendar&);
        CalendarResponse response;
        DayNumber field_after;
    } cases[] = {
        {"click a day", true,
         [](Calendar& c) {
             c.click(dn({2025, 6, 20}));
         },
         CalendarResponse::Completed, day_in_month},
        {"move then close button", true,
         [](Calendar& c) {
             // NextWeek from 1 June reaches 8 June; the close button then picks it because select
             // on close is set.
             c.move(CalendarMove::NextWeek);
             c.close_button();
         },
         CalendarResponse::Completed, dn({2025, 6, 8})},
        {"close button without select on close", false, [](Calendar& c) { c.close_button(); },
         CalendarResponse::Cancelled, field},
        {"move then Esc", true,
         [](Calendar& c) {
             c.move(CalendarMove::NextMonth);
             // Esc after a move leaves the response cancelled, so the field keeps its value.
             c.cancel();
         },
         CalendarResponse::Cancelled, field},
    };
    // Each case opens on the field's date with its own select on close setting and must end
    // closed.
    for (const auto& c : cases) {
        Calendar cal;
        cal.settings().select_on_close = c.select_on_close;
        cal.ask("", field, kToday);
        c.act(cal);
        EXPECT_FALSE(cal.is_open()) << c.what;
        EXPECT_EQ(cal.response(), c.response) << c.what;
        EXPECT_EQ(date_field_after_calendar(cal, field), c.field_after) << c.what;
    }

    // A day outside the shown month cannot be clicked; the calendar stays open.
    Calendar cal;
    cal.ask("", field, kToday);
    // 1 July lies outside the June on show, so the click is refused and the highlight stays.
    EXPECT_FALSE(cal.click(dn({2025, 7, 1})));
    EXPECT_TRUE(cal.is_open());
    EXPECT_EQ(cal.highlighted(), field);
    // A new use starts cancelled again.
    ASSERT_TRUE(cal.click(day_in_month));
    cal.ask("", 0, kToday);
    EXPECT_EQ(cal.response(), CalendarResponse::Cancelled);
    EXPECT_EQ(date_field_after_calendar(cal, field), field);
}

}  // namespace
}  // namespace fb::tools
