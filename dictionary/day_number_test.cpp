/*
 * Tests the mapping between day numbers and calendar dates, the weekday rule, and the packing of a
 * day into one integer that holds a year, a month and a day. Day 4 is 1 January 1801 and kLastDay
 * is 31 December 9999. Outside that range there is no date, and pack_date gives 0. unpack_date
 * reads a packed value loosely: a day or month past its end carries forward, results outside the
 * range give 0, and values above kMaxPackedDate clamp to kLastDay.
 */
#include "dictionary/day_number.h"

#include <gtest/gtest.h>

namespace fb::dict {
namespace {

// The year sits above bit 16, the month in the next byte and the day in the lowest byte, so each
// part is read back with shifts and masks.
constexpr std::int32_t packed(int year, int month, int day) {
    return year * 65536 + month * 256 + day;
}

// Each case is checked in both directions. For example, from day 4, the years 1801 to 1899 add 99
// * 365 days plus 24 leap days, so 1 January 1900 is day 36163; 1900 has no 29 February.
TEST(DayNumber, KnownDaysAndDates) {
    struct Case {
        std::int32_t day;
        CalendarDate date;
    } cases[] = {
        {4, {1801, 1, 1}},         {34, {1801, 1, 31}},     {62, {1801, 2, 28}},
        {63, {1801, 3, 1}},        {36163, {1900, 1, 1}},   {36219, {1900, 2, 26}},
        {36527, {1900, 12, 31}},   {73052, {2000, 12, 31}}, {73022, {2000, 12, 1}},
        {72753, {2000, 3, 7}},     {72751, {2000, 3, 5}},   {72746, {2000, 2, 29}},
        {2994626, {9999, 12, 31}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calendar_date(c.day), c.date) << c.day;
        EXPECT_EQ(day_number(c.date.year, c.date.month, c.date.day), c.day) << c.day;
    }
}

TEST(DayNumber, RoundTripsEveryDayOfTheRange) {
    // Walks all days of the range. ASSERT stops at the first mismatch instead of reporting the
    // same fault for millions of days.
    for (std::int32_t day = kFirstDay; day <= kLastDay; ++day) {
        const auto date = calendar_date(day);
        ASSERT_TRUE(date) << day;
        ASSERT_EQ(day_number(date->year, date->month, date->day), day);
        ASSERT_EQ(unpack_date(pack_date(day)), day);
    }
}

TEST(DayNumber, OutsideTheRangeThereIsNoDate) {
    for (std::int32_t day : {0, 1, 3, -1, kLastDay + 1, INT32_MIN, INT32_MAX}) {
        EXPECT_FALSE(calendar_date(day)) << day;
        EXPECT_EQ(pack_date(day), 0) << day;
    }
    // These are dates that do not exist. 29 February fails in 2001 and in the century year 1900
    // but passes in 2000, as the final check shows.
    struct Bad {
        int y, m, d;
    } bad[] = {{1800, 12, 31}, {10000, 1, 1}, {2001, 2, 29}, {2000, 13, 1}, {2000, 0, 1},
               {2000, 4, 31},  {2000, 1, 0},  {1900, 2, 29}, {2000, 1, -1}};
    for (auto b : bad)
        EXPECT_FALSE(day_number(b.y, b.m, b.d)) << b.y << "-" << b.m << "-" << b.d;
    EXPECT_EQ(day_number(2000, 2, 29), 72746);
}

// Sunday is 0. Day 4 (1 January 1801) gives 4 % 7 = 4.
TEST(DayNumber, WeekdayIsDayNumberModuloSeven) {
    EXPECT_EQ(day_of_week(*day_number(1801, 1, 1)), 4);    // a Thursday
    EXPECT_EQ(day_of_week(*day_number(2026, 12, 13)), 0);  // a Sunday
    EXPECT_EQ(day_of_week(*day_number(2026, 12, 12)), 6);
}

TEST(DatePacking, PacksYearMonthDay) {
    EXPECT_EQ(pack_date(4), packed(1801, 1, 1));
    EXPECT_EQ(pack_date(kLastDay), packed(9999, 12, 31));
    EXPECT_EQ(pack_date(72746), 0x07D0021D);  // 29/02/2000: bytes 1D 02 D0 07
}

// Traced examples: day 0 steps back to the last day of the month before. Month 255 of 1999 carries
// 254 / 12 = 21 years into 2020, at month 254 % 12 + 1 = 3. Packed values that are negative or
// below month 1 give 0.
TEST(DatePacking, UnpackRules) {
    const std::int32_t d2000_03_01 = *day_number(2000, 3, 1);
    struct Case {
        std::int32_t packed;
        std::int32_t day;
        const char* why;
    } cases[] = {
        {0, 0, "all zeros"},
        {packed(2000, 3, 1), d2000_03_01, "plain"},
        {packed(2000, 3, 0), d2000_03_01 - 1, "day 0 is the last day of the month before"},
        {packed(2000, 2, 30), d2000_03_01, "day past the end runs into the next month"},
        {packed(2000, 1, 255), *day_number(2000, 1, 1) + 254, "day 255"},
        {packed(1999, 15, 1), d2000_03_01, "month above 12 carries into the next year"},
        {packed(1999, 255, 1), *day_number(2020, 3, 1), "month 255"},
        {packed(1800, 13, 1), *day_number(1801, 1, 1), "carry into 1801"},
        {packed(2000, 0, 5), 0, "month 0"},
        {packed(1800, 12, 31), 0, "year before 1801"},
        {packed(1801, 1, 0), 0, "31/12/1800 is before day 4"},
        {packed(9999, 12, 31), kLastDay, "last day"},
        {packed(9999, 12, 32), 0, "past the last day"},
        {packed(9999, 13, 1), 0, "carries past 9999"},
        {packed(9999, 255, 255), 0, "the cap itself is read by the rules"},
        {kMaxPackedDate + 1, kLastDay, "above the cap"},
        {packed(20000, 1, 1), kLastDay, "year above 9999"},
        {INT32_MAX, kLastDay, "largest value"},
        {-1, 0, "negative"},
        {INT32_MIN, 0, "most negative"},
        {5, 0, "day only"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unpack_date(c.packed), c.day) << c.why;
}

}  // namespace
}  // namespace fb::dict
