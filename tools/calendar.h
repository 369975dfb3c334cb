// The calendar date picker's rules, without a window: the highlighted date
// and its moves, the month grid with its headers, title and colours, and the
// answer the calling date field reads (response and selected date).
//
// Dates are day numbers (days after 28 December 1800; 4 is 1 January 1801).
// Invariant: the highlighted date always lies in 1 January 1801 - 31 December
// 2099; a move that would leave that range does not happen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/colour.h"

namespace fb::tools {

using DayNumber = std::int32_t;

struct CalendarSettings {
    int first_day_of_week = 7;  // 1 Monday ... 7 Sunday
    Colour sunday_colour = kRed;
    Colour saturday_colour = kRed;
    Colour other_days_colour = kBlack;
    Colour holiday_colour = 0x8000;  // for days marked as holidays; the program marks none
    bool select_on_close = false;    // the calling button sets it before every use
    bool right_alignment = false;
};

enum class CalendarResponse { Completed = 1, Cancelled = 2 };

enum class CalendarMove {
    PreviousDay,   // left arrow
    NextDay,       // right arrow
    PreviousWeek,  // up arrow, previous-week button
    NextWeek,      // down arrow, next-week button
    PreviousMonth,
    NextMonth,
    PreviousYear,
    NextYear,
    Today,
};

struct CalendarCell {
    bool shown = false;  // cells before the 1st and after the last day are hidden
    DayNumber date = 0;
    int day = 0;  // day of the month
    Colour colour = kDefaultColour;
    bool highlighted = false;  // shown bold and underlined
};

inline constexpr int kCalendarRows = 6;
inline constexpr DayNumber kCalendarFirstDate = 4;      // 1 January 1801
inline constexpr DayNumber kCalendarLastDate = 109211;  // 31 December 2099

class Calendar {
  public:
    Calendar() = default;

    CalendarSettings& settings() { return settings_; }
    const CalendarSettings& settings() const { return settings_; }

    // Begins one use: the caption, and the highlight on `date`, or on `today`
    // when `date` is 0 or outside the range. The response is cancelled until
    // a date is picked.
    void ask(std::string caption, DayNumber date, DayNumber today);

    void move(CalendarMove move);
    // A click on a shown day: picks it and closes. Returns false (and does
    // nothing) for a date that is not a day of the shown month.
    bool click(DayNumber date);
    // The person moves the highlight to `date` and clicks it: picks it and
    // closes. Returns false (and does nothing) for a date outside the range.
    bool choose(DayNumber date);
    // Enter on the close button, or the button itself: picks the highlighted
    // date when select on close is set; closes.
    void close_button();
    // Esc or the window's close box: closes, leaving the response cancelled.
    void cancel();

    bool is_open() const { return open_; }
    const std::string& caption() const { return caption_; }
    DayNumber highlighted() const { return highlighted_; }
    int shown_year() const;
    int shown_month() const;

    // "Январь 2026" (Windows-1251).
    std::string month_title() const;
    // The weekday headers in column order, Windows-1251: "Вос", "Пон", ...
    std::array<std::string, 7> weekday_headers() const;
    // The shown month in six rows of seven, row by row.
    std::array<CalendarCell, kCalendarRows * 7> cells() const;

    CalendarResponse response() const { return response_; }
    DayNumber selected_date() const { return selected_; }

  private:
    void pick(DayNumber date);

    CalendarSettings settings_;
    std::string caption_;
    DayNumber highlighted_ = kCalendarFirstDate;
    DayNumber today_ = kCalendarFirstDate;
    DayNumber selected_ = 0;
    CalendarResponse response_ = CalendarResponse::Cancelled;
    bool open_ = false;
};

// What a date field holds after its calendar closed: the picked date when
// the response is completed, otherwise the value it had.
DayNumber date_field_after_calendar(const Calendar& calendar, DayNumber field_value);

// The captions the callers pass (Windows-1251): "Выбор даты" from the
// operation form, "Выбрать дату" from the report requests and the document form.
const std::string& calendar_caption_operation_form();
const std::string& calendar_caption_pick_date();

}  // namespace fb::tools
