/*
 * Drives the calculator window headlessly through ui::HeadlessDriver. A registered procedure plays
 * the calling field and opens the calculator, and the tests then press buttons, send keys, timer
 * ticks and dialog answers, and read back the controls. The Caller runs inside that procedure and
 * records the value and the alias set that calculator() gives back. Each test can therefore check
 * both the display while the window is open and what the field receives once the window closes.
 */
#include "tools/calculator_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "tools/calculator.h"
#include "tools/colour.h"
#include "ui/headless_driver.h"
#include "ui/procedure.h"

namespace fb::tools {
namespace {

// A caller with an amount field: opens the calculator on its value and keeps
// what comes back.
struct Caller {
    double start = 0;
    std::vector<dict::KeyAlias> aliases;
    std::mutex mu;
    // Stays -1 until calculator() returns; the tests read it only after done() reports true.
    double result = -1;
    bool returned = false;

    // Works on a copy of the aliases, so the set calculator() gives back replaces the caller's
    // only once it has returned. The result is published under the mutex because open() returns
    // while the calculator is still showing, and the write happens later, when a press closes the
    // window.
    void run() {
        std::vector<dict::KeyAlias> in_force = aliases;
        const double r = calculator(start, &in_force);
        std::lock_guard lk(mu);
        result = r;
        returned = true;
        aliases = in_force;
    }
    bool done() {
        std::lock_guard lk(mu);
        return returned;
    }
};

class CalculatorWindow : public ::testing::Test {
  protected:
    void open(double start, std::vector<dict::KeyAlias> aliases = {}) {
        caller_.start = start;
        caller_.aliases = std::move(aliases);
        // The procedure is registered on each open; TearDown removes it so it does not outlive the
        // fixture.
        ui::register_procedure("calc_caller", [this](const std::string&) { caller_.run(); });
        // An empty string from the driver means success. A current view right after the call shows
        // that the window stays open while the call has already returned.
        ASSERT_EQ(driver_.call("calc_caller"), "");
        ASSERT_NE(driver_.current(), nullptr);
    }
    void TearDown() override { ui::unregister_procedure("calc_caller"); }

    void press_all(std::initializer_list<const char*> uses) {
        // Stops at the first press the driver reports as failing and names that control in the
        // message.
        for (const char* use : uses)
            ASSERT_EQ(driver_.press(use), "") << use;
    }

    ui::HeadlessDriver driver_;
    Caller caller_;
};

TEST_F(CalculatorWindow, ShowsItsControlsInTheirNumberedOrder) {
    open(12.5);
    const ui::ViewPtr view = driver_.current();
    EXPECT_EQ(view->procedure, kCalculatorProcedure);
    ASSERT_EQ(view->controls.size(), 38u);
    EXPECT_EQ(view->controls[0].use, "?B:KEYPAD1");
    EXPECT_EQ(view->controls[12].use, "?B:OK");
    EXPECT_EQ(view->controls[32].use, "?B:KEYPADEQUAL");
    EXPECT_EQ(view->controls[37].use, "?LOCALREGISTER");
    EXPECT_EQ(view->focus, 13);
    EXPECT_EQ(view->font.face, "Arial");
    EXPECT_TRUE(view->font.bold);
    EXPECT_EQ(driver_.text("?LOCALREGISTER"), "12.5");
    EXPECT_EQ(view->controls[11].fg, 0x800000);  // cancel: dark red
    EXPECT_EQ(view->controls[20].bg, rgb_of(15718853));
    EXPECT_EQ(view->controls[13].tooltip.size(), 2u);  // round: a two-line tip
    EXPECT_EQ(view->controls[37].font.face, "Courier New");
    // Every button has a place of its own.
    for (int i = 0; i < kCalculatorButtonCount; ++i) {
        // Buttons are reported by their one-based number, hence i + 1 and j + 1 in the messages.
        const ui::Rect& a = view->controls[i].at;
        EXPECT_GT(a.w, 0) << i + 1;
        for (int j = 0; j < i; ++j) {
            const ui::Rect& b = view->controls[j].at;
            // Two rectangles are apart when one lies wholly left of, right of, above or below the
            // other. With <= a shared edge counts as apart: a at x 0 with width 10 and b at x 10
            // give 0 + 10 <= 10.
            const bool apart =
                a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << "buttons " << j + 1 << " and " << i + 1 << " overlap";
        }
    }
    // Closing the window lets the caller's procedure return before TearDown.
    ASSERT_EQ(driver_.press("?B:CANCEL"), "");
}

TEST_F(CalculatorWindow, ComputesAndHandsTheValueToTheField) {
    open(0);
    press_all({"?B:KEYPAD2", "?B:KEYPADPLUS", "?B:KEYPAD3", "?B:KEYPADTIMES", "?B:KEYPAD4"});
    // The display keeps the operators in entry order with the earlier part bracketed. The = below
    // gives 20, which is (2+3)*4, not 2+3*4 = 14.
    EXPECT_EQ(driver_.text("?LOCALREGISTER"), "(2+3)*4");
    EXPECT_EQ(driver_.current()->controls[37].fg, rgb_of(kGreen));
    press_all({"?B:KEYPADEQUAL"});
    EXPECT_EQ(driver_.text("?LOCALREGISTER"), "20");
    // The computed value reaches the caller only through OK; until then calculator() has not
    // returned.
    EXPECT_FALSE(caller_.done());
    press_all({"?B:OK"});
    ASSERT_TRUE(caller_.done());
    EXPECT_DOUBLE_EQ(caller_.result, 20);
}

TEST_F(CalculatorWindow, CancelEscAndTheCloseBoxGiveBackTheStartingValueAndAliases) {
    const std::vector<dict::KeyAlias> in_force = dict::locale_settings().key_aliases;
    for (const char* how : {"cancel button", "Esc", "close box"}) {
        open(7.25, in_force);
        // Pressing 9 then = changes the display, so the later result shows that the starting
        // value, not the register, is what is returned.
        press_all({"?B:KEYPAD9", "?B:KEYPADEQUAL"});
        const std::string way = how;
        const std::string done = way == "cancel button" ? driver_.press("?B:CANCEL")
                                 : way == "Esc"         ? driver_.key("Esc")
                                                        : driver_.cancel();
        EXPECT_EQ(done, "") << how;
        ASSERT_TRUE(caller_.done()) << how;
        EXPECT_DOUBLE_EQ(caller_.result, 7.25) << how;
        ASSERT_EQ(caller_.aliases.size(), in_force.size()) << how;
        for (std::size_t i = 0; i < in_force.size(); ++i)
            EXPECT_EQ(caller_.aliases[i].pressed, in_force[i].pressed) << how;
        // Resets the flag so the next round's done() reflects only that round's return.
        caller_.returned = false;
    }
}

TEST_F(CalculatorWindow, KeyboardKeysPressTheButtons) {
    open(0);
    // The sequence 1, Shift+8, Num6, Enter yields 6 only if Shift+8 acts as times (1 times 6) and
    // Enter as =.
    for (const char* key : {"1", "Shift+8", "Num6", "Enter"})
        ASSERT_EQ(driver_.key(key), "");
    EXPECT_EQ(driver_.text("?LOCALREGISTER"), "6");
    ASSERT_EQ(driver_.key("Enter"), "");
    EXPECT_FALSE(caller_.done());  // Enter stands for "=", not for "&OK"
    press_all({"?B:OK"});
    EXPECT_DOUBLE_EQ(caller_.result, 6);
}

TEST_F(CalculatorWindow, OverflowAsksTheMessageBoxAndKeepsTheDisplay) {
    open(0);
    // 255 digits fit without a dialog; the 256th raises the overflow box.
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(driver_.press("?B:KEYPAD7"), "");
    ASSERT_FALSE(driver_.dialog());
    ASSERT_EQ(driver_.press("?B:KEYPAD7"), "");
    const auto box = driver_.dialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->box.text, Calculator::overflow_message().text);
    EXPECT_EQ(box->box.title, Calculator::overflow_message().title);
    ASSERT_EQ(driver_.answer("ok"), "");
    // After the box is answered the display still holds the 255 sevens, so the digit that
    // overflowed is dropped.
    EXPECT_EQ(driver_.text("?LOCALREGISTER"), std::string(255, '7'));
    press_all({"?B:CANCEL"});
}

TEST_F(CalculatorWindow, MemoryIndicatorBlinksOnTheTimerWhileMemoryIsKept) {
    open(5);
    // The indicator is numbered from one, hence indicator - 1 as the index.
    const int indicator = 34;
    press_all({"?B:MEMORYSTORE"});
    EXPECT_EQ(driver_.text("?MEMORYREGISTER"), "5");
    EXPECT_EQ(driver_.current()->controls[indicator - 1].fg, rgb_of(kRed));
    // While memory holds a value each tick flips the indicator between red and green. After a
    // memory clear, the next tick leaves it black.
    ASSERT_EQ(driver_.tick(), "");
    EXPECT_EQ(driver_.current()->controls[indicator - 1].fg, rgb_of(kGreen));
    ASSERT_EQ(driver_.tick(), "");
    EXPECT_EQ(driver_.current()->controls[indicator - 1].fg, rgb_of(kRed));
    press_all({"?B:MEMORYCLEAR"});
    ASSERT_EQ(driver_.tick(), "");
    EXPECT_EQ(driver_.current()->controls[indicator - 1].fg, rgb_of(kBlack));
    press_all({"?B:CANCEL"});
}

}  // namespace
}  // namespace fb::tools
