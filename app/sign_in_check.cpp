/*
 * Decides a sign-in from a typed code and password without any window, and checks the two
 * passwords typed for the first user. Only the low byte of the code is used. A code that finds no
 * user returns before any password is compared. Each refusal carries its message and the entry
 * that should get the focus.
 */
#include "app/sign_in_check.h"

#include "dictionary/fixed_text.h"
#include "ui/text.h"

namespace fb::app {

std::string wrong_code_text() {
    return ui::ansi("Ошибка в коде???");
}

std::string wrong_password_text() {
    return ui::ansi("Ошибка в пароле???");
}

SignInVerdict check_sign_in(UserLookup& users, int typed_code, std::string_view typed_password) {
    SignInVerdict v;
    // For example, 257 & 0xFF = 1, so it looks up user 1, while 256 gives 0 and is refused without
    // a lookup.
    const auto code = static_cast<std::uint8_t>(typed_code & 0xFF);
    dict::SecRecord user;
    if (code == 0 || !users.find_user(code, user)) {
        v.message = wrong_code_text();
        v.focus = SignInVerdict::Focus::Code;
        return v;
    }
    // Trailing spaces are dropped on both sides, so "abc" matches a stored "abc" padded with
    // spaces to its width.
    if (dict::trim_right(typed_password) != dict::trim_right(user.PAROL())) {
        v.message = wrong_password_text();
        v.focus = SignInVerdict::Focus::Password;
        return v;
    }
    v.accepted = true;
    // The name is cut to 30 characters first, and then its trailing spaces are dropped.
    v.message = std::string(dict::trim_right(user.NAME().substr(0, kSignInMessageWidth)));
    v.user_code = user.KOD();
    return v;
}

std::string first_user_refusal(std::string_view password, std::string_view repeated) {
    // A password made only of spaces counts as empty.
    if (dict::trim_right(password).empty()) return ui::ansi("Пароль не может быть пустым");
    if (dict::trim_right(password) != dict::trim_right(repeated))
        return ui::ansi("Пароли не совпадают");
    return {};
}

}  // namespace fb::app
