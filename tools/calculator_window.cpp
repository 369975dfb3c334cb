#include "tools/calculator_window.h"

#include "tools/calculator.h"
#include "ui/ask.h"
#include "ui/window.h"

namespace fb::tools {
namespace {

constexpr int kIndicator = 34;
constexpr int kMemoryDisplay = 35;
constexpr int kDisplay = 38;
constexpr int kBlinkHundredths = 50;

// Wingdings "l", a filled circle.
constexpr const char* kIndicatorSymbol = "l";

void show(ui::Window& w, const Calculator& calc) {
    w[kDisplay].fg = rgb_of(calc.display_colour());
    w[kIndicator].fg = rgb_of(calc.memory_indicator_colour());
    w.display();
}

}  // namespace

double calculator(double starting_value, std::vector<dict::KeyAlias>* key_aliases) {
    Calculator calc(starting_value, key_aliases ? *key_aliases : std::vector<dict::KeyAlias>{});
    std::string display = calc.display();
    std::string memory = calc.memory();
    {
        const CalculatorWindowTexts& texts = calculator_window_texts();
        ui::Window w(kCalculatorProcedure, texts.caption);
        w.set_font({std::string(texts.font), texts.font_size, true});

        // Controls in the order of their numbers: ids 1..38.
        for (const CalculatorButtonInfo& b : calculator_buttons()) {
            const int id = w.add(ui::ControlKind::Button, std::string(b.label), b.caption);
            std::vector<std::string> tip;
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
        w.add(ui::ControlKind::Prompt, std::string(texts.indicator_label), kIndicatorSymbol);
        w[kIndicator].font = {"Wingdings", 0, false};
        w.add(ui::ControlKind::Display, std::string(texts.memory_label));
        w.bind(kMemoryDisplay, ui::bind(memory), "s50");
        w[kMemoryDisplay].font = display_font;
        w.add(ui::ControlKind::Group, "?PANEL2");
        w.add(ui::ControlKind::Group, "?PANEL1");
        w.add(ui::ControlKind::Display, std::string(texts.display_label));
        w.bind(kDisplay, ui::bind(display), std::string(texts.display_picture));
        w[kDisplay].font = display_font;
        w.set_timer(kBlinkHundredths);
        w.select(static_cast<int>(CalculatorButton::Ok));
        show(w, calc);

        while (auto e = w.accept()) {
            PressOutcome outcome = PressOutcome::Ignored;
            switch (e->kind) {
                case ui::EventKind::Accepted:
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
            if (outcome == PressOutcome::Overflow) ui::ask_message(Calculator::overflow_message());
            display = calc.display();
            memory = calc.memory();
            show(w, calc);
            if (calc.closed()) w.close();
        }
    }
    if (key_aliases) *key_aliases = calc.aliases_after_close();
    return calc.result();
}

}  // namespace fb::tools
