// Who may see and change which records of SEC, by the signed-in user's code
// (app/signed_in_user.h): user 1 administers every user; any other user sees
// and changes only their own record (for instance their password) and adds
// none; with no signed-in user nothing is seen.
#pragma once

#include <cstdint>

namespace fb::app {

inline constexpr std::uint8_t kAdministrator = 1;

// Whether a signed-in user sees (and may change or delete) the user record `code`.
bool sees_user(std::uint8_t signed_in, std::uint8_t code);
// Whether a signed-in user may add users.
bool adds_users(std::uint8_t signed_in);
// Whether a signed-in user may change the code of a user record.
bool changes_codes(std::uint8_t signed_in);

}  // namespace fb::app
