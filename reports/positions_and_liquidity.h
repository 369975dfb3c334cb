// The open currency positions "poz_tab" and the family liquidity indicators
// "Lik_form" by name. The statement request window starts poz_tab on a
// thread of its own and calls Lik_form on its own thread.
#pragma once

namespace fb::reports {

inline constexpr const char* kPozTabProcedure = "poz_tab";
inline constexpr const char* kLikFormProcedure = "Lik_form";

void register_positions_and_liquidity();

}  // namespace fb::reports
