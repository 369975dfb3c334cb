/*
 * Runs the calculator as a modal window. It builds controls 1 to 38 from the button table and the
 * window texts, then loops on window events, forwarding each press, key and timer tick to a
 * Calculator and redrawing its state. The display and memory registers are bound to local strings
 * that are refreshed from the Calculator after every event, before show() applies the colours.
 * When the Calculator reports closed, the window closes and the alias set is written back through
 * key_aliases if one was given. result() is then returned.
 */
#include "tools/calculator_window.h"

#include "tools/calculator.h"
#include "ui/ask.h"
#include "ui/window.h"

namespace fb::tools {
namespace {

// Control ids of the indicator and the two registers. They are correct only because the controls
// are added in id order after the 33 buttons.
constexpr int kIndicator = 34;
constexpr int kMemoryDisplay = 35;
constexpr int kDisplay = 38;
// The timer interval passed to set_timer(); each expiry arrives as a Timer event and calls tick().
constexpr int kBlinkHundredths = 50;

// Wingdings "l", a filled circle.
constexpr const char* kIndicatorSymbol = "l";

// Where each control sits, by number: a grid of 44 x 28 buttons, 48 apart
// across and 34 down, under the expression and the memory register.
ui::Rect place(int number) {
    struct Cell {
        int number, column, row, columns;
    };
    // Each grid row is one row of keys, and columns is the number of cells a key spans, so Round2
    // and Cancel take two. Example: Round2 (14) at column 0, row 6, two cells wide, gets x 8, y 72
    // + 204 = 276, width 92, height 28.
    static constexpr Cell kGrid[] = {
        {19, 0, 0, 1}, {20, 1, 0, 1}, {21, 2, 0, 1}, {22, 3, 0, 1}, {23, 4, 0, 1}, {25, 0, 1, 1},
        {18, 1, 1, 1}, {24, 2, 1, 1}, {16, 3, 1, 1}, {15, 4, 1, 1}, {7, 0, 2, 1},  {8, 1, 2, 1},
        {9, 2, 2, 1},  {32, 3, 2, 1}, {27, 4, 2, 1}, {4, 0, 3, 1},  {5, 1, 3, 1},  {6, 2, 3, 1},
        {31, 3, 3, 1}, {28, 4, 3, 1}, {1, 0, 4, 1},  {2, 1, 4, 1},  {3, 2, 4, 1},  {30, 3, 4, 1},
        {26, 4, 4, 1}, {10, 0, 5, 1}, {11, 1, 5, 1}, {17, 2, 5, 1}, {29, 3, 5, 1}, {33, 4, 5, 1},
        {14, 0, 6, 2}, {12, 2, 6, 2}, {13, 4, 6, 1},
    };
    for (const Cell& c : kGrid)
        if (c.number == number) return {8 + c.column * 48, 72 + c.row * 34, c.columns * 48 - 4, 28};
    switch (number) {
        case kIndicator:
            return {8, 42, 16, 20};
        case kMemoryDisplay:
            return {28, 42, 224, 20};
        case 36:  // frame of the memory register
            return {4, 38, 252, 28};
        case 37:  // frame of the expression
            return {4, 4, 252, 32};
        case kDisplay:
            return {8, 8, 244, 24};
        // Any number not listed gets an empty rectangle.
        default:
            return {};
    }
}

// The colours are set before display() so that the redraw shows the current state.
void show(ui::Window& w, const Calculator& calc) {
    w[kDisplay].fg = rgb_of(calc.display_colour());
    w[kIndicator].fg = rgb_of(calc.memory_indicator_colour());
    w.display();
}

}  // namespace

double calculator(double starting_value, std::vector<dict::KeyAlias>* key_aliases) {
    // With no alias list given, the Calculator starts from an empty one and nothing is written
    // back.
    Calculator calc(starting_value, key_aliases ? *key_aliases : std::vector<dict::KeyAlias>{});
    // Local copies bound to the register controls below. The Calculator's own strings are not
    // bound, so these copies must be refreshed after each event.
    std::string display = calc.display();
    std::string memory = calc.memory();
    {
        const CalculatorWindowTexts& texts = calculator_window_texts();
        ui::Window w(kCalculatorProcedure, texts.caption);
        w.set_font({std::string(texts.font), texts.font_size, true});

        // Controls in the order of their numbers: ids 1..38.
        for (const CalculatorButtonInfo& b : calculator_buttons()) {
            // Buttons are added first so their ids equal their enum numbers, 1 to 33. The event
            // loop relies on this when it casts e->control back to a button.
            const int id = w.add(ui::ControlKind::Button, std::string(b.label), b.caption);
            std::vector<std::string> tip;
            // Splits the tip at each '\n': "a\nb" gives two lines, a tip with no '\n' gives one
            // line, and an empty tip gives one empty line.
            for (std::size_t start = 0;;) {
                const auto nl = b.tip.find('\n', start);
                tip.push_back(b.tip.substr(start, nl - start));
                if (nl == std::string::npos) break;
                start = nl + 1;
            }
            w.set_tooltip(id, std::move(tip));
            w[id].icon = std::string(b.icon);
            w[id].fg = rgb_of(b.text_colour);
            w[id].bg = rgb_of(b.fill_colour);
        }
        const ui::Font display_font{std::string(texts.display_font), 0, false};
        // Ids 34 to 38 follow in this order: indicator, memory register, two frames, expression
        // display.
        w.add(ui::ControlKind::Prompt, std::string(texts.indicator_label), kIndicatorSymbol);
        w[kIndicator].font = {"Wingdings", 0, false};
        w.add(ui::ControlKind::Display, std::string(texts.memory_label));
        w.bind(kMemoryDisplay, ui::bind(memory), std::string(texts.memory_picture));
        w[kMemoryDisplay].font = display_font;
        w.add(ui::ControlKind::Group, "?PANEL2");
        w.add(ui::ControlKind::Group, "?PANEL1");
        w.add(ui::ControlKind::Display, std::string(texts.display_label));
        w.bind(kDisplay, ui::bind(display), std::string(texts.display_picture));
        w[kDisplay].font = display_font;
        // place() is keyed by id, so the positions line up only with the add order above.
        for (int id = 1; id <= kDisplay; ++id)
            w[id].at = place(id);
        w.set_size(260, 308);
        w.set_timer(kBlinkHundredths);
        // Focus starts on the OK button.
        w.select(static_cast<int>(CalculatorButton::Ok));
        show(w, calc);

        while (auto e = w.accept()) {
            PressOutcome outcome = PressOutcome::Ignored;
            switch (e->kind) {
                case ui::EventKind::Accepted:
                    // Only ids 1 to 33 are buttons, so accepting a register or a frame presses
                    // nothing.
                    if (e->control >= 1 && e->control <= kCalculatorButtonCount)
                        outcome = calc.press(static_cast<CalculatorButton>(e->control));
                    break;
                case ui::EventKind::Key:
                    outcome = calc.press_key(e->text);
                    break;
                case ui::EventKind::Timer:
                    calc.tick();
                    outcome = PressOutcome::Done;
                    break;
                case ui::EventKind::CloseRequest:
                    // Esc or the close box: as cancel, the starting value goes back.
                    calc.press(CalculatorButton::Cancel);
                    break;
                default:
                    break;
            }
            // Only a refused press raises the box. The state is still copied and redrawn after
            // every event.
            if (outcome == PressOutcome::Overflow) ui::ask_message(Calculator::overflow_message());
            display = calc.display();
            memory = calc.memory();
            show(w, calc);
            // Closing ends the accept() loop, and the Window is destroyed at the end of the block
            // before the aliases are handed back.
            if (calc.closed()) w.close();
        }
    }
    // Written back however the window closed, whether by OK, Cancel or a close request.
    if (key_aliases) *key_aliases = calc.aliases_after_close();
    return calc.result();
}

}  // namespace fb::tools
