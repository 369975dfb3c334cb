// The sign-in check, without a window: a typed user code and password against
// the users of SEC.
//
//   - Only the low 8 bits of the typed code take part (SEC:KOD is a byte), so
//     257 is user 1 and 256 is code 0; code 0 is never a user (SEC:KEY_1
//     leaves out records whose code is 0).
//   - No user with that code: "Ошибка в коде???", the code entry is emptied
//     and gets the focus, the password stays as typed.
//   - A user whose password, trailing spaces removed, differs from the typed
//     one, trailing spaces removed (letter case counts): "Ошибка в пароле???",
//     the password entry is emptied and gets the focus, the code stays.
//   - Otherwise the user is accepted: the message line shows the first 30
//     characters of SEC:NAME, and the accepted user's stored code is what the
//     main menu is started with.
//
// A wrong code never reports a wrong password as well. Texts are
// Windows-1251, as the window shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/records.h"

namespace fb::app {

// What the check needs from SEC.
class UserLookup {
  public:
    virtual ~UserLookup() = default;
    // The user with this code by SEC:KEY_1, into `user`; false when there is none.
    virtual bool find_user(std::uint8_t code, dict::SecRecord& user) = 0;
};

struct SignInVerdict {
    enum class Focus { None, Code, Password };

    bool accepted = false;
    std::string message;         // the message line (at most 30 characters)
    Focus focus = Focus::None;   // the entry that gets the focus after a refusal
    std::uint8_t user_code = 0;  // accepted: the signed-in user's code
};

inline constexpr std::size_t kSignInMessageWidth = 30;

// The texts of the refusals (Windows-1251).
std::string wrong_code_text();
std::string wrong_password_text();

SignInVerdict check_sign_in(UserLookup& users, int typed_code, std::string_view typed_password);

// The first user of an empty SEC: the password typed twice must be the same
// and not empty. The refusal's text (Windows-1251), or "" when accepted.
std::string first_user_refusal(std::string_view password, std::string_view repeated);

}  // namespace fb::app
