/*
 * Shows a Calendar in a ui::Window and feeds it the window's events until it closes. run_calendar
 * starts a use with the caller's date and the local date, then builds a fixed grid of controls
 * whose ids are kept in a Layout. It then loops: each accepted button, key or close request
 * becomes one Calendar call. After that call the window is closed if the calendar has closed, or
 * is otherwise redrawn by show from the calendar's title, headers and cells. pick_date wraps this
 * for a date field by turning select on close on and returning what date_field_after_calendar
 * gives.
 */
#include "tools/calendar_window.h"

#include <array>
#include <cstdio>
#include <optional>

#include "dictionary/day_number.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "ui/window.h"

namespace fb::tools {
namespace {

struct MoveButton {
    const char* use;
    const char* caption;
    const char* tip;  // UTF-8
    CalendarMove move;
};

// Listed in on-screen order, left to right. Layout::moves holds their control ids at the same
// indices, which the event loop uses to map a control back to its move.
const MoveButton kMoves[] = {
    {"?PREVYEAR", "<<", "Предыдущий год", CalendarMove::PreviousYear},
    {"?PREVMONTH", "<", "Предыдущий месяц", CalendarMove::PreviousMonth},
    {"?PREVWEEK", "-7", "Предыдущая неделя", CalendarMove::PreviousWeek},
    {"?TODAY", "&Today", "Сегодня", CalendarMove::Today},
    {"?NEXTWEEK", "+7", "Следующая неделя", CalendarMove::NextWeek},
    {"?NEXTMONTH", ">", "Следующий месяц", CalendarMove::NextMonth},
    {"?NEXTYEAR", ">>", "Следующий год", CalendarMove::NextYear},
};

struct Key {
    const char* name;
    CalendarMove move;
};

// Arrow keys move by a day or a week, the week moves matching the -7 and +7 buttons.
const Key kKeys[] = {
    {"Left", CalendarMove::PreviousDay},
    {"Right", CalendarMove::NextDay},
    {"Up", CalendarMove::PreviousWeek},
    {"Down", CalendarMove::NextWeek},
};

// "DAY.MONTH.YEAR" as a day number; nothing for text that is not a date.
std::optional<DayNumber> parse_date(const std::string& text) {
    int day = 0, month = 0, year = 0;
    char end = 0;
    // The trailing %c matches only when something follows the year, which makes the count 4. Text
    // such as 1.2.2024x is therefore refused, since exactly 3 conversions are required.
    if (std::sscanf(text.c_str(), "%d.%d.%d%c", &day, &month, &year, &end) != 3) return {};
    // Yields nothing when the numbers do not form a date, and the key is then ignored.
    return dict::day_number(year, month, day);
}

DayNumber today() {
    const platform::LocalDateTime now = platform::local_now();
    // Gives 0 when the clock's date cannot be converted; ask then clamps it up to the first date
    // of the range.
    return dict::day_number(now.year, now.month, now.day).value_or(0);
}

// Control ids returned by Window::add, kept so that events can be matched to controls and show can
// update them.
struct Layout {
    int title = 0;
    std::array<int, 7> headers{};
    std::array<int, kCalendarRows * 7> days{};
    std::array<int, std::size(kMoves)> moves{};
    int close = 0;
};

void show(ui::Window& w, const Layout& ids, const Calendar& cal, std::string& title) {
    // title is the string bound to the title control, so assigning it here changes what display
    // shows.
    title = cal.month_title();
    const auto headers = cal.weekday_headers();
    for (std::size_t i = 0; i < headers.size(); ++i)
        w.set_text(ids.headers[i], headers[i]);
    const auto cells = cal.cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        ui::ControlView& c = w[ids.days[i]];
        // Cells outside the month are hidden and blank; the highlighted day is bold and also
        // selected.
        c.hidden = !cells[i].shown;
        c.text = cells[i].shown ? std::to_string(cells[i].day) : std::string();
        c.fg = rgb_of(cells[i].colour);
        c.font.bold = cells[i].highlighted;
        if (cells[i].highlighted) w.select(ids.days[i]);
    }
    // Draws once, after every control has been updated.
    w.display();
}

}  // namespace

void run_calendar(Calendar& cal, const std::string& caption, DayNumber date) {
    // today() is read once per use, so Today moves to the date at opening.
    cal.ask(caption, date, today());
    std::string title;
    ui::Window w(kCalendarProcedure, cal.caption());
    Layout ids;
    ids.title = w.add(ui::ControlKind::Display, "?TITLE");
    // Binding to the local title lets show update the heading by assignment. The title is declared
    // before the window, so it outlives it.
    w.bind(ids.title, ui::bind(title), "s20");
    for (std::size_t i = 0; i < ids.headers.size(); ++i)
        ids.headers[i] = w.add(ui::ControlKind::Prompt, "?HEAD" + std::to_string(i + 1));
    for (std::size_t i = 0; i < ids.days.size(); ++i)
        ids.days[i] = w.add(ui::ControlKind::Button, "?DAY" + std::to_string(i + 1));
    for (std::size_t i = 0; i < std::size(kMoves); ++i) {
        ids.moves[i] = w.add(ui::ControlKind::Button, kMoves[i].use, kMoves[i].caption);
        w.set_tooltip(ids.moves[i], {platform::utf8_to_ansi(kMoves[i].tip)});
    }
    ids.close = w.add(ui::ControlKind::Button, "?CLOSE", platform::utf8_to_ansi("&Закрыть"));
    // Seven columns 32 wide: the title, the move buttons, the headers, six
    // rows of days, the close button.
    w[ids.title].at = {8, 6, 222, 20};
    // Columns are 32 units apart with buttons 30 wide. Day rows start at y 80 and step 26, so the
    // sixth row ends at 80 + 5*26 + 24 = 234, just above the close button at 240.
    for (std::size_t i = 0; i < ids.moves.size(); ++i)
        w[ids.moves[i]].at = {8 + static_cast<int>(i) * 32, 30, 30, 24};
    for (std::size_t i = 0; i < ids.headers.size(); ++i)
        w[ids.headers[i]].at = {8 + static_cast<int>(i) * 32, 60, 30, 18};
    for (std::size_t i = 0; i < ids.days.size(); ++i)
        w[ids.days[i]].at = {8 + static_cast<int>(i % 7) * 32, 80 + static_cast<int>(i / 7) * 26,
                             30, 24};
    w[ids.close].at = {136, 240, 94, 26};
    w.set_size(238, 274);
    show(w, ids, cal, title);

    while (auto e = w.accept()) {
        switch (e->kind) {
            case ui::EventKind::Accepted: {
                // The close button acts like Enter: it picks only when select on close is set.
                if (e->control == ids.close) {
                    cal.close_button();
                    break;
                }
                for (std::size_t i = 0; i < ids.moves.size(); ++i)
                    if (e->control == ids.moves[i]) cal.move(kMoves[i].move);
                // Cells are computed after any move, so a day button maps to the date it showed;
                // hidden cells are ignored.
                const auto cells = cal.cells();
                for (std::size_t i = 0; i < ids.days.size(); ++i)
                    if (e->control == ids.days[i] && cells[i].shown) cal.click(cells[i].date);
                break;
            }
            case ui::EventKind::Key:
                // A key text that starts with the pick-date key carries a date after the prefix.
                // That date is chosen as if moved to and clicked, while an unparsable date does
                // nothing.
                if (e->text.starts_with(ui::kPickDateKey)) {
                    if (auto d = parse_date(e->text.substr(std::string(ui::kPickDateKey).size())))
                        cal.choose(*d);
                    break;
                }
                // Enter stands for the close button, not for a day click.
                if (e->text == "Enter") cal.close_button();
                for (const Key& k : kKeys)
                    if (e->text == k.name) cal.move(k.move);
                break;
            case ui::EventKind::CloseRequest:
                cal.cancel();
                break;
            default:
                break;
        }
        // Once the calendar has closed, the window is closed instead of redrawn.
        if (!cal.is_open()) {
            w.close();
            continue;
        }
        show(w, ids, cal, title);
    }
    // If accept stops returning events while the calendar is still open, the use ends cancelled,
    // so the field keeps its value.
    if (cal.is_open()) cal.cancel();  // the window ended without an answer
}

DayNumber pick_date(Calendar& cal, const std::string& caption, DayNumber field_value) {
    // Set before every use, so Enter or the close button picks the highlighted date.
    cal.settings().select_on_close = true;
    run_calendar(cal, caption, field_value);
    return date_field_after_calendar(cal, field_value);
}

}  // namespace fb::tools
