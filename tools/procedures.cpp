/*
 * Exposes the calculator and the calendar as named window procedures. Each handler parses its
 * argument string and runs the window modally. Once the window closes, it leaves a result text and
 * a response through ui::set_result and ui::set_response. register_tool_procedures installs both
 * handlers.
 */
#include "tools/procedures.h"

#include <charconv>
#include <cmath>
#include <string>

#include "dictionary/day_number.h"
#include "tools/calculator_window.h"
#include "tools/calendar_window.h"
#include "tools/number_text.h"
#include "ui/procedure.h"
#include "ui/request.h"

namespace fb::tools {
namespace {

// Only spaces and tabs are trimmed, the same blanks the calendar's split looks for.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be one finite number; "not-a-number", "12.5x" or an infinity all
// give 0.
double starting_value(std::string_view argument) {
    argument = trimmed(argument);
    double value = 0;
    const auto [end, ec] =
        std::from_chars(argument.data(), argument.data() + argument.size(), value);
    if (ec != std::errc() || end != argument.data() + argument.size() || !std::isfinite(value))
        return 0;
    return value;
}

// "D.M.Y" as a day number, 0 for anything else (the calendar then opens on today).
DayNumber date_argument(std::string_view text) {
    int parts[3] = {0, 0, 0};
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        // Parts come in as day, month, year and are passed to day_number as year, month, day. A
        // date that day_number rejects, such as 31.2.2026, becomes 0.
        const auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc()) return 0;
        p = next;
        if (i < 2) {
            if (p == end || *p != '.') return 0;
            ++p;
        }
    }
    if (p != end) return 0;
    return dict::day_number(parts[2], parts[1], parts[0]).value_or(0);
}

// 0 or an unknown day number gives an empty text, so an empty field stays empty in the result.
std::string date_text(DayNumber day) {
    const auto c = dict::calendar_date(day);
    if (day == 0 || !c) return {};
    return std::to_string(c->day) + "." + std::to_string(c->month) + "." + std::to_string(c->year);
}

void run_calculator_procedure(const std::string& argument) {
    // The calculator leaves response None and only a result: its returned value in number_text
    // form.
    ui::set_response(ui::Response::None);
    const double value = calculator(starting_value(argument));
    ui::set_result(number_text(value));
}

void run_calendar_procedure(const std::string& argument) {
    // The first blank splits the date from the caption, and the rest, trimmed, is the caption, so
    // a caption keeps its inner spaces. Each call uses its own Calendar.
    std::string_view rest = trimmed(argument);
    const std::size_t gap = rest.find_first_of(" \t");
    const DayNumber field = date_argument(rest.substr(0, gap));
    const std::string_view caption =
        gap == std::string_view::npos ? std::string_view() : trimmed(rest.substr(gap));
    Calendar calendar;
    const DayNumber after = pick_date(
        calendar, caption.empty() ? calendar_caption_pick_date() : std::string(caption), field);
    ui::set_result(date_text(after));
    // Completed maps to Completed and anything else to Cancelled, so a calendar closed by the
    // close box reports 2.
    ui::set_response(calendar.response() == CalendarResponse::Completed ? ui::Response::Completed
                                                                        : ui::Response::Cancelled);
}

}  // namespace

void register_tool_procedures() {
    ui::register_procedure(kCalculatorProcedure, run_calculator_procedure);
    ui::register_procedure(kCalendarProcedure, run_calendar_procedure);
}

}  // namespace fb::tools
