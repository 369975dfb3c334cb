// The renderer without a display, for tests and the script runner: it acts as
// a person would (types into a field, presses a button, picks a row, answers
// the next message box) and reads everything the windows show. Every action
// waits until the program has settled (every procedure thread waits for input
// or a dialog). Texts given and returned here are UTF-8.
//
// Actions return "" when done, or what went wrong ("no control ?X", "?X is
// disabled"), so a test can print it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ui/ask.h"
#include "ui/event.h"
#include "ui/renderer.h"

namespace fb::ui {

class HeadlessDriver : public Renderer {
  public:
    // Installs itself as the desktop's renderer and the message-box host.
    HeadlessDriver();
    // Ends every window and procedure thread still running, then uninstalls.
    ~HeadlessDriver() override;

    // Renderer
    void window_changed(ViewPtr) override {}
    void window_closed(WindowId) override {}
    void dialog_opened(const Dialog&) override {}
    void dialog_closed(std::uint64_t) override {}
    bool real_timers() const override { return false; }

    // --- Acting ------------------------------------------------------------
    // Starts a registered procedure on a new thread.
    std::string call(const std::string& procedure, const std::string& argument = {});
    // CONTROL: a use name ("?KOD") or a caption ("Готово???", "&OK" or "OK").
    // Typing into an option chooses the radio whose value is the text.
    std::string type(const std::string& control, const std::string& text);
    std::string press(const std::string& control);
    std::string menu(const std::string& item);
    std::string focus(const std::string& control);
    // Row of the first visible list's loaded page, from 1; `open` as by a double click.
    std::string select(int row, bool open = false);
    std::string tab(int number);  // from 1, on the first visible sheet
    std::string scroll(int rows);
    // The first visible list has room for `rows` rows now (as a resized window reports).
    std::string room(int rows);
    std::string key(const std::string& name);
    std::string tick();  // one timer tick for the current window
    // "yes", "no", "ok", "cancel", "abort", "retry", "ignore".
    std::string answer(const std::string& button);
    std::string file(const std::string& path);
    std::string date(int day, int month, int year);
    std::string printer(bool ok);
    // Cancels the waiting dialog, or asks the current window to close.
    std::string cancel();
    // Makes the latest open window of this procedure the current one (several
    // threads each have a window that takes input); "" goes back to the latest.
    std::string window(const std::string& procedure);

    // --- Reading -------------------------------------------------------------
    bool settle();
    ViewPtr current() const;  // the window that takes input, latest opened
    std::vector<ViewPtr> windows() const;
    std::optional<Dialog> dialog() const;  // the oldest waiting dialog
    // A control of the current window; nullptr when none.
    const ControlView* find(const std::string& control) const;
    // What the control shows (entries) or its caption (others), UTF-8; "" when none.
    std::string text(const std::string& control) const;
    bool visible(const std::string& control) const;
    bool enabled(const std::string& control) const;
    bool has_focus(const std::string& control) const;
    std::vector<std::vector<std::string>> rows() const;  // first visible list, UTF-8
    std::string show() const;  // one JSON line per window, each ending in '\n'

    void set_settle_timeout(std::chrono::milliseconds t) { timeout_ = t; }

  private:
    std::string post(const ControlView* target, Input input, bool need_enabled = true);
    std::string resolve(const std::string& control, const ControlView*& out) const;
    std::string answer_dialog(DialogKind kind, const DialogAnswer& a);
    const ControlView* first_of(ControlKind kind) const;

    DesktopMessageBoxHost host_;
    dict::MessageBoxHost* previous_host_ = nullptr;
    std::chrono::milliseconds timeout_{10000};
    mutable ViewPtr current_;
    WindowId preferred_ = 0;
};

}  // namespace fb::ui
