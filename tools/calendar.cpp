/*
 * Keeps the calendar picker's state without a window. ask starts a use; move, click, choose,
 * close_button and cancel change the highlighted date or end the use. The grid, title and headers
 * are derived from the highlighted date on every call. The highlight stays within
 * kCalendarFirstDate..kCalendarLastDate because ask clamps today and falls back to it, and each
 * move checks its target before storing it. A use ends either through pick, which records the
 * selected date with a completed response, or with the cancelled response ask set;
 * date_field_after_calendar reads that pair.
 */
#include "tools/calendar.h"

#include "dictionary/day_number.h"
#include "dictionary/locale_settings.h"
#include "platform/codepage.h"

namespace fb::tools {
namespace {

// An invalid day number gives a default-constructed date instead of failing; here it is only
// called with highlighted_ or a date already checked by in_range.
dict::CalendarDate civil(DayNumber n) {
    return dict::calendar_date(n).value_or(dict::CalendarDate{});
}

DayNumber day_number(int y, int m, int d) {
    return dict::day_number(y, m, d).value_or(0);
}

// Takes long so move can test a target shifted by a day or a week before it is narrowed to
// DayNumber.
bool in_range(long n) {
    return n >= kCalendarFirstDate && n <= kCalendarLastDate;
}

// The same day of the month `months` months on, or the 1st of the target
// month when it has no such day. The target month must lie in the range.
DayNumber shift_months(DayNumber n, int months) {
    const dict::CalendarDate c = civil(n);
    // Counts months from year 0 so a shift can cross a year boundary. For 31 January 2025 plus
    // one, the index is 2025*12+1, giving February 2025. Its 28 days are fewer than 31, so the 1st
    // is returned.
    const int index = c.year * 12 + (c.month - 1) + months;
    const int y = index / 12;
    const int m = index % 12 + 1;
    const int d = c.day <= dict::days_in_month(y, m) ? c.day : 1;
    return day_number(y, m, d);
}

std::string ansi(std::string_view utf8) {
    return platform::utf8_to_ansi(utf8);
}

}  // namespace

void Calendar::ask(std::string caption, DayNumber date, DayNumber today) {
    caption_ = std::move(caption);
    // Clamping today keeps the Today move and the fallback highlight inside the range, even when
    // the clock gives 0.
    today_ = today < kCalendarFirstDate  ? kCalendarFirstDate
             : today > kCalendarLastDate ? kCalendarLastDate
                                         : today;
    // 0 lies below kCalendarFirstDate, so an empty field opens on today.
    highlighted_ = in_range(date) ? date : today_;
    // Each use starts unanswered, so a pick from an earlier use does not carry over.
    selected_ = 0;
    response_ = CalendarResponse::Cancelled;
    open_ = true;
}

void Calendar::move(CalendarMove move) {
    if (!open_) return;
    long target = highlighted_;
    switch (move) {
        case CalendarMove::PreviousDay:
            target -= 1;
            break;
        case CalendarMove::NextDay:
            target += 1;
            break;
        case CalendarMove::PreviousWeek:
            target -= 7;
            break;
        case CalendarMove::NextWeek:
            target += 7;
            break;
        case CalendarMove::PreviousMonth:
        case CalendarMove::NextMonth:
        case CalendarMove::PreviousYear:
        case CalendarMove::NextYear: {
            const int months = move == CalendarMove::PreviousMonth  ? -1
                               : move == CalendarMove::NextMonth    ? 1
                               : move == CalendarMove::PreviousYear ? -12
                                                                    : 12;
            // Leaving the range by a month or a year is refused before any
            // date outside it is computed.
            const dict::CalendarDate c = civil(highlighted_);
            const int index = c.year * 12 + c.month - 1 + months;
            // 1801*12 is January 1801 and 2099*12+11 is December 2099. PreviousMonth from 31
            // January 1801 gives 1801*12-1 and is refused, leaving the highlight unchanged.
            if (index < 1801 * 12 || index > 2099 * 12 + 11) return;
            target = shift_months(highlighted_, months);
            break;
        }
        case CalendarMove::Today:
            target = today_;
            break;
    }
    // Day and week moves past either end are dropped here. From 5 January 1801 (day 8) a week back
    // is day 1, below 4, so nothing changes.
    if (in_range(target)) highlighted_ = static_cast<DayNumber>(target);
}

bool Calendar::click(DayNumber date) {
    if (!open_ || !in_range(date)) return false;
    const dict::CalendarDate c = civil(date);
    // Only days of the month on show, which is the month of the highlighted date, can be clicked.
    if (c.year != shown_year() || c.month != shown_month()) return false;
    highlighted_ = date;
    pick(date);
    return true;
}

bool Calendar::choose(DayNumber date) {
    if (!open_ || !in_range(date)) return false;
    highlighted_ = date;
    pick(date);
    return true;
}

void Calendar::close_button() {
    if (!open_) return;
    // Without select on close the response keeps the Cancelled set by ask, so the field stays
    // unchanged.
    if (settings_.select_on_close)
        pick(highlighted_);
    else
        open_ = false;
}

// Unlike the other actions it does not test open_; called after a pick, it turns the response back
// to cancelled.
void Calendar::cancel() {
    response_ = CalendarResponse::Cancelled;
    open_ = false;
}

void Calendar::pick(DayNumber date) {
    selected_ = date;
    response_ = CalendarResponse::Completed;
    open_ = false;
}

int Calendar::shown_year() const {
    return civil(highlighted_).year;
}
int Calendar::shown_month() const {
    return civil(highlighted_).month;
}

std::string Calendar::month_title() const {
    const dict::CalendarDate c = civil(highlighted_);
    // month_full is indexed from 0, hence month - 1.
    return dict::locale_settings().month_full[static_cast<std::size_t>(c.month - 1)] + " " +
           std::to_string(c.year);
}

std::array<std::string, 7> Calendar::weekday_headers() const {
    // Monday first, three letters each.
    static const std::string kAbbreviations = ansi("ПонВтоСреЧетПятСубВос");
    // kAbbreviations is converted once to Windows-1251, where each letter is one byte. Each
    // abbreviation is therefore three bytes, and substr can slice at multiples of 3.
    std::array<std::string, 7> headers;
    for (int i = 0; i < 7; ++i) {
        // first_day_of_week runs from 1 (Monday) to 7 (Sunday). With the default 7, column 0 takes
        // (7-1+0)%7 = 6, the seventh abbreviation; with 1 it takes 0.
        const int monday_based = (settings_.first_day_of_week - 1 + i) % 7;
        headers[static_cast<std::size_t>(i)] =
            kAbbreviations.substr(static_cast<std::size_t>(monday_based) * 3, 3);
    }
    return headers;
}

std::array<CalendarCell, kCalendarRows * 7> Calendar::cells() const {
    std::array<CalendarCell, kCalendarRows * 7> grid{};
    const dict::CalendarDate c = civil(highlighted_);
    const DayNumber first = day_number(c.year, c.month, 1);
    // 7 % 7 makes Sunday 0, matching day_of_week, while Monday stays 1.
    const int first_weekday = settings_.first_day_of_week % 7;  // 0 Sunday
    // Counts the blank cells before the 1st. December 2026 starts on a Tuesday (2), so Sunday
    // first gives offset 2 and Monday first gives (2-1+7)%7 = 1. The largest offset, 6, plus 31
    // days ends at index 36, inside the 42 cells.
    const int offset = (dict::day_of_week(first) - first_weekday + 7) % 7;
    const int count = dict::days_in_month(c.year, c.month);
    for (int d = 1; d <= count; ++d) {
        CalendarCell& cell = grid[static_cast<std::size_t>(offset + d - 1)];
        cell.shown = true;
        cell.date = first + d - 1;
        cell.day = d;
        const int w = dict::day_of_week(cell.date);
        // The colour follows the date's weekday, not its column, so weekends stay coloured
        // whichever day starts the week.
        cell.colour = w == 0   ? settings_.sunday_colour
                      : w == 6 ? settings_.saturday_colour
                               : settings_.other_days_colour;
        cell.highlighted = cell.date == highlighted_;
    }
    return grid;
}

DayNumber date_field_after_calendar(const Calendar& calendar, DayNumber field_value) {
    return calendar.response() == CalendarResponse::Completed ? calendar.selected_date()
                                                              : field_value;
}

const std::string& calendar_caption_operation_form() {
    // Converted on first use and then reused by every later call.
    static const std::string caption = ansi("Выбор даты");
    return caption;
}

const std::string& calendar_caption_pick_date() {
    static const std::string caption = ansi("Выбрать дату");
    return caption;
}

}  // namespace fb::tools
