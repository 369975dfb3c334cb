// The accounts plan's windows by name: the list "sby_tab", its twin
// "sby_tabk" that hands the picked number over in K_SBYK instead of K_SBYD,
// and the account form "Updatesby" that both lists call.
#pragma once

namespace fb::lists {

inline constexpr const char* kSbyTabProcedure = "sby_tab";
inline constexpr const char* kSbyTabkProcedure = "sby_tabk";
inline constexpr const char* kUpdateSbyProcedure = "Updatesby";

void register_accounts_plan_procedures();

}  // namespace fb::lists
