/*
 * Opens the calculator and the calendar by procedure name and turns the text they leave into a
 * number or a day number. Both go through call_for_result, which keeps the result only when the
 * call succeeds, and for the calendar only with a Completed response. Either way it clears the
 * response and the result afterwards. Dates travel as "D.M.Y" text in both directions; the
 * calendar's argument is that date, a space, then the title.
 */
#include "ui/tool_calls.h"

#include <charconv>
#include <string_view>

#include "dictionary/day_number.h"
#include "ui/dialog.h"
#include "ui/procedure.h"
#include "ui/request.h"

namespace fb::ui {
namespace {

// What the called procedure left, with the caller's codes cleared again.
std::optional<std::string> call_for_result(const char* procedure, const std::string& argument,
                                           bool needs_completed) {
    std::optional<std::string> out;
    if (call(procedure, argument) && (!needs_completed || response() == Response::Completed))
        out = result();
    // Cleared even when the call failed, so a caller's later response() or result() never shows
    // the tool's outcome.
    set_response(Response::None);
    set_result({});
    return out;
}

// "D.M.Y", as the calendar takes and leaves a date; "0" for no date.
std::string date_text(std::int32_t day) {
    const auto d = dict::calendar_date(day);
    // Day 0 gives "0" whatever calendar_date returns for it; std::to_string adds no leading zeros.
    if (day == 0 || !d) return "0";
    return std::to_string(d->day) + "." + std::to_string(d->month) + "." + std::to_string(d->year);
}

std::optional<std::int32_t> date_of(std::string_view text) {
    int parts[3] = {0, 0, 0};
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    // Three integers with exactly one '.' between each pair and nothing after; "1/2/2024" fails at
    // the first separator, and empty text fails in from_chars.
    for (int i = 0; i < 3; ++i) {
        const auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc()) return std::nullopt;
        p = next;
        if (i < 2) {
            if (p == end || *p != '.') return std::nullopt;
            ++p;
        }
    }
    if (p != end) return std::nullopt;
    // day_number takes year, month and day, the reverse of the text's order.
    return dict::day_number(parts[2], parts[1], parts[0]);
}

}  // namespace

std::optional<double> call_calculator(double start) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, start);
    const std::string argument = ec == std::errc() ? std::string(text, end) : "0";
    const std::optional<std::string> left = call_for_result(kCalculatorProcedure, argument, false);
    if (!left) return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(left->data(), left->data() + left->size(), value);
    // The whole text must read as a number, so "12.5x" gives nothing.
    if (error != std::errc() || stop != left->data() + left->size()) return std::nullopt;
    return value;
}

std::optional<std::int32_t> call_calendar(std::int32_t day, const std::string& title) {
    const std::optional<std::string> left =
        call_for_result(kCalendarWindowProcedure, date_text(day) + " " + title, true);
    return left ? date_of(*left) : std::nullopt;
}

}  // namespace fb::ui
