/*
 * Checks calendar dates and day numbers against the valid range, then hands the conversions to the
 * storage engine's date routines.
 */
#include "dictionary/day_number.h"

namespace fb::dict {

bool is_leap_year(int year) {
    // Gregorian rule: 1900 is not leap, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

std::optional<CalendarDate> calendar_date(std::int32_t day) {
    if (!is_valid_day(day)) return std::nullopt;
    const tps::CivilDate c = tps::civil_of_day_number(day);
    return CalendarDate{c.year, c.month, c.day};
}

std::optional<std::int32_t> day_number(int year, int month, int day) {
    // The year is checked first, so days_in_month is consulted only for years in range. A bad
    // month gives 0 days and so fails the day test.
    if (year < 1801 || year > 9999) return std::nullopt;
    if (day < 1 || day > days_in_month(year, month)) return std::nullopt;
    return static_cast<std::int32_t>(tps::day_number_of(year, month, day));
}

std::int32_t pack_date(std::int32_t day) {
    return static_cast<std::int32_t>(tps::pack_date(day));
}

std::int32_t unpack_date(std::int32_t packed) {
    return tps::unpack_date(static_cast<std::uint32_t>(packed));
}

}  // namespace fb::dict
