// Applying the program's locale settings to the running program: the case
// table (and, when asked, the collation sequence) become the storage engine's
// current settings, which new tables copy; the keyboard aliases and the
// Cyrillic window character set are put in force with them.
//
// The frame applies them several times while it opens, once with the
// collation sequence; an application without the sequence leaves the one in
// force unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "dictionary/locale_settings.h"

namespace fb::app {

struct LocaleApplication {
    bool collation = false;  // the collation sequence too
    bool aliases = false;    // keyboard aliases and the window character set too
};

void apply_locale(LocaleApplication what);

// The keyboard aliases in force (the calculator takes them over and gives them
// back) and the window character set; empty and 0 until the first application
// with aliases.
std::vector<dict::KeyAlias> key_aliases_in_force();
void set_key_aliases_in_force(std::vector<dict::KeyAlias> aliases);
std::uint8_t window_charset();

}  // namespace fb::app
