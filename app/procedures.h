// Registers the application shell's window procedures by name: "Main",
// "start", "sis", "Fnm_form", "sec_tab" and "Updatesec".
#pragma once

namespace fb::app {

void register_procedures();

}  // namespace fb::app
