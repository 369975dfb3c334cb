// The family liquidity indicators window "Показатели ликвидности семьи"
// (Lik_form), called from the statement request window on its thread: the
// three ratios of reports/liquidity.h, each under its label and over the
// formula it spells, recomputed from the accounts plan whenever the window
// refreshes (it opens, it gets the focus back). A ratio whose divisor is not
// above 0.0000001 stays 0 and shows blank. "&OK" never shows; "&Закрыть"
// closes and "&Help" explains the ratios. It changes no file.
//
// Use names: "?N_LAM1", "?N_LAT", "?N_LOT" (their labels "?N_LAM1:Prompt", ...).
#pragma once

namespace fb::reports {

void run_lik_form();

}  // namespace fb::reports
