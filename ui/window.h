// The window model a procedure writes against: controls, their bindings and
// switched properties, status zones, a timer, and the event loop.
//
// A procedure is init (build the window, open()), an event loop
// (`while (auto e = w.accept()) ...`) and kill (the destructor closes the
// window). The model belongs to the procedure's thread; every time accept()
// waits it publishes a copy (WindowView) for the renderers, and it applies the
// person's inputs itself, so renderers never touch the model.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/binding.h"
#include "ui/control.h"
#include "ui/event.h"
#include "ui/window_view.h"

namespace fb::ui {

class Window {
  public:
    // Procedure name (registered with the error reporter while the window is
    // open) and caption, both Windows-1251.
    Window(std::string procedure, std::string caption);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // --- Definition ---------------------------------------------------------
    // Adds a control; returns its id (1, 2, ... in the order of definition).
    int add(ControlKind kind, std::string use, std::string text = {}, Rect at = {}, int parent = 0);
    // A radio of `option` that sets `value` (its caption when value is empty).
    int add_radio(int option, std::string text, std::string value = {}, Rect at = {});
    void bind(int id, Binding binding, std::string picture = {});

    ControlView& control(int id);
    const ControlView& control(int id) const;
    ControlView& operator[](int id) { return control(id); }
    // Id of the control with this use name ("?MESSAGE1"), 0 when none.
    int find(std::string_view use) const;
    int count() const { return static_cast<int>(view_.controls.size()); }

    const std::string& procedure() const { return view_.procedure; }
    const std::string& caption() const { return view_.caption; }
    void set_caption(std::string caption) { view_.caption = std::move(caption); }
    void set_icon(std::string icon) { view_.icon = std::move(icon); }
    void set_font(Font font) { view_.font = std::move(font); }
    void set_size(int w, int h) { view_.at.w = w, view_.at.h = h; }
    // The application's main window (menu bar and status bar, ends the program).
    void set_frame(bool frame) { view_.frame = frame; }
    void set_background(std::string image_file) { view_.background_image = std::move(image_file); }

    // Status bar: one zone per width (-1: the rest); zones are numbered from 1.
    void set_status_zones(const std::vector<int>& widths);
    void set_status(int zone, std::string text);
    std::string status(int zone) const;

    // Timer interval in hundredths of a second, 0: none.
    void set_timer(int hundredths) { timer_ = hundredths; }
    int timer() const { return timer_; }

    // --- Switched properties -------------------------------------------------
    void hide(int id, bool hidden = true) { control(id).hidden = hidden; }
    void unhide(int id) { control(id).hidden = false; }
    void disable(int id, bool disabled = true) { control(id).disabled = disabled; }
    void enable(int id) { control(id).disabled = false; }
    void set_read_only(int id, bool read_only = true) { control(id).read_only = read_only; }
    void set_tooltip(int id, std::vector<std::string> lines) {
        control(id).tooltip = std::move(lines);
    }
    void set_text(int id, std::string text) { control(id).text = std::move(text); }
    // Moves the focus to a control.
    void select(int id) { view_.focus = id; }
    int focus() const { return view_.focus; }
    bool visible(int id) const { return is_visible(view_, id); }
    bool enabled(int id) const { return is_enabled(view_, id); }

    // --- Lists and sheets -----------------------------------------------------
    void set_columns(int list, std::vector<Column> columns);
    void set_rows(int list, std::vector<std::vector<std::string>> rows, int selected,
                  std::vector<std::string> icons = {});
    int selected_row(int list) const { return control(list).selected; }
    void choose_tab(int sheet, int index) { control(sheet).tab = index; }

    // --- Values ----------------------------------------------------------------
    // Shows bound values through their pictures (0: every bound control).
    void display(int id = 0);
    // Takes what entries show into their variables (0: every entry); false
    // when a text does not read through its picture: the text stays on
    // screen marked refused, the variable keeps its value and the focus goes
    // to the first such entry.
    bool update(int id = 0);
    // The bound variable's value (an empty text when the control has no binding).
    Value value(int id) const;
    // Sets the bound variable (does not redisplay).
    void set_value(int id, const Value& value);
    bool bound(int id) const { return id >= 1 && id <= count() && bindings_[id - 1]; }
    // The control's text now on screen (entries) or caption (others).
    std::string screen(int id) const { return control(id).screen; }

    // --- Event loop ------------------------------------------------------------
    // Shows the window (accept() does it on first use).
    void open();
    // Next event; nothing once the window has closed.
    std::optional<Event> accept();
    // Queues an event for this window's own loop (ahead of the person's input).
    void post(Event event) { own_events_.push_back(std::move(event)); }
    // Closes the window: accept() returns nothing from now on.
    void close() { closing_ = true; }
    // Keeps the window open after a CloseRequest event (call before the next accept()).
    void refuse_close() { close_requested_ = false; }
    bool is_open() const { return opened_ && !closed_; }
    WindowId id() const { return id_; }
    // Sends the current state to the renderers now (accept() does it before it waits).
    void publish();
    // The published state as it would be now.
    const WindowView& view() const { return view_; }

  private:
    void apply(const Input& input);
    void finish();
    void take_from_screen(int id, bool& ok);
    bool acts(int id) const;

    WindowView view_;
    std::vector<Binding> bindings_;  // by id - 1
    std::deque<Event> own_events_;
    std::deque<Event> events_;
    WindowId id_ = 0;
    int timer_ = 0;
    bool opened_ = false;
    bool closing_ = false;
    bool closed_ = false;
    bool close_requested_ = false;
};

}  // namespace fb::ui
