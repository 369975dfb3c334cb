/*
 * Runs one procedure window: a WindowView holding the controls, status zones and focus, plus a
 * parallel vector of bindings indexed by control id minus one. display copies bound variables onto
 * the screen texts, and update or typed input parses screen texts back into the variables, marking
 * refusals. accept is the event loop: it opens the window on first use, returns queued events with
 * own_events_ ahead of events_, and otherwise publishes a snapshot to the desktop and waits for
 * input, which apply turns into events. After accept returns a CloseRequest, the next call to
 * accept finishes the window.
 */
#include "ui/window.h"

#include <algorithm>
#include <stdexcept>

#include "dictionary/error_reporter.h"
#include "ui/desktop.h"
#include "ui/display_format.h"
#include "ui/text.h"

namespace fb::ui {

// The window is not known to the desktop until open runs.
Window::Window(std::string procedure, std::string caption) {
    view_.procedure = std::move(procedure);
    view_.caption = std::move(caption);
}

// finish runs here only for a window that was opened and not already finished.
Window::~Window() {
    if (opened_ && !closed_) finish();
}

// closed_ is set first so publish stops sending views. The procedure registration made in open is
// cleared here.
void Window::finish() {
    closed_ = true;
    desktop().close_window(id_);
    dict::ErrorReporter::instance().clear_procedure();
}

// Ids are one-based positions in the control vector. An empty binding slot is pushed each time so
// bindings_[id - 1] stays aligned with the controls.
int Window::add(ControlKind kind, std::string use, std::string text, Rect at, int parent) {
    ControlView c;
    c.id = static_cast<int>(view_.controls.size()) + 1;
    c.kind = kind;
    c.use = std::move(use);
    c.text = std::move(text);
    c.at = at;
    c.parent = parent;
    view_.controls.push_back(std::move(c));
    bindings_.emplace_back();
    return view_.controls.back().id;
}

// The radio's parent is its option group. An empty value defaults to the text with its accelerator
// removed.
int Window::add_radio(int option, std::string text, std::string value, Rect at) {
    int id = add(ControlKind::Radio, {}, text, at, option);
    control(id).value = value.empty() ? strip_accelerator(text) : std::move(value);
    return id;
}

void Window::bind(int id, Binding binding, std::string picture) {
    control(id).picture = std::move(picture);
    bindings_.at(id - 1) = std::move(binding);
}

// Throws out_of_range for any id outside 1..count().
ControlView& Window::control(int id) {
    if (id < 1 || id > count()) throw std::out_of_range("no control " + std::to_string(id));
    return view_.controls[id - 1];
}

const ControlView& Window::control(int id) const {
    if (id < 1 || id > count()) throw std::out_of_range("no control " + std::to_string(id));
    return view_.controls[id - 1];
}

// Returns the first control with this use, or 0. An empty use never matches, even for controls
// that have no use.
int Window::find(std::string_view use) const {
    for (const ControlView& c : view_.controls)
        if (!use.empty() && c.use == use) return c.id;
    return 0;
}

// Replaces every zone, so all earlier status texts are dropped.
void Window::set_status_zones(const std::vector<int>& widths) {
    view_.status.clear();
    for (int w : widths)
        view_.status.push_back(StatusZone{w, {}});
}

// Zones below 1 are ignored, while a zone beyond the current count grows the list; for example,
// with 2 zones, setting zone 4 makes 4 zones.
void Window::set_status(int zone, std::string text) {
    if (zone < 1) return;
    if (static_cast<int>(view_.status.size()) < zone) view_.status.resize(zone);
    view_.status[zone - 1].text = std::move(text);
}

// An out-of-range zone reads as empty text.
std::string Window::status(int zone) const {
    if (zone < 1 || zone > static_cast<int>(view_.status.size())) return {};
    return view_.status[zone - 1].text;
}

void Window::set_columns(int list, std::vector<Column> columns) {
    control(list).columns = std::move(columns);
}

void Window::set_rows(int list, std::vector<std::vector<std::string>> rows, int selected,
                      std::vector<std::string> icons) {
    ControlView& c = control(list);
    c.rows = std::move(rows);
    c.row_icons = std::move(icons);
    // The selection is clamped into the row range; for example, 5 with 3 rows becomes 2, and -3
    // becomes 0. An empty list gets -1.
    c.selected = c.rows.empty() ? -1 : std::clamp(selected, 0, static_cast<int>(c.rows.size()) - 1);
}

// Id 0 refreshes every control; unbound controls are skipped.
void Window::display(int id) {
    for (int i = 1; i <= count(); ++i) {
        if (id != 0 && i != id) continue;
        const Binding& b = bindings_[i - 1];
        if (!b) continue;
        ControlView& c = view_.controls[i - 1];
        Value v = b.get();
        switch (c.kind) {
            case ControlKind::Check:
                c.screen = number_of(v) != 0 ? "1" : "";
                break;
            // The group shows the value of the first radio whose value matches the variable, or
            // nothing if none matches. Numeric variables compare numbers and skip blank radio
            // values; text compares ignore trailing blanks.
            case ControlKind::Option: {
                c.screen.clear();
                for (const ControlView& r : view_.controls) {
                    if (r.kind != ControlKind::Radio || r.parent != c.id) continue;
                    bool same = std::holds_alternative<double>(v)
                                    ? number_of(Value{r.value}) == std::get<double>(v) &&
                                          !trim_right(r.value).empty()
                                    : trim_right(r.value) == trim_right(std::get<std::string>(v));
                    if (same) {
                        c.screen = r.value;
                        break;
                    }
                }
                break;
            }
            default:
                // The screen now mirrors the variable, so any earlier refusal mark is dropped.
                c.screen = show_value(v, c.picture);
                c.refused.clear();
        }
    }
}

// control(id) is called only to throw on a bad id. An unbound control reads as empty text.
Value Window::value(int id) const {
    control(id);
    return bindings_[id - 1] ? bindings_[id - 1].get() : Value{std::string()};
}

void Window::set_value(int id, const Value& value) {
    control(id);
    if (bindings_[id - 1]) bindings_[id - 1].set(value);
}

// Only bound Entry and Text controls are parsed. The current value is passed to read_value along
// with the screen text and picture.
void Window::take_from_screen(int i, bool& ok) {
    const Binding& b = bindings_[i - 1];
    ControlView& c = view_.controls[i - 1];
    if (!b || (c.kind != ControlKind::Entry && c.kind != ControlKind::Text)) return;
    std::optional<Value> v = read_value(c.screen, c.picture, b.get());
    if (!v) {
        // What was typed stays on screen, marked with the reason, and the variable keeps its value.
        c.refused = refusal(c.picture);
        // Only the first refused control takes focus, because ok is still true only on that first
        // failure.
        if (ok) view_.focus = i;
        ok = false;
        return;
    }
    c.refused.clear();
    b.set(*v);
    // The accepted value is shown again in its formatted form.
    c.screen = show_value(b.get(), c.picture);
}

// Every control is parsed even after a refusal, so each bad entry gets its own mark. The result is
// false if any was refused.
bool Window::update(int id) {
    bool ok = true;
    for (int i = 1; i <= count(); ++i)
        if (id == 0 || i == id) take_from_screen(i, ok);
    return ok;
}

// Opening happens at most once. view_.id is set so dialogs can be matched to this window, and
// Opened is queued before the first view is published.
void Window::open() {
    if (opened_) return;
    opened_ = true;
    dict::ErrorReporter::instance().register_procedure(view_.procedure);
    id_ = desktop().open_window(view_.procedure);
    view_.id = id_;
    events_.push_back(Event{EventKind::Opened});
    publish();
}

void Window::publish() {
    if (!opened_ || closed_) return;
    // A copy of the view is published, so later edits do not change what the desktop holds.
    desktop().publish(std::make_shared<WindowView>(view_));
}

bool Window::acts(int id) const {
    return id >= 1 && id <= count() && is_enabled(view_, id);
}

// Turns one desktop input into queued events. Inputs aimed at missing, disabled or unsuitable
// controls are dropped without an event.
void Window::apply(const Input& in) {
    switch (in.kind) {
        case InputKind::Type: {
            if (!acts(in.control)) return;
            ControlView& c = control(in.control);
            // Typing on a list only asks to locate the text; the list's screen is left as it is.
            if (c.kind == ControlKind::List) {
                events_.push_back(Event{EventKind::Locate, c.id, in.text});
                return;
            }
            if ((c.kind != ControlKind::Entry && c.kind != ControlKind::Text) || c.read_only)
                return;
            // A change of focus queues Selected before the Accepted below.
            if (view_.focus != c.id) {
                view_.focus = c.id;
                events_.push_back(Event{EventKind::Selected, c.id});
            }
            c.screen = in.text;
            bool ok = true;
            // Accepted is queued only when the text parses; otherwise the control keeps the
            // refusal and takes focus.
            take_from_screen(c.id, ok);
            if (ok) events_.push_back(Event{EventKind::Accepted, c.id});
            return;
        }
        case InputKind::Press: {
            if (!acts(in.control)) return;
            ControlView& c = control(in.control);
            switch (c.kind) {
                case ControlKind::Button:
                    view_.focus = c.id;
                    events_.push_back(Event{EventKind::Accepted, c.id});
                    return;
                case ControlKind::MenuItem:
                    events_.push_back(Event{EventKind::Accepted, c.id});
                    return;
                case ControlKind::Check: {
                    if (c.read_only) return;
                    view_.focus = c.id;
                    // Toggles the box and stores 1.0 or 0.0 in a bound variable.
                    c.screen = c.screen.empty() ? "1" : "";
                    if (bindings_[c.id - 1])
                        bindings_[c.id - 1].set(Value{c.screen.empty() ? 0.0 : 1.0});
                    events_.push_back(Event{EventKind::Accepted, c.id});
                    return;
                }
                // The group's read_only flag blocks the press. The variable changes only if the
                // radio value parses, and the event names the group with the radio's id in its
                // number.
                case ControlKind::Radio: {
                    ControlView& option = control(c.parent);
                    if (option.read_only) return;
                    view_.focus = c.id;
                    option.screen = c.value;
                    if (const Binding& b = bindings_[option.id - 1]) {
                        if (auto v = read_value(c.value, option.picture, b.get())) b.set(*v);
                    }
                    events_.push_back(Event{EventKind::Accepted, option.id, {}, c.id});
                    return;
                }
                case ControlKind::Tab: {
                    // The index counts earlier tabs of the same sheet; for example, a press on a
                    // sheet's third tab sends index 2.
                    int index = 0;
                    for (const ControlView& t : view_.controls) {
                        if (t.id == c.id) break;
                        if (t.kind == ControlKind::Tab && t.parent == c.parent) ++index;
                    }
                    apply(Input{InputKind::Tab, c.parent, {}, index});
                    return;
                }
                default:
                    if (view_.focus != c.id) {
                        view_.focus = c.id;
                        events_.push_back(Event{EventKind::Selected, c.id});
                    }
                    return;
            }
        }
        case InputKind::Pick:
        case InputKind::Open: {
            if (!acts(in.control)) return;
            ControlView& c = control(in.control);
            if (c.kind != ControlKind::List || in.number < 0 ||
                in.number >= static_cast<int>(c.rows.size()))
                return;
            view_.focus = c.id;
            bool moved = c.selected != in.number;
            c.selected = in.number;
            // Pick always signals a new selection. Open does so only when the row changed, then
            // queues Accepted; Open on the already selected row gives just Accepted.
            if (moved || in.kind == InputKind::Pick)
                events_.push_back(Event{EventKind::NewSelection, c.id});
            if (in.kind == InputKind::Open) events_.push_back(Event{EventKind::Accepted, c.id});
            return;
        }
        case InputKind::Scroll:
            if (!acts(in.control) || control(in.control).kind != ControlKind::List) return;
            events_.push_back(Event{EventKind::Scroll, in.control, {}, in.number});
            return;
        case InputKind::Rows:
            // acts is not checked here, so a disabled list still receives row counts. Counts below
            // 1 are dropped.
            if (in.control < 1 || in.control > count() ||
                control(in.control).kind != ControlKind::List || in.number < 1)
                return;
            events_.push_back(Event{EventKind::Rows, in.control, {}, in.number});
            return;
        case InputKind::Tab: {
            if (!acts(in.control)) return;
            ControlView& sheet = control(in.control);
            if (sheet.kind != ControlKind::Sheet || in.number < 0) return;
            int tabs = 0;
            for (const ControlView& t : view_.controls)
                if (t.kind == ControlKind::Tab && t.parent == sheet.id) ++tabs;
            // The tab index must be below the number of tabs that belong to this sheet.
            if (in.number >= tabs) return;
            sheet.tab = in.number;
            events_.push_back(Event{EventKind::NewSelection, sheet.id});
            return;
        }
        case InputKind::Key: {
            // Esc asks to close whatever the target. Other keys go to the named control, or else
            // to the focused one; target 0 means no control has focus.
            if (in.text == "Esc") {
                events_.push_back(Event{EventKind::CloseRequest});
                return;
            }
            int target = in.control != 0 ? in.control : view_.focus;
            if (target != 0 && !acts(target)) return;
            events_.push_back(Event{EventKind::Key, target, in.text});
            return;
        }
        case InputKind::Focus:
            if (!acts(in.control) || view_.focus == in.control) return;
            view_.focus = in.control;
            events_.push_back(Event{EventKind::Selected, in.control});
            return;
        case InputKind::Close:
            events_.push_back(Event{EventKind::CloseRequest});
            return;
        case InputKind::Timer:
            events_.push_back(Event{EventKind::Timer});
            return;
        case InputKind::Resumed:
            events_.push_back(Event{EventKind::Focus});
            return;
    }
}

std::optional<Event> Window::accept() {
    if (!opened_) open();
    if (closed_) return std::nullopt;
    // A CloseRequest returned by the previous call makes this call finish the window.
    if (close_requested_) closing_ = true;
    close_requested_ = false;
    for (;;) {
        if (closing_) {
            finish();
            return std::nullopt;
        }
        std::optional<Event> next;
        // Own events are always taken before desktop events.
        if (!own_events_.empty()) {
            next = std::move(own_events_.front());
            own_events_.pop_front();
        } else if (!events_.empty()) {
            next = std::move(events_.front());
            events_.pop_front();
        }
        if (next) {
            if (next->kind == EventKind::CloseRequest) close_requested_ = true;
            return next;
        }
        // The current view is published before blocking, so the desktop shows every change made
        // since the last wait.
        publish();
        std::optional<Input> in = desktop().wait_input(id_, timer_);
        // No input from the desktop closes the window on the next pass through the loop.
        if (!in) {
            closing_ = true;
            continue;
        }
        apply(*in);
    }
}

}  // namespace fb::ui
