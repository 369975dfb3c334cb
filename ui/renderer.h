// What turns window models into something a person sees. The desktop calls a
// renderer from procedure threads; a renderer must only copy or queue what it
// gets and return at once (the Qt renderer hands everything to the GUI thread).
// The person's actions go back through Desktop::post and Desktop::answer.
#pragma once

#include "ui/dialog.h"
#include "ui/window_view.h"

namespace fb::ui {

class Renderer {
  public:
    virtual ~Renderer() = default;
    // A window opened or changed; `view` is its complete new state.
    virtual void window_changed(ViewPtr view) = 0;
    virtual void window_closed(WindowId id) = 0;
    // A thread waits for this dialog's answer (Desktop::answer).
    virtual void dialog_opened(const Dialog& dialog) = 0;
    // The dialog is gone (answered, or its thread stopped waiting).
    virtual void dialog_closed(std::uint64_t id) = 0;
    // Whether window timers tick by the clock (a display) or only when posted (tests).
    virtual bool real_timers() const = 0;
};

}  // namespace fb::ui
