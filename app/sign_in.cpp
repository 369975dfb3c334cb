/*
 * Runs the sign-in window on the calling thread: it builds the controls once, then loops on events
 * until the window closes. The window has two states that share positions: the first-user offer
 * while the user file reports no users, and the code-and-password check. check() passes the typed
 * values to check_sign_in. An accepted verdict locks both entries and swaps the check button for
 * the start button, which starts the main menu on a new desktop thread with the checked code. FNM
 * access is opened first and closed when the event loop ends.
 */
#include "app/sign_in.h"

#include "app/fnm_access.h"
#include "app/main_menu.h"
#include "app/user_file.h"
#include "dictionary/error_reporter.h"
#include "dictionary/fixed_text.h"
#include "dictionary/thread_records.h"
#include "ui/desktop.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::app {

using ui::ansi;
using ui::ControlKind;
using ui::Rect;

namespace {

// The widths the first user's password and name are fitted to before they are stored, matching the
// s10 and s50 pictures of their entries.
constexpr std::size_t kPasswordWidth = 10;
constexpr std::size_t kNameWidth = 50;

class SignInWindow {
  public:
    SignInWindow() : w_(kSignInProcedure, ansi("Ввод кода пользователя и пароля ")) {
        w_.set_icon("LOCKEYS1.ICO");
        w_.set_size(380, 210);
        // Each control's id is kept as a field, because the later hide, select and read-only calls
        // need it.
        message_id_ = w_.add(ControlKind::Display, "?MESSAGE", {}, Rect{10, 10, 360, 22});
        w_.bind(message_id_, ui::bind(message_), "s30");
        code_prompt_ = w_.add(ControlKind::Prompt, "?STRING1", ansi("Введите: Код пользователя:"),
                              Rect{10, 44, 200, 22});
        code_id_ = w_.add(ControlKind::Entry, "?KOD", {}, Rect{220, 44, 60, 22});
        w_.bind(code_id_, ui::bind(code_), "n3b");
        w_.add(ControlKind::Prompt, "?STRING2", ansi("Пароль:"), Rect{10, 74, 200, 22});
        password_id_ = w_.add(ControlKind::Entry, "?PAROL", {}, Rect{220, 74, 140, 22});
        w_.bind(password_id_, ui::bind(password_), "s10");
        // The password is hidden as it is typed.
        w_[password_id_].password = true;
        check_id_ =
            w_.add(ControlKind::Button, "?BUTTON2", ansi("Готово???"), Rect{10, 170, 170, 30});
        start_id_ = w_.add(ControlKind::Button, "?BUTTON1", ansi("Запуск системы"),
                           Rect{200, 170, 170, 30});
        // The start button stays hidden until a check accepts.
        w_.hide(start_id_);

        // The offer to create the first user, shown only while SEC holds none.
        name_prompt_ = w_.add(ControlKind::Prompt, "?STRING3", ansi("Имя:"), Rect{10, 44, 200, 22});
        name_id_ = w_.add(ControlKind::Entry, "?NAME", {}, Rect{220, 44, 150, 22});
        w_.bind(name_id_, ui::bind(name_), "s50");
        repeat_prompt_ = w_.add(ControlKind::Prompt, "?STRING4", ansi("Повторите пароль:"),
                                Rect{10, 104, 200, 22});
        repeat_id_ = w_.add(ControlKind::Entry, "?PAROL2", {}, Rect{220, 104, 140, 22});
        w_.bind(repeat_id_, ui::bind(repeat_), "s10");
        w_[repeat_id_].password = true;
        create_id_ =
            w_.add(ControlKind::Button, "?CREATE", ansi("Создать"), Rect{10, 170, 170, 30});
        // The window starts in the check state; run switches it to the offer when SEC has no
        // users.
        show_offer(false);
    }

    void run() {
        dict::ProcedureName name(kSignInProcedure);
        FnmAccess fnm;
        // If FNM or the user file cannot be opened, the window is never displayed.
        if (!fnm.open()) return;
        std::unique_ptr<UserFile> users = open_user_file();
        if (!users) return;
        if (!users->has_users()) {
            show_offer(true);
            message_ = ansi("Первый пользователь (код 1)");
            w_.select(name_id_);
        } else {
            w_.select(code_id_);
        }
        w_.display();
        // Only Accepted events act, and the window is redisplayed after each of them.
        while (auto e = w_.accept()) {
            if (e->kind != ui::EventKind::Accepted) continue;
            if (e->control == check_id_) {
                check(*users);
            } else if (e->control == create_id_) {
                create_first_user(*users);
            } else if (e->control == start_id_ && accepted_) {
                start_main_menu(fnm);
            }
            w_.display();
        }
        fnm.close();
    }

  private:
    void show_offer(bool offer) {
        // Passing true hides the code controls and shows the offer's; passing false does the
        // reverse. The password entry and the message line show in both states.
        for (int id : {code_prompt_, code_id_, check_id_})
            w_.hide(id, offer);
        for (int id : {name_prompt_, name_id_, repeat_prompt_, repeat_id_, create_id_})
            w_.hide(id, !offer);
    }

    void check(UserLookup& users) {
        const SignInVerdict v = check_sign_in(users, code_, password_);
        message_ = v.message;
        if (!v.accepted) {
            dict::thread_records().SEC.clear();  // no stored password stays in the buffer
            // Only the entry at fault is emptied: the code for a wrong code, or the password for a
            // wrong password, as the verdict's focus says.
            if (v.focus == SignInVerdict::Focus::Code) {
                code_ = 0;
                w_.select(code_id_);
            } else {
                password_.clear();
                w_.select(password_id_);
            }
            return;
        }
        accepted_ = true;
        // The stored code from the verdict, not the typed code_: a typed 257 signs in user 1.
        user_code_ = v.user_code;
        w_.hide(check_id_);
        w_.unhide(start_id_);
        w_.set_read_only(code_id_);
        w_.set_read_only(password_id_);
        w_.select(start_id_);
    }

    void create_first_user(UserFile& users) {
        const std::string refusal = first_user_refusal(password_, repeat_);
        if (!refusal.empty()) {
            message_ = refusal;
            password_.clear();
            repeat_.clear();
            w_.select(password_id_);
            return;
        }
        dict::SecRecord user;
        user.set_KOD(1);
        user.set_NAME(dict::fixed_width(name_, kNameWidth));
        user.set_PAROL(dict::fixed_width(password_, kPasswordWidth));
        const bool added = users.add_user(user);
        password_.clear();
        repeat_.clear();
        // A failed add leaves the offer up, with both passwords cleared, only while SEC is still
        // empty.
        if (!added && !users.has_users()) {
            w_.select(password_id_);
            return;
        }
        // Added here, or by another window meanwhile: sign in as usual.
        show_offer(false);
        message_ = added ? ansi("Пользователь 1 создан") : std::string();
        // Code 1 is filled in, so the new user only has to type the password.
        code_ = 1;
        w_.select(password_id_);
    }

    void start_main_menu(FnmAccess& fnm) {
        const std::uint8_t code = user_code_;
        // The code is copied into the lambda, because the window closes right after the new thread
        // is started.
        ui::desktop().start([code] { run_main_menu(code); });
        take_database_path(fnm);
        w_.close();
    }

    ui::Window w_;
    std::string message_;
    // The typed code is 16 bits wide, so values above 255 reach check_sign_in, which keeps only
    // the low byte.
    std::int16_t code_ = 0;
    std::string password_, name_, repeat_;
    bool accepted_ = false;
    // Set only on acceptance; the main menu is started with this code.
    std::uint8_t user_code_ = 0;
    int message_id_ = 0, code_prompt_ = 0, code_id_ = 0, password_id_ = 0, check_id_ = 0,
        start_id_ = 0;
    int name_prompt_ = 0, name_id_ = 0, repeat_prompt_ = 0, repeat_id_ = 0, create_id_ = 0;
};

}  // namespace

void run_sign_in() {
    SignInWindow w;
    w.run();
}

}  // namespace fb::app
