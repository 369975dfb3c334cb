/*
 * Defines the main menu's eleven buttons as a table of caption, icon and procedure name, lays them
 * out, and runs the menu's event loop. run_main_menu sets the signed-in user, takes the database
 * path from FNM and applies the locale. It then adds one button per table row and maps each
 * event's control id back to a 1-based button number. Presses set a list mode and call the
 * button's procedure; focus events check again which procedures exist. The table's index order is
 * shared by place, refresh, set_list_mode and the loop, so reordering the table changes layout,
 * list modes and enabled state together.
 */
#include "app/main_menu.h"

#include "app/fnm_access.h"
#include "app/locale_apply.h"
#include "app/signed_in_user.h"
#include "dictionary/error_reporter.h"
#include "dictionary/globals.h"
#include "ui/procedure.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::app {

using ui::ansi;
using ui::ControlKind;

const std::array<MainMenuButton, 11>& main_menu_buttons() {
    // Built once on first use; the captions are UTF-8 and are converted with ansi() when the
    // buttons are added.
    static const std::array<MainMenuButton, 11> buttons = {{
        {"Журнал операций ", "MONEY.ICO", "jop_tab1"},
        {"Поставщики (контрагенты)", "DANGER.ICO", "prd_tab"},
        {"Сотрудники (участники)", "koshka.ico", "str_tab"},
        {"Управление доступом", "kluch2.ico", "sec_tab"},
        {"Ведение деловой переписки", "pisma.ICO", "tdk_tab"},
        {"Статьи учета(план счетов)", "karti.ico", "sby_tab"},
        {"Группы товаров и услуг", "parovoz2.ico", "gtv_tab"},
        {"Товары и услуги", "pivo.ico", "tvr_tab"},
        {"Отчеты (Выписки)", "DESKTOP2.ICO", "wip_form"},
        {"Баланс доходов расходов", "BOOKS3.ICO", "bal_men"},
        {"Закрыть", "Strelrka_r.ICO", nullptr},
    }};
    return buttons;
}

namespace {

constexpr int kButtonWidth = 280, kButtonHeight = 52;

ui::Rect place(std::size_t index) {
    // Index 10 (the close button) sits alone below the grid.
    if (index == 10) return ui::Rect{180, 372, 280, 44};
    // Five rows per column. For example, index 7 gives column 1, row 2: x = 24 + 312 = 336 and y =
    // 24 + 2 × 66 = 156.
    const int column = static_cast<int>(index) / 5, row = static_cast<int>(index) % 5;
    return ui::Rect{24 + column * (kButtonWidth + 32), 24 + row * (kButtonHeight + 14),
                    kButtonWidth, kButtonHeight};
}

// Enables the buttons whose windows are part of the program.
void refresh(ui::Window& w, const std::array<int, 11>& ids) {
    const auto& buttons = main_menu_buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].procedure) w.disable(ids[i], !ui::has_procedure(buttons[i].procedure));
}

// List modes set before a button is handled (by pressing it or moving onto it).
void set_list_mode(int button) {
    dict::Globals& g = dict::globals();
    // Button numbers are 1-based: 2 is the suppliers button and 8 the goods button.
    switch (button) {
        case 2:
            g.LIST_MODE_PRD = 1;
            break;
        case 3:
            g.LIST_MODE_STR = 1;
            break;
        case 6:
            g.LIST_MODE_SBY = 1;
            break;
        case 7:
            g.LIST_MODE_GTV = 1;
            break;
        case 8:
            g.LIST_MODE_TVR = 1;
            break;
        default:
            break;
    }
}

}  // namespace

void run_main_menu(std::uint8_t signed_in) {
    SignedInUser user(signed_in);
    dict::ProcedureName name(kMainMenuProcedure);
    FnmAccess fnm;
    // When FNM cannot be opened, the menu returns without building a window.
    if (!fnm.open()) return;
    take_database_path(fnm);
    apply_locale({.collation = true, .aliases = true});

    ui::Window w(kMainMenuProcedure, ansi("Ведение семейной(да и другой) бухгалтерии"));
    w.set_icon("FAMILY.ICO");
    w.set_font(ui::Font{"Arial", 10, false});
    w.set_background("menu_back.jpg");
    w.set_size(640, 432);
    const auto& buttons = main_menu_buttons();
    std::array<int, 11> ids{};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The control names run ?Button1 to ?Button11, matching the 1-based numbers used below.
        ids[i] = w.add(ControlKind::Button, "?Button" + std::to_string(i + 1),
                       ansi(buttons[i].caption), place(i));
        w[ids[i]].icon = buttons[i].icon;
    }
    w.set_tooltip(ids[3], {ansi("Внимание!!! завести пароли"), ansi("может только юзер с кодом 1."),
                           ansi("Только он видит все пароли."), ansi("Остальные могут только "),
                           ansi("изменить или удалить "), ansi("свой пароль")});
    refresh(w, ids);

    // Returns 0 for a control that is not one of the buttons.
    auto number_of = [&](int control) {
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == control) return static_cast<int>(i) + 1;
        return 0;
    };
    while (auto e = w.accept()) {
        const int button = number_of(e->control);
        switch (e->kind) {
            case ui::EventKind::Selected:
                // Moving onto a button sets a mode only for buttons 2 and 3.
                if (button == 2 || button == 3) set_list_mode(button);
                break;
            case ui::EventKind::Accepted: {
                if (button == 0) break;
                // A press moves the focus onto the button first.
                set_list_mode(button);
                // The button number is 1-based, hence the minus one.
                const MainMenuButton& b = buttons[button - 1];
                if (!b.procedure) {
                    w.close();
                    break;
                }
                // ui::call returns only when the called window ends; the refresh then picks up any
                // change in the registered procedures.
                ui::call(b.procedure);
                refresh(w, ids);
                break;
            }
            case ui::EventKind::Focus:
                refresh(w, ids);
                break;
            default:
                break;
        }
    }
}

}  // namespace fb::app
