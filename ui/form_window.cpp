/*
 * Builds a form window from a FormSpec: one sheet with one tab, a control for each field placed on
 * a layout grid, and OK, Close and optional Help buttons, with the bound fields registered with an
 * UpdateForm over the spec's file. The constructor opens the file's use, creates the window,
 * builds a FileRecordStore over the file and its relation, and then calls build(). run() starts
 * the form, disables the fields' own buttons when only viewing, and loops over the events. Each
 * event goes first to an optional own handler, then to the form, then to Help or a refresh, and
 * the display controls are shown again after every event.
 */
#include "ui/form_window.h"

#include <algorithm>

#include "dictionary/thread_records.h"
#include "ui/help_window.h"
#include "ui/layout.h"
#include "ui/record_binding.h"
#include "ui/text.h"

namespace fb::ui {
namespace {

using namespace layout;

// The height of one line of prompt, note or text-field text; kTextWidth is the default width of
// text and memo fields.
constexpr int kTextLine = 18;
constexpr int kTextWidth = 420;

std::vector<std::string> ansi_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        out.push_back(ansi(l));
    return out;
}

// The width is counted on the text after ansi(), at kCharWidth per character plus one kGap. Five
// characters give 5*kCharWidth+kGap.
int text_width(std::string_view utf8_text) {
    return static_cast<int>(ansi(utf8_text).size()) * kCharWidth + kGap;
}

int widest(const std::vector<std::string>& lines) {
    int w = 0;
    for (const std::string& l : lines)
        w = std::max(w, text_width(l));
    return w;
}

// Text and Memo share a text control. None falls through to Entry, but add_field returns before
// creating a control for None.
ControlKind control_kind(FieldKind kind) {
    switch (kind) {
        case FieldKind::Entry:
            return ControlKind::Entry;
        case FieldKind::Display:
            return ControlKind::Display;
        case FieldKind::Text:
        case FieldKind::Memo:
            return ControlKind::Text;
        case FieldKind::Option:
            return ControlKind::Option;
        case FieldKind::Picture:
            return ControlKind::Image;
        case FieldKind::Caption:
            return ControlKind::Prompt;
        case FieldKind::None:
            break;
    }
    return ControlKind::Entry;
}

// An explicit picture wins. A memo gets "s" and its maximum length (200 gives "s200"), and a
// dictionary field uses its own picture. Otherwise the picture is empty.
std::string picture_of(const FormField& f) {
    if (!f.picture.empty()) return f.picture;
    if (f.kind == FieldKind::Memo) return "s" + std::to_string(f.max_chars);
    return f.field ? std::string(f.field->picture) : std::string();
}

// The place a field's control needs.
Rect size_of(const FormField& f) {
    // Text and memo fields are 18 pixels a line plus 8, so three lines give 62. An option's width
    // starts at kGap and adds each choice's width plus three characters, the same steps add_field
    // uses to place its radios. A picture takes its width and lines as pixel size.
    switch (f.kind) {
        case FieldKind::Text:
        case FieldKind::Memo:
            return Rect{0, 0, f.width > 0 ? f.width : kTextWidth, f.lines * kTextLine + 8};
        case FieldKind::Option: {
            int w = kGap;
            for (const std::string& c : f.choices)
                w += text_width(c) + 3 * kCharWidth;
            return Rect{0, 0, f.width > 0 ? f.width : w, kLine + 6};
        }
        case FieldKind::Picture:
            return Rect{0, 0, f.width, f.lines};
        default:
            return Rect{0, 0, f.width > 0 ? f.width : width_for(picture_of(f)), kLine};
    }
}

}  // namespace

FormWindow::FormWindow(FormSpec spec)
    : spec_(std::move(spec)),
      use_(spec_.file),
      w_(spec_.procedure, ansi(spec_.caption)),
      store_(use_.file(), use_.relation()) {
    build();
}

void FormWindow::on_refresh(std::function<void()> refresh) {
    form_->set_refresh(std::move(refresh));
}

// Returns 0 and adds nothing for a None field; otherwise it returns the new control's id. The
// control's use is "?" plus the field label, the variable or the memo label, tried in that order,
// and gets ":2" when a control with that use already exists.
int FormWindow::add_field(const FormField& f, Rect at) {
    if (f.kind == FieldKind::None) return 0;
    std::string use;
    if (f.field)
        use = "?" + std::string(f.field->label);
    else if (!f.variable.empty())
        use = "?" + f.variable;
    else if (f.kind == FieldKind::Memo)
        use = "?" + std::string(dict::memos_of(spec_.file)[f.memo].label);
    if (!use.empty() && w_.find(use) != 0) use += ":2";
    const int id = w_.add(control_kind(f.kind), use, {}, at);
    if (f.kind == FieldKind::Option) {
        int x = at.x + kGap;
        // Radios are placed left to right from kGap, each as wide as its text plus three
        // characters.
        for (const std::string& choice : f.choices) {
            const int width = text_width(choice) + 3 * kCharWidth;
            w_.add_radio(id, ansi(choice), ansi(choice), Rect{x, at.y + 3, width, kLine});
            x += width;
        }
    }
    // A picture control is created but never bound.
    if (f.kind == FieldKind::Picture) return id;
    Binding binding = f.value;
    if (f.kind == FieldKind::Memo) {
        // The memo as its text, without the blanks that fill its buffer after
        // a read, so that a body shown and taken back unchanged is unchanged.
        // Reached through the manager each time: the engine may replace its
        // memo buffers as it reads and writes.
        dict::FileManager* file = &use_.file();
        const std::size_t memo = f.memo;
        binding = Binding{[file, memo] { return Value{std::string(trim_right(file->memo(memo)))}; },
                          [file, memo](const Value& v) { file->memo(memo) = text_of(v); }};
    } else if (f.field) {
        // A dictionary field is bound to its bytes in this thread's record buffer for the field's
        // own file. Any other field keeps the binding given in the spec.
        binding = bind_record_field(dict::thread_records().bytes(f.field->file), *f.field);
    }
    w_.bind(id, std::move(binding), picture_of(f));
    return id;
}

// Fields are placed in spec order on a grid that starts inside the sheet, below its tab bar.
// Caption lines become headings on lines of their own. A beside field continues the current line,
// prompt_above puts the prompt on a line and the field on the next row, and any other field takes
// a row with the prompt on its left, at least as tall as its prompt lines.
void FormWindow::build() {
    w_.set_icon(spec_.icon);
    const int sheet = w_.add(ControlKind::Sheet, "?Sheet", {}, Rect{kMargin, kMargin, 0, 0});
    w_.add(ControlKind::Tab, "?Tab:1", ansi(spec_.tab), {}, sheet);
    Grid grid(kMargin + 2 * kGap, kMargin + kTabBar + kGap, spec_.prompt_width);

    form_.emplace(w_, store_);
    int first = 0;
    std::vector<int> headings;  // prompts on lines of their own
    for (const FormField& f : spec_.fields) {
        if (f.kind == FieldKind::Caption) {
            for (const std::string& line : f.prompt)
                headings.push_back(w_.add(ControlKind::Prompt, {}, ansi(line),
                                          grid.line(text_width(line), kTextLine)));
            continue;
        }
        const Rect size = size_of(f);
        const int prompt_lines = std::max<int>(1, static_cast<int>(f.prompt.size()));
        Rect prompt, place;
        // A row of text and buttons only without a prompt starts with its first note or button.
        bool row_start = false;
        if (f.kind == FieldKind::None) {
            const int w = widest(f.prompt);
            if (f.beside)
                prompt = grid.beside(w, prompt_lines * kTextLine);
            else if (!f.prompt.empty())
                prompt = grid.line(w, prompt_lines * kTextLine);
            else
                row_start = true;
        } else if (f.beside) {
            if (!f.prompt.empty()) prompt = grid.beside(widest(f.prompt), prompt_lines * kTextLine);
            place = grid.beside(size.w, size.h);
        } else if (f.prompt_above) {
            if (!f.prompt.empty()) prompt = grid.line(widest(f.prompt), prompt_lines * kTextLine);
            const Grid::Row row = grid.row(size.w, size.h);
            place = Rect{row.field.x, row.field.y, size.w, size.h};
        } else {
            const Grid::Row row = grid.row(size.w, std::max(size.h, prompt_lines * kTextLine));
            prompt = row.prompt;
            place = Rect{row.field.x, row.field.y, size.w, size.h};
        }
        const int id = add_field(f, place);
        for (std::size_t i = 0; i < f.prompt.size(); ++i) {
            // A prompt of a field that has a use is named after it with ":Prompt". A prompt of a
            // None row, or of a control without a use, gets no name.
            const int p = w_.add(
                ControlKind::Prompt,
                id == 0 || w_.control(id).use.empty() ? "" : w_.control(id).use + ":Prompt",
                ansi(f.prompt[i]),
                Rect{prompt.x, prompt.y + static_cast<int>(i) * kTextLine, prompt.w, kTextLine});
            // A prompt counts as a heading when it sits above its field, or when it stands alone:
            // a None row not beside anything, with no notes or buttons.
            const bool alone =
                f.kind == FieldKind::None && !f.beside && f.notes.empty() && f.buttons.empty();
            if (f.prompt_above || alone) headings.push_back(p);
        }
        // Only the first note or button of a prompt-less None row opens a new line; each one after
        // it goes beside.
        const auto next_place = [&](int width, int height) {
            const Rect r = row_start ? grid.line(width, height) : grid.beside(width, height);
            row_start = false;
            return r;
        };
        if (!f.notes.empty()) {
            const Rect notes =
                next_place(widest(f.notes), static_cast<int>(f.notes.size()) * kTextLine);
            for (std::size_t i = 0; i < f.notes.size(); ++i)
                w_.add(
                    ControlKind::Prompt, {}, ansi(f.notes[i]),
                    Rect{notes.x, notes.y + static_cast<int>(i) * kTextLine, notes.w, kTextLine});
        }
        if (f.kind == FieldKind::Display) displays_.push_back(id);
        for (const FormButton& b : f.buttons) {
            const int width = button_width(ansi(b.caption));
            const int bid = w_.add(
                ControlKind::Button, b.use, ansi(b.caption),
                f.buttons_below ? grid.below(width, kLine + 2) : next_place(width, kLine + 2));
            if (!b.tip.empty()) w_.set_tooltip(bid, ansi_lines(b.tip));
            field_buttons_.push_back(bid);
        }
        // Only entry-like controls over a dictionary field, and memos, are registered with the
        // form. The first of them gets the initial focus.
        const bool is_field = f.kind != FieldKind::Display && f.kind != FieldKind::Picture &&
                              (f.field || f.kind == FieldKind::Memo);
        if (is_field) {
            const std::string label = f.kind == FieldKind::Memo
                                          ? std::string(dict::memos_of(spec_.file)[f.memo].label)
                                          : std::string(f.field->label);
            form_->add_field(id, label, f.history);
            if (first == 0) first = id;
        }
    }
    // The tab's controls sit on the window over the sheet, which frames them.
    const int right = std::max(grid.right(), 360);
    const int bottom = grid.y();
    // A prompt on a line of its own may take the whole line: its text is
    // wider than the average characters it was measured by.
    for (int p : headings)
        w_.control(p).at.w = std::max(w_.control(p).at.w, right - w_.control(p).at.x);
    // The sheet is sized last, once the grid's extent is known, so that it frames every control
    // placed on it.
    w_.control(sheet).at = Rect{kMargin, kMargin, right - kMargin + kGap, bottom - kMargin};
    buttons_y_ = bottom + kGap;
    ok_ = w_.add(ControlKind::Button, "?OK", ansi("&OK"));
    if (!spec_.ok_tip.empty()) w_.set_tooltip(ok_, ansi_lines(spec_.ok_tip));
    cancel_ = w_.add(ControlKind::Button, "?Cancel", ansi("&Закрыть"));
    if (!spec_.help_text.empty()) help_ = w_.add(ControlKind::Button, "?Help", ansi("&Help"));
    lay_buttons();
    // The window holds the grid's width plus margins, and the button row plus a margin below it.
    w_.set_size(right + kMargin + kGap, buttons_y_ + kButtonHeight + kMargin);
    form_->set_ok(ok_);
    form_->set_cancel(cancel_);
    if (first != 0) w_.select(first);
}

void FormWindow::lay_buttons() {
    flow(w_, {ok_, cancel_, help_}, kMargin, buttons_y_);
}

void FormWindow::run() {
    if (!form_->start()) return;
    // A view request leaves the field buttons visible but disabled.
    if (form_->request() == Request::View)
        for (int b : field_buttons_)
            w_.disable(b);
    while (auto e = w_.accept()) {
        // The displays show their values again after every event, also after
        // the refresh of an opening or a focus regained.
        if (own_ && own_(*e)) {
            show_displays();
            continue;
        }
        const bool taken = form_->take(*e);
        // An accepted event the form did not take opens help for the Help button. For another
        // bound control, when the spec asks for it, it refreshes the form so values that depend on
        // it are computed again.
        if (!taken && e->kind == EventKind::Accepted && e->control != 0) {
            if (e->control == help_) {
                run_help_window(spec_.procedure + "_help", ansi(spec_.help_title),
                                ansi(spec_.help_text));
            } else if (spec_.refresh_after_value && w_.bound(e->control)) {
                // A value taken from a field: what depends on it is recomputed.
                form_->refresh();
            }
        }
        show_displays();
    }
}

void FormWindow::show_displays() {
    for (int id : displays_)
        w_.display(id);
}

}  // namespace fb::ui
