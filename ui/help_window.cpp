/*
 * Shows a help text in a fixed 460 x 260 window with a rich-text box and a close button, and runs
 * its event loop on the calling thread.
 */
#include "ui/help_window.h"

#include "ui/text.h"
#include "ui/window.h"

namespace fb::ui {

void run_help_window(const std::string& procedure, const std::string& title,
                     const std::string& text) {
    Window w(procedure, title);
    w.set_icon("WAHELP.ICO");
    w.set_size(460, 260);
    const int box = w.add(ControlKind::RichText, "?TEXT", {}, Rect{10, 10, 440, 200});
    w[box].screen = text;
    const int close = w.add(ControlKind::Button, "?CLOSE", ansi("Закрыть"), Rect{360, 220, 90, 28});
    // The loop ends when accept() yields no event; pressing the button closes the window, which
    // ends it.
    while (auto e = w.accept())
        if (e->kind == ui::EventKind::Accepted && e->control == close) w.close();
}

}  // namespace fb::ui
