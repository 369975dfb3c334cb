// The published state of one open window: what the renderers show. A window
// model publishes a fresh view (an immutable copy) every time it waits for the
// person, so renderers on other threads never touch the model itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/control.h"

namespace fb::ui {

using WindowId = std::uint64_t;

struct StatusZone {
    int width = 0;  // layout units; 0 or -1: takes the rest
    std::string text;
};

struct WindowView {
    WindowId id = 0;
    WindowId owner = 0;  // the window of the same thread below this one (0: none)
    int thread = 0;      // the procedure thread the window belongs to
    std::string procedure;
    std::string caption;
    std::string icon;
    Font font;
    Rect at;               // size hint; x, y ignored
    bool frame = false;    // the application's main window (menu bar, status bar)
    bool blocked = false;  // a window of the same thread was opened over it
    std::vector<ControlView> controls;
    std::vector<StatusZone> status;
    int focus = 0;  // id of the control with the focus, 0 none
    std::string background_image;
    std::string background_data;
};

using ViewPtr = std::shared_ptr<const WindowView>;

}  // namespace fb::ui

namespace fb::ui {

// The control with this id, or nullptr.
const ControlView* find_control(const WindowView& view, int id);
// Whether a person can see the control: it and every control it sits in are
// not hidden, and a Tab it sits in is the chosen tab of its sheet.
bool is_visible(const WindowView& view, int id);
// Whether it takes input: visible, and it and every control it sits in are not disabled.
bool is_enabled(const WindowView& view, int id);

}  // namespace fb::ui
