// Registers the application shell's window procedures by name: "Main",
// "sis" and "Fnm_form".
#pragma once

namespace fb::app {

void register_procedures();

}  // namespace fb::app
