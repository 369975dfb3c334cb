/*
 * Applies the locale settings on each call: the case table always, and the collation sequence and
 * the alias set only when their flags ask for them. The aliases and the window character set live
 * in file-level state behind a single mutex, so any thread that reads or replaces them sees them
 * as a pair.
 */
#include "app/locale_apply.h"

#include <mutex>

#include "dictionary/apply_case_table.h"
#include "tps/collation.h"

namespace fb::app {
namespace {

std::mutex g_mu;
std::vector<dict::KeyAlias> g_aliases;
std::uint8_t g_charset = 0;

}  // namespace

void apply_locale(LocaleApplication what) {
    const dict::LocaleSettings& s = dict::locale_settings();
    dict::apply_case_table();
    if (what.collation) tps::apply_current_sequence(s.collation);
    if (what.aliases) {
        std::lock_guard lk(g_mu);
        g_aliases = s.key_aliases;
        g_charset = s.window_charset;
    }
}

std::vector<dict::KeyAlias> key_aliases_in_force() {
    std::lock_guard lk(g_mu);
    return g_aliases;
}

void set_key_aliases_in_force(std::vector<dict::KeyAlias> aliases) {
    std::lock_guard lk(g_mu);
    g_aliases = std::move(aliases);
}

std::uint8_t window_charset() {
    std::lock_guard lk(g_mu);
    return g_charset;
}

}  // namespace fb::app
