#include "tools/calendar.h"

#include "platform/codepage.h"

namespace fb::tools {
namespace {

struct Civil {
    int year, month, day;
};

// Days from 1 March of year 0 of the proleptic Gregorian calendar.
long days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

const long kEpoch = days_from_civil(1800, 12, 28);

DayNumber day_number(int y, int m, int d) {
    return static_cast<DayNumber>(days_from_civil(y, m, d) - kEpoch);
}

Civil civil(DayNumber n) {
    const long z = n + kEpoch;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return {y, m, d};
}

int days_in_month(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// 0 Sunday ... 6 Saturday; day 0 (28 December 1800) was a Sunday.
int weekday(DayNumber n) {
    return ((n % 7) + 7) % 7;
}

bool in_range(long n) {
    return n >= kCalendarFirstDate && n <= kCalendarLastDate;
}

// The same day of the month `months` months on, or the 1st of the target
// month when it has no such day.
DayNumber shift_months(DayNumber n, int months) {
    const Civil c = civil(n);
    const int index = c.year * 12 + (c.month - 1) + months;
    const int y = index / 12;
    const int m = index % 12 + 1;
    const int d = c.day <= days_in_month(y, m) ? c.day : 1;
    return day_number(y, m, d);
}

std::string ansi(std::string_view utf8) {
    return platform::utf8_to_ansi(utf8);
}

}  // namespace

void Calendar::ask(std::string caption, DayNumber date, DayNumber today) {
    caption_ = std::move(caption);
    today_ = today < kCalendarFirstDate  ? kCalendarFirstDate
             : today > kCalendarLastDate ? kCalendarLastDate
                                         : today;
    highlighted_ = in_range(date) ? date : today_;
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
            const Civil c = civil(highlighted_);
            const int index = c.year * 12 + c.month - 1 + months;
            if (index < 1801 * 12 || index > 2099 * 12 + 11) return;
            target = shift_months(highlighted_, months);
            break;
        }
        case CalendarMove::Today:
            target = today_;
            break;
    }
    if (in_range(target)) highlighted_ = static_cast<DayNumber>(target);
}

bool Calendar::click(DayNumber date) {
    if (!open_ || !in_range(date)) return false;
    const Civil c = civil(date);
    if (c.year != shown_year() || c.month != shown_month()) return false;
    highlighted_ = date;
    pick(date);
    return true;
}

void Calendar::close_button() {
    if (!open_) return;
    if (settings_.select_on_close)
        pick(highlighted_);
    else
        open_ = false;
}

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
    static const std::array<std::string, 12> kNames = {
        ansi("Январь"),   ansi("Февраль"), ansi("Март"),   ansi("Апрель"),
        ansi("Май"),      ansi("Июнь"),    ansi("Июль"),   ansi("Август"),
        ansi("Сентябрь"), ansi("Октябрь"), ansi("Ноябрь"), ansi("Декабрь"),
    };
    const Civil c = civil(highlighted_);
    return kNames[static_cast<std::size_t>(c.month - 1)] + " " + std::to_string(c.year);
}

std::array<std::string, 7> Calendar::weekday_headers() const {
    // Monday first, three letters each.
    static const std::string kAbbreviations = ansi("ПонВтоСреЧетПятСубВос");
    std::array<std::string, 7> headers;
    for (int i = 0; i < 7; ++i) {
        const int monday_based = (settings_.first_day_of_week - 1 + i) % 7;
        headers[static_cast<std::size_t>(i)] =
            kAbbreviations.substr(static_cast<std::size_t>(monday_based) * 3, 3);
    }
    return headers;
}

std::array<CalendarCell, kCalendarRows * 7> Calendar::cells() const {
    std::array<CalendarCell, kCalendarRows * 7> grid{};
    const Civil c = civil(highlighted_);
    const DayNumber first = day_number(c.year, c.month, 1);
    const int first_weekday = settings_.first_day_of_week % 7;  // 0 Sunday
    const int offset = (weekday(first) - first_weekday + 7) % 7;
    const int count = days_in_month(c.year, c.month);
    for (int d = 1; d <= count; ++d) {
        CalendarCell& cell = grid[static_cast<std::size_t>(offset + d - 1)];
        cell.shown = true;
        cell.date = first + d - 1;
        cell.day = d;
        const int w = weekday(cell.date);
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
    static const std::string caption = ansi("Выбор даты");
    return caption;
}

const std::string& calendar_caption_pick_date() {
    static const std::string caption = ansi("Выбрать дату");
    return caption;
}

}  // namespace fb::tools
