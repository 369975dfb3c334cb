/*
 * Drives the desktop without a screen: it registers as the desktop's renderer and as the message
 * box host for its lifetime, and restores the previous host when destroyed. Each action finds a
 * control in the window that takes input, posts an input to that window and waits for the desktop
 * to go idle; an empty string means success, and any other string says what stopped it. Readers
 * such as find, text and visible resolve controls the same way and refresh current_ as they go.
 * Waiting dialogs are answered by kind, and window() picks which window counts as current.
 */
#include "ui/headless_driver.h"

#include <cctype>

#include "ui/desktop.h"
#include "ui/procedure.h"
#include "ui/text.h"
#include "ui/view_json.h"

namespace fb::ui {
namespace {

// Compares use names byte by byte without case, so "?fbd:tdk" matches "?FBD:TDK"; strings of
// different lengths never match.
bool same_use(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

HeadlessDriver::HeadlessDriver() {
    desktop().set_renderer(this);
    previous_host_ = dict::message_box_host();
    dict::set_message_box_host(&host_);
}

// The desktop is shut down while this driver is still its renderer and message box host; only then
// does the driver detach and restore the host saved by the constructor.
HeadlessDriver::~HeadlessDriver() {
    desktop().shutdown();
    desktop().set_renderer(nullptr);
    dict::set_message_box_host(previous_host_);
}

// True when the desktop went idle within timeout_; every action that posts something waits here
// before it reports success.
bool HeadlessDriver::settle() {
    return desktop().wait_idle(timeout_);
}

// The preferred window wins as soon as it is met among the windows taking input; otherwise the
// last such window in the desktop's order wins, and null means none takes input.
ViewPtr HeadlessDriver::current() const {
    ViewPtr best;
    for (const ViewPtr& v : desktop().views()) {
        if (!desktop().takes_input(v->id)) continue;
        if (v->id == preferred_) return v;
        best = v;
    }
    return best;
}

// An empty procedure clears the preference. When several windows of the procedure take input, the
// last one found is kept.
std::string HeadlessDriver::window(const std::string& procedure) {
    preferred_ = 0;
    if (procedure.empty()) return "";
    for (const ViewPtr& v : desktop().views())
        if (v->procedure == ansi(procedure) && desktop().takes_input(v->id)) preferred_ = v->id;
    return preferred_ ? "" : "no window of " + procedure + " takes input";
}

std::vector<ViewPtr> HeadlessDriver::windows() const {
    return desktop().views();
}

std::optional<Dialog> HeadlessDriver::dialog() const {
    auto all = desktop().dialogs();
    if (all.empty()) return std::nullopt;
    return all.front();
}

// Sets current_ as a side effect, and post, visible, enabled and has_focus rely on it afterwards.
// A name starting with '?' is a use name, matched without case, and the first match wins. Any
// other name is matched on text.
std::string HeadlessDriver::resolve(const std::string& control, const ControlView*& out) const {
    out = nullptr;
    current_ = current();
    if (!current_) return "no window takes input";
    const WindowView& v = *current_;
    std::string wanted = ansi(control);
    if (!wanted.empty() && wanted[0] == '?') {
        for (const ControlView& c : v.controls)
            if (same_use(c.use, wanted)) return out = &c, "";
        return "no control " + control + " in " + utf8(v.procedure);
    }
    const ControlView* found = nullptr;
    // The first pass compares texts exactly, and only when it finds nothing does the second
    // compare them with accelerators stripped. Within a pass, a visible match replaces an earlier
    // hidden one, so the first visible match wins, or the first match when none is visible.
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (const ControlView& c : v.controls) {
            bool match = pass == 0 ? c.text == wanted
                                   : strip_accelerator(c.text) == strip_accelerator(wanted);
            if (!match) continue;
            if (!found || (!is_visible(v, found->id) && is_visible(v, c.id))) found = &c;
        }
    }
    if (!found) return "no control \"" + control + "\" in " + utf8(v.procedure);
    out = found;
    return "";
}

// Needs current_ to be set by resolve or current() just before. A null target sends the input to
// the window as a whole. need_enabled is false only for room(), so a disabled list can still be
// sized.
std::string HeadlessDriver::post(const ControlView* target, Input input, bool need_enabled) {
    if (!current_) return "no window takes input";
    if (target) {
        // Error messages name the control by its use when it has one, and by its text otherwise.
        std::string name = target->use.empty() ? utf8(target->text) : utf8(target->use);
        if (!is_visible(*current_, target->id)) return name + " is hidden";
        if (need_enabled && !is_enabled(*current_, target->id)) return name + " is disabled";
        input.control = target->id;
    }
    if (!desktop().post(current_->id, std::move(input))) return "the window has closed";
    if (!settle()) return "the program did not settle";
    return "";
}

std::string HeadlessDriver::call(const std::string& procedure, const std::string& argument) {
    if (!start(procedure, ansi(argument))) return "no procedure " + procedure;
    if (!settle()) return "the program did not settle";
    return "";
}

std::string HeadlessDriver::type(const std::string& control, const std::string& text) {
    const ControlView* c = nullptr;
    if (auto e = resolve(control, c); !e.empty()) return e;
    if (c->kind == ControlKind::Option) {
        // An option takes a value by choosing the radio that sets it.
        const std::string wanted(trim_right(ansi(text)));
        for (const ControlView& r : current_->controls)
            if (r.kind == ControlKind::Radio && r.parent == c->id && trim_right(r.value) == wanted)
                return post(&r, Input{InputKind::Press});
        return control + " has no choice " + text;
    }
    // Only entries, multi-line texts and lists take typed text; buttons and displays are refused
    // here and never receive the input.
    if (c->kind != ControlKind::Entry && c->kind != ControlKind::Text &&
        c->kind != ControlKind::List)
        return control + " is not an entry";
    if (c->read_only) return control + " is read-only";
    return post(c, Input{InputKind::Type, 0, ansi(text)});
}

std::string HeadlessDriver::press(const std::string& control) {
    const ControlView* c = nullptr;
    if (auto e = resolve(control, c); !e.empty()) return e;
    return post(c, Input{InputKind::Press});
}

std::string HeadlessDriver::menu(const std::string& item) {
    const ControlView* c = nullptr;
    if (auto e = resolve(item, c); !e.empty()) return e;
    if (c->kind != ControlKind::MenuItem) return item + " is not a menu item";
    return post(c, Input{InputKind::Press});
}

std::string HeadlessDriver::focus(const std::string& control) {
    const ControlView* c = nullptr;
    if (auto e = resolve(control, c); !e.empty()) return e;
    return post(c, Input{InputKind::Focus});
}

// A focused, visible control of the kind comes first; otherwise the first visible one in control
// order is used.
const ControlView* HeadlessDriver::first_of(ControlKind kind) const {
    current_ = current();
    if (!current_) return nullptr;
    const ControlView* focused = find_control(*current_, current_->focus);
    if (focused && focused->kind == kind && is_visible(*current_, focused->id)) return focused;
    for (const ControlView& c : current_->controls)
        if (c.kind == kind && is_visible(*current_, c.id)) return &c;
    return nullptr;
}

std::string HeadlessDriver::select(int row, bool open) {
    const ControlView* list = first_of(ControlKind::List);
    if (!list) return "no list in the window";
    // Rows are counted from 1 for the caller and sent counted from 0, so row 1 is posted as index
    // 0.
    if (row < 1 || row > static_cast<int>(list->rows.size()))
        return "no row " + std::to_string(row) + " in the list";
    return post(list, Input{open ? InputKind::Open : InputKind::Pick, 0, {}, row - 1});
}

std::string HeadlessDriver::tab(int number) {
    const ControlView* sheet = first_of(ControlKind::Sheet);
    if (!sheet) return "no sheet in the window";
    int tabs = 0;
    for (const ControlView& c : current_->controls)
        if (c.kind == ControlKind::Tab && c.parent == sheet->id) ++tabs;
    // The limit is the number of tabs whose parent is this sheet; tab 2 is posted as index 1.
    if (number < 1 || number > tabs) return "no tab " + std::to_string(number);
    return post(sheet, Input{InputKind::Tab, 0, {}, number - 1});
}

std::string HeadlessDriver::scroll(int rows) {
    const ControlView* list = first_of(ControlKind::List);
    if (!list) return "no list in the window";
    return post(list, Input{InputKind::Scroll, 0, {}, rows});
}

std::string HeadlessDriver::room(int rows) {
    const ControlView* list = first_of(ControlKind::List);
    if (!list) return "no list in the window";
    return post(list, Input{InputKind::Rows, 0, {}, rows}, false);
}

// current_ is refreshed here because post has no control to resolve that would set it.
std::string HeadlessDriver::key(const std::string& name) {
    current_ = current();
    return post(nullptr, Input{InputKind::Key, 0, name});
}

std::string HeadlessDriver::tick() {
    current_ = current();
    return post(nullptr, Input{InputKind::Timer});
}

// Only the first waiting dialog of the given kind is answered.
std::string HeadlessDriver::answer_dialog(DialogKind kind, const DialogAnswer& a) {
    for (const Dialog& d : desktop().dialogs()) {
        if (d.kind != kind) continue;
        if (!desktop().answer(d.id, a)) return "the dialog has gone";
        if (!settle()) return "the program did not settle";
        return "";
    }
    return "no such dialog is waiting";
}

std::string HeadlessDriver::answer(const std::string& button) {
    using dict::MessageButton;
    // The caller's name is lowercased first, so "Yes" and "YES" both select MessageButton::Yes.
    static const std::pair<const char*, MessageButton> names[] = {
        {"ok", MessageButton::Ok},         {"yes", MessageButton::Yes},
        {"no", MessageButton::No},         {"abort", MessageButton::Abort},
        {"retry", MessageButton::Retry},   {"ignore", MessageButton::Ignore},
        {"cancel", MessageButton::Cancel}, {"help", MessageButton::Help},
    };
    std::string lower;
    for (char c : button)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& [name, b] : names) {
        if (lower != name) continue;
        // Only the first waiting message box is tried. When it lacks the button, later boxes are
        // not looked at.
        for (const Dialog& d : desktop().dialogs()) {
            if (d.kind != DialogKind::MessageBox) continue;
            // buttons is a bit mask of MessageButton values, one bit for each button the box
            // shows.
            if ((d.box.buttons & static_cast<unsigned>(b)) == 0)
                return "the message box has no button " + button;
            DialogAnswer a;
            a.button = b;
            if (!desktop().answer(d.id, a)) return "the dialog has gone";
            if (!settle()) return "the program did not settle";
            return "";
        }
        return "no message box is waiting";
    }
    return "unknown button " + button;
}

std::string HeadlessDriver::file(const std::string& path) {
    DialogAnswer a;
    a.ok = true;
    a.path = path;
    return answer_dialog(DialogKind::OpenFile, a);
}

// A waiting date dialog comes first. Otherwise the calendar window gets a key carrying the date as
// day.month.year without padding, so day 5 and month 3 start with "5.3.".
std::string HeadlessDriver::date(int day, int month, int year) {
    DialogAnswer a;
    a.ok = true;
    a.date = CalendarDay{year, month, day};
    for (const Dialog& d : desktop().dialogs())
        if (d.kind == DialogKind::Date) return answer_dialog(DialogKind::Date, a);
    // No date dialog: the calendar window, when it is the one taking input.
    current_ = current();
    if (!current_ || current_->procedure != kCalendarWindowProcedure)
        return "no such dialog is waiting";
    const std::string picked =
        std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year);
    const WindowId calendar = current_->id;
    if (auto e = post(nullptr, Input{InputKind::Key, 0, kPickDateKey + picked}); !e.empty())
        return e;
    // Success is judged by the calendar no longer taking input, since taking the key ends that
    // window.
    if (desktop().takes_input(calendar)) return "the calendar did not take " + picked;
    return "";
}

std::string HeadlessDriver::printer(bool ok) {
    DialogAnswer a;
    a.ok = ok;
    return answer_dialog(DialogKind::PrinterSetup, a);
}

// When a dialog waits, a message box is answered Cancel if it shows that button, and any other
// dialog gets an answer left at its defaults. With no dialog, Close is posted to the current
// window.
std::string HeadlessDriver::cancel() {
    if (auto d = dialog()) {
        DialogAnswer a;
        if (d->kind == DialogKind::MessageBox) {
            if ((d->box.buttons & static_cast<unsigned>(dict::MessageButton::Cancel)) == 0)
                return "the message box has no button cancel";
            a.button = dict::MessageButton::Cancel;
        }
        return answer_dialog(d->kind, a);
    }
    current_ = current();
    return post(nullptr, Input{InputKind::Close});
}

// The error text from resolve is dropped; a null result means the control is not found or no
// window takes input.
const ControlView* HeadlessDriver::find(const std::string& control) const {
    const ControlView* c = nullptr;
    resolve(control, c);
    return c;
}

// Controls that hold a value report what they show on screen, and all others report their text,
// such as a button's caption; both come back in UTF-8.
std::string HeadlessDriver::text(const std::string& control) const {
    const ControlView* c = find(control);
    if (!c) return {};
    bool screen = c->kind == ControlKind::Entry || c->kind == ControlKind::Display ||
                  c->kind == ControlKind::Text || c->kind == ControlKind::RichText ||
                  c->kind == ControlKind::Option || c->kind == ControlKind::Check;
    return utf8(screen ? c->screen : c->text);
}

bool HeadlessDriver::visible(const std::string& control) const {
    const ControlView* c = find(control);
    return c && is_visible(*current_, c->id);
}

bool HeadlessDriver::enabled(const std::string& control) const {
    const ControlView* c = find(control);
    return c && is_enabled(*current_, c->id);
}

bool HeadlessDriver::has_focus(const std::string& control) const {
    const ControlView* c = find(control);
    return c && current_->focus == c->id;
}

// Cells come from the same list that select and scroll would use, converted to UTF-8; the result
// is empty when there is no list.
std::vector<std::vector<std::string>> HeadlessDriver::rows() const {
    std::vector<std::vector<std::string>> out;
    const ControlView* list = first_of(ControlKind::List);
    if (!list) return out;
    for (const auto& r : list->rows) {
        out.emplace_back();
        for (const auto& cell : r)
            out.back().push_back(utf8(cell));
    }
    return out;
}

// Writes one JSON line for each window, and each is given the dialogs so it can place its own. A
// dialog whose window is not among the views then gets a line of its own.
std::string HeadlessDriver::show() const {
    std::string out;
    auto dialogs = desktop().dialogs();
    auto views = desktop().views();
    for (const ViewPtr& v : views)
        out += view_json(*v, dialogs) + "\n";
    for (const Dialog& d : dialogs) {
        bool placed = false;
        for (const ViewPtr& v : views)
            placed = placed || v->id == d.window;
        if (!placed) out += dialog_json(d) + "\n";
    }
    return out;
}

}  // namespace fb::ui
