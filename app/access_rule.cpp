/*
 * Decides access from the signed-in code: 0 sees nothing, kAdministrator may do everything, and
 * any other code sees only its own record.
 */
#include "app/access_rule.h"

namespace fb::app {

bool sees_user(std::uint8_t signed_in, std::uint8_t code) {
    if (signed_in == 0) return false;
    return signed_in == kAdministrator || code == signed_in;
}

bool adds_users(std::uint8_t signed_in) {
    return signed_in == kAdministrator;
}

bool changes_codes(std::uint8_t signed_in) {
    return signed_in == kAdministrator;
}

}  // namespace fb::app
