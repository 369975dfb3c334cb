/*
 * Builds the two day-name tables once, on first use, as function-local statics: each UTF-8 name is
 * turned into Windows-1251 and padded to a fixed width. The status-bar texts then index a table by
 * day of the week and append the date or time through the dictionary's format pictures.
 */
#include "ui/day_names.h"

#include "dictionary/day_number.h"
#include "dictionary/fixed_text.h"
#include "dictionary/picture.h"
#include "ui/text.h"

namespace fb::ui {
namespace {

// Converts each name before padding it, so the width counts Windows-1251 characters.
std::array<std::string, 7> padded(const std::array<const char*, 7>& names, std::size_t width) {
    std::array<std::string, 7> out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out[i] = dict::fixed_width(ansi(names[i]), width);
    return out;
}

}  // namespace

const std::array<std::string, 7>& short_day_names() {
    static const auto names =
        padded({"Воскресен", "Понедельн", "Вторник", "Среда", "Четверг", "Пятница", "Суббота"}, 9);
    return names;
}

const std::array<std::string, 7>& full_day_names() {
    static const auto names = padded(
        {"Воскресенье", "Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота"}, 11);
    return names;
}

std::string day_and_date(const platform::LocalDateTime& now, bool full_name) {
    // A date with no day number falls back to day 0 and does not fail.
    const std::int32_t day = dict::day_number(now.year, now.month, now.day).value_or(0);
    const auto& names = full_name ? full_day_names() : short_day_names();
    // Trimming drops the padding: "Среда" padded to 9 becomes "Среда" again, then ", " and the
    // date.
    std::string text(dict::trim_right(names[dict::day_of_week(day)]));
    return text + ", " + dict::format("D4", static_cast<double>(day));
}

std::string time_of_day(const platform::LocalDateTime& now) {
    return dict::format("T4", static_cast<double>(now.seconds_since_midnight()));
}

}  // namespace fb::ui
