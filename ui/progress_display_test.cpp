/*
 * Checks ProgressDisplay's throttling against a fake clock. A headless window binds count to one
 * display control, and the clock lambda returns the test's now. Each step sets the time and the
 * count, calls moved, then reads the control's published screen text with outer blanks removed.
 * The interval starts at construction (time 0), so the moves at 0 and 249 ms show nothing and 250
 * ms shows 3000. The moves at 300 and 499 ms keep 3000, and 500 ms shows 6000. finish then shows
 * the final 0 at once, blank through picture "n_7b".
 */
#include "ui/progress_display.h"

#include <gtest/gtest.h>

#include "ui/desktop.h"
#include "ui/headless_driver.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::ui {
namespace {

using namespace std::chrono_literals;

TEST(ProgressDisplay, RedrawsAtMostOncePerIntervalAndAtOnceWhenTheWorkEnds) {
    HeadlessDriver driver;
    Window w("demo_progress", "Ход");
    int count = 0;
    const int id = w.add(ControlKind::Display, "?N", {}, Rect{});
    w.bind(id, bind(count), "n_7b");
    w.open();
    ProgressDisplay::Clock::time_point now{};
    ProgressDisplay progress(w, id, 250ms, [&] { return now; });
    const auto published = [&] {
        const ViewPtr v = desktop().view(w.id());
        if (!v) return std::string("?");
        const std::string& text = v->controls[id - 1].screen;
        const std::size_t start = text.find_first_not_of(' ');
        return start == std::string::npos ? std::string()
                                          : std::string(trim_right(text.substr(start)));
    };
    struct Step {
        std::chrono::milliseconds at;
        int count;
        const char* shown;  // on the published window afterwards
    } steps[] = {
        {0ms, 1000, ""},  // a whole interval from the start first
        {249ms, 2000, ""},     {250ms, 3000, "3000"}, {300ms, 4000, "3000"},
        {499ms, 5000, "3000"}, {500ms, 6000, "6000"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.count);
        now = ProgressDisplay::Clock::time_point(s.at);
        count = s.count;
        progress.moved();
        EXPECT_EQ(published(), s.shown);
    }
    // The end shows the final value at once, blank for 0 here.
    now += 10ms;
    count = 0;
    progress.finish();
    EXPECT_EQ(published(), "");
}

}  // namespace
}  // namespace fb::ui
