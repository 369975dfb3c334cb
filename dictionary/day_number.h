// Dates as the program computes with them and as DATE fields store them.
//
// A day number counts days after 28 December 1800: day 4 is 1 January 1801
// and day 2994626 is 31 December 9999; these are the only valid day numbers
// and 0 means "no date". A DATE field holds the same date packed into one
// 32-bit value year * 65536 + month * 256 + day (bytes: day, month, year low,
// year high); 0 is "no date". The conversions themselves are the storage
// engine's (tps/field_types.h), so a date means the same in a record buffer
// and in a data file; this header gives the program's calendar view of them.
#pragma once

#include <cstdint>
#include <optional>

#include "tps/field_types.h"

namespace fb::dict {

inline constexpr std::int32_t kFirstDay = tps::kFirstDayNumber;  // 1 January 1801
inline constexpr std::int32_t kLastDay = tps::kLastDayNumber;    // 31 December 9999
inline constexpr std::int32_t kMaxPackedDate = 655359999;        // year 9999, month 255, day 255

struct CalendarDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31

    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

bool is_leap_year(int year);
int days_in_month(int year, int month);  // 0 for a month outside 1..12

inline bool is_valid_day(std::int32_t day) {
    return day >= kFirstDay && day <= kLastDay;
}

// The calendar date of a valid day number; nothing for 0 or any other day
// outside 4..2994626.
std::optional<CalendarDate> calendar_date(std::int32_t day);

// The day number of a real calendar date from 1 January 1801 to 31 December
// 9999; nothing for anything else (31 February, month 13, year 1800...).
std::optional<std::int32_t> day_number(int year, int month, int day);

// Day of the week, 0 Sunday .. 6 Saturday (the day number modulo 7).
inline int day_of_week(std::int32_t day) {
    return ((day % 7) + 7) % 7;
}

// Day number -> DATE field value; a day outside 4..2994626 packs as 0.
std::int32_t pack_date(std::int32_t day);

// DATE field value -> day number. A value above 655359999 (the 32-bit value
// taken unsigned, so any year above 9999 counts) reads as
// 31 December 9999. Otherwise a month above 12 carries into the following
// years, the day counts from the first of the month (day 0 is the last day
// of the month before, a day past the month's end runs into the next), and a
// month of 0, a year outside 1801..9999 or a result outside 4..2994626 reads
// as 0.
std::int32_t unpack_date(std::int32_t packed);

}  // namespace fb::dict
