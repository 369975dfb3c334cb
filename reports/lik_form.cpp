/*
 * Builds and runs the family liquidity window. run_lik_form declares three display fields, each
 * bound to a member of a local LiquidityRatios and followed by a caption with its formula. It
 * hides OK, re-lays the buttons and installs a refresh handler that recomputes the ratios from the
 * accounts plan before handing control to f.run(). Because the fields are bound to r, r must
 * outlive the window, which it does as a local of the same function.
 */
#include "reports/lik_form.h"

#include "reports/liquidity.h"
#include "reports/positions_and_liquidity.h"
#include "ui/form_window.h"

namespace fb::reports {

using ui::FieldKind;
using ui::FormField;

namespace {

// Makes a read-only field bound to value through ui::bind, so the window shows whatever value
// holds when it draws. label becomes the prompt, name the use name and picture the number format.
FormField result(const char* label, const char* name, double& value, const char* picture) {
    return FormField{.prompt = {label},
                     .variable = name,
                     .value = ui::bind(value),
                     .kind = FieldKind::Display,
                     .picture = picture};
}

// A caption-only field that carries the formula text and has no variable or value.
FormField formula(const char* text) {
    return FormField{.prompt = {text}, .kind = FieldKind::Caption};
}

}  // namespace

void run_lik_form() {
    // Starts at all zeros; the refresh handler fills it in.
    LiquidityRatios r;
    ui::FormWindow f(ui::FormSpec{
        .procedure = kLikFormProcedure,
        .caption = "Показатели ликвидности семьи",
        .file = dict::FileId::SBY,
        .tab = "Ликвидность",
        .fields = {result("Показатель мгновенной ликвидности:", "N_LAM1", r.N_LAM1, "n-_19.4b"),
                   formula("(Сумма активов с мгновенной ликвидностью/обязательства до "
                           "востребования)"),
                   result("Показатель текущей ликвидности:", "N_LAT", r.N_LAT, "n-19.4b"),
                   formula("(Сумма  активов с мгновенной ликвидностью/сумма всех активов)"),
                   result("Показатель реальной ликвидности:", "N_LOT", r.N_LOT, "n-_19.4b"),
                   formula("(Капитал семьи/сумма всех пассивов-валюта баланса)")},
        .help_title = "Показатели ликвидности семьи",
        .help_text = "Показатели считаются по текущим рублевым остаткам плана счетов.\n"
                     "\n"
                     "Мгновенная ликвидность: активы с признаком 1 (мгновенная ликвидность), "
                     "деленные на пассивы с признаком 1 (обязательства до востребования).\n"
                     "Текущая ликвидность: активы с признаком 1, деленные на все активы.\n"
                     "Реальная ликвидность: капитал семьи (остаток счета с номером 1, кредит минус "
                     "дебет), деленный на все пассивы.\n"
                     "\n"
                     "Показатель, делитель которого не больше нуля, не показывается.",
        .prompt_width = 260,
    });
    // "&OK" never shows: the buttons after it close up.
    ui::Window& w = f.window();
    w.hide(f.ok());
    f.lay_buttons();
    // Captures r by reference, the same object the fields are bound to, so assigning fresh ratios
    // changes what they show. The sums are re-read from SBY on each refresh, so changes made
    // elsewhere appear at the next one.
    f.on_refresh([&] { r = liquidity_ratios(plan_liquidity_sums()); });
    f.run();
}

}  // namespace fb::reports
