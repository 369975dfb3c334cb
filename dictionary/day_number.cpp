#include "dictionary/day_number.h"

namespace fb::dict {
namespace {

// Days from 1 March of year 0 of the proleptic Gregorian calendar, shifted
// so that 1 January 1970 is 0 (the usual civil-day algorithm).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CalendarDate civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// Civil day of day number 0 (28 December 1800).
const std::int64_t kEpoch = days_from_civil(1801, 1, 1) - kFirstDay;

}  // namespace

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

std::optional<CalendarDate> calendar_date(std::int32_t day) {
    if (!is_valid_day(day)) return std::nullopt;
    return civil_from_days(kEpoch + day);
}

std::optional<std::int32_t> day_number(int year, int month, int day) {
    if (year < 1801 || year > 9999) return std::nullopt;
    if (day < 1 || day > days_in_month(year, month)) return std::nullopt;
    return static_cast<std::int32_t>(days_from_civil(year, month, day) - kEpoch);
}

std::int32_t pack_date(std::int32_t day) {
    const auto date = calendar_date(day);
    if (!date) return 0;
    return date->year * 65536 + date->month * 256 + date->day;
}

std::int32_t unpack_date(std::int32_t packed) {
    if (packed > kMaxPackedDate) return kLastDay;
    const int day = packed & 0xFF;
    int month = (packed >> 8) & 0xFF;
    int year = packed >> 16;  // negative for a negative value: refused below
    if (month == 0) return 0;
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    if (year < 1801 || year > 9999) return 0;
    const std::int64_t n = days_from_civil(year, month, 1) - kEpoch + day - 1;
    return n >= kFirstDay && n <= kLastDay ? static_cast<std::int32_t>(n) : 0;
}

}  // namespace fb::dict
