/*
 * Builds a list window from its spec and runs its event loop. The constructor sets up the file
 * use, the window and a row source over the tabs' keys and ranges, then build() lays the controls
 * out top to bottom: search area, header lines, the sheet with its tabs and single list, an
 * optional boxes page, totals, footer, boxes under the list, messages and the button row. Each
 * build_* step takes the next free y and returns the y below what it placed. A Browse is then
 * attached with the columns, the row preparation and the action buttons. run() hands each event to
 * the window's own hook, the search buttons, the browse, close and help in turn, and after() then
 * refreshes tab texts, boxes, displays and buttons.
 */
#include "ui/list_window.h"

#include <algorithm>

#include "dictionary/fragment_search.h"
#include "dictionary/record_buffer.h"
#include "dictionary/thread_records.h"
#include "ui/help_window.h"
#include "ui/layout.h"
#include "ui/record_binding.h"
#include "ui/text.h"

namespace fb::ui {
namespace {

using namespace layout;

// The list's height is rows times this plus 26; 12 rows give 12 * 22 + 26 = 290.
constexpr int kRowHeight = 22;
constexpr int kOptionHeight = 46;  // a framed option: its caption, then a row of radios

// Measures the Windows-1251 text, one byte per character, so a 10-letter Cyrillic caption counts
// as 10 * kCharWidth, not its 20 UTF-8 bytes.
int text_width(std::string_view utf8_text) {
    return static_cast<int>(ansi(utf8_text).size()) * kCharWidth;
}

// Index i holds tab i's key; the constructor's set_range uses the same index.
std::vector<std::uint8_t> keys_of(const std::vector<ListTab>& tabs) {
    std::vector<std::uint8_t> keys;
    for (const ListTab& t : tabs)
        keys.push_back(t.key);
    return keys;
}

// A field wins over the value: it binds to that field's bytes in this thread's record buffer for
// the field's file.
Binding binding_of(const dict::FieldDef* field, const Binding& value) {
    if (!field) return value;
    return bind_record_field(dict::thread_records().bytes(field->file), *field);
}

// An explicit picture wins, then the field's picture; with neither the result is empty.
std::string picture_of(const dict::FieldDef* field, const std::string& picture) {
    if (!picture.empty() || !field) return picture;
    return std::string(field->picture);
}

// A column's width in layout units: its own, or what its picture needs.
int column_width(const ListColumn& c) {
    // A positive width is used even when a picture is given; build_totals and the Browse columns
    // both use this, so totals line up under their columns.
    return c.width > 0 ? c.width : width_for(picture_of(c.field, c.picture), 300);
}

std::vector<std::string> ansi_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        out.push_back(ansi(l));
    return out;
}

}  // namespace

// The initializers depend on member order in the class: spec_ is moved in first, then use_ and
// source_ read from it. Ranges are set by tab index before build() attaches the browse.
ListWindow::ListWindow(ListSpec spec)
    : spec_(std::move(spec)),
      use_(spec_.file),
      w_(spec_.procedure, ansi(spec_.caption)),
      source_(use_.file(), keys_of(spec_.tabs)) {
    for (std::size_t i = 0; i < spec_.tabs.size(); ++i)
        if (spec_.tabs[i].range) source_.set_range(static_cast<int>(i), spec_.tabs[i].range);
    build();
}

int ListWindow::button(ListAction action) const {
    switch (action) {
        case ListAction::Select:
            return select_;
        case ListAction::View:
            return view_;
        case ListAction::Insert:
            return insert_;
        case ListAction::Change:
            return change_;
        case ListAction::Delete:
            return delete_;
    }
    // Reached only for a value outside the enum; before build() every button is 0 too.
    return 0;
}

// Requires spec_.search to be set. Lays out a row of check boxes, the option frame with its
// radios, then the prompt lines, the fragment entry and the two buttons on one row.
int ListWindow::build_search(int y) {
    const ListSearch& s = *spec_.search;
    const int width = spec_.width;
    if (!s.checks.empty()) {
        int x = kMargin;
        for (const ListCheck& c : s.checks) {
            // Four extra characters leave room for the box beside the caption.
            const int w = text_width(c.caption) + 4 * kCharWidth;
            const int id = w_.add(ControlKind::Check, c.use, ansi(c.caption), Rect{x, y, w, kLine});
            w_.bind(id, c.value);
            checks_.push_back(id);
            x += w + kGap;
        }
        // The y moves down only when there were check boxes.
        y += kLine + kGap;
    }
    if (s.option) {
        const ListOption& o = *s.option;
        option_ = w_.add(ControlKind::Option, o.use, ansi(o.caption),
                         Rect{kMargin, y, width - 2 * kMargin, kOptionHeight});
        int x = kMargin + kGap;
        for (const ListOption::Choice& c : o.choices) {
            // Room for the round mark and a caption in a font wider than the average.
            const int w = text_width(c.caption) * 8 / 7 + 4 * kCharWidth;
            // Radios sit on the frame's bottom edge, under its caption.
            w_.add_radio(option_, ansi(c.caption), ansi(c.value),
                         Rect{x, y + kOptionHeight - kLine - 2, w, kLine});
            x += w + kGap;
        }
        w_.bind(option_, o.value);
        y += kOptionHeight + kGap;
    }
    int x = kMargin;
    const int lines = static_cast<int>(s.prompt.size());
    // Room for the prompt's longest line, with a margin: the window's
    // font is wider than the average character for some texts.
    int widest = 0;
    // Every prompt line gets the same width, so the entry starts right after the longest line;
    // each line is 18 units tall.
    for (const std::string& line : s.prompt)
        widest = std::max(widest, text_width(line) + 2 * kGap);
    for (int i = 0; i < lines; ++i)
        w_.add(ControlKind::Prompt, {}, ansi(s.prompt[i]), Rect{x, y + i * 18, widest, 18});
    x += widest;
    // The fragment is padded to s.width spaces and bound with the picture "s<width>"; all blanks
    // means no filter in prepare_row.
    name_p_.assign(static_cast<std::size_t>(s.width), ' ');
    // The width is what the picture needs, bounded by 360, then cut to at most 260.
    const int entry_width = std::min(width_for("s" + std::to_string(s.width), 360), 260);
    name_p_entry_ = w_.add(ControlKind::Entry, "?NAME_P", {}, Rect{x, y, entry_width, kLine});
    w_.bind(name_p_entry_, bind(name_p_), "s" + std::to_string(s.width));
    x += entry_width + kGap;
    search_ = w_.add(ControlKind::Button, "?Search", ansi(s.search),
                     Rect{x, y - 2, button_width(ansi(s.search)), kButtonHeight});
    x += button_width(ansi(s.search)) + kGap;
    reset_ = w_.add(ControlKind::Button, "?ResetSearch", ansi(s.reset),
                    Rect{x, y - 2, button_width(ansi(s.reset)), kButtonHeight});
    // Two prompt lines give 36, so the area ends below the taller of the buttons and the prompt
    // block.
    return y + std::max(kButtonHeight, lines * 18) + kGap;
}

// Each line starts at the left margin. A caption advances x by its width alone, a value by its
// width plus a gap; a value with no width gets what its picture needs, bounded by the room left to
// the right margin.
int ListWindow::build_lines(const std::vector<ListLine>& lines, int y) {
    for (const ListLine& line : lines) {
        int x = kMargin;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const ListLabel& l = line[i];
            if (!l.value) {
                const int w = l.width > 0 ? l.width : text_width(l.text) + kGap;
                // A caption right before a value is that value's prompt ("?DATA1:Prompt").
                std::string use = l.use;
                // Only a caption with no use of its own, followed by a value that has one, takes
                // the name: "?VX_OST" gives "?VX_OST:Prompt".
                if (use.empty() && i + 1 < line.size() && line[i + 1].value &&
                    !line[i + 1].use.empty())
                    use = line[i + 1].use + ":Prompt";
                w_.add(ControlKind::Prompt, use, ansi(l.text), Rect{x, y, w, kLine});
                x += w;
                continue;
            }
            const int w = l.width > 0 ? l.width : width_for(l.picture, spec_.width - x - kMargin);
            const int id = w_.add(ControlKind::Display, l.use, {}, Rect{x, y, w, kLine});
            w_.bind(id, l.value, l.picture);
            // These displays are shown again after every event.
            lines_.push_back(id);
            x += w + kGap;
        }
        y += kLine + kGap / 2;
    }
    return y;
}

// The list control starts at kMargin + kGap, and one more unit clears its frame, so each left edge
// here matches a list column.
int ListWindow::build_totals(int y) {
    // Where each column starts: the list's left edge, inside its frame.
    const int list_x = kMargin + kGap + 1;
    std::vector<int> left;
    int x = list_x;
    for (const ListColumn& c : spec_.columns) {
        left.push_back(x);
        x += column_width(c);
    }
    const auto in_range = [&](int column) {
        return column >= 0 && column < static_cast<int>(spec_.columns.size());
    };
    for (const ListTotals& row : spec_.totals) {
        // Starts at the right end of the last column, so a row whose totals are all out of range
        // lets its caption run that far.
        int first = x;
        for (const ListTotal& t : row.totals)
            if (in_range(t.column)) first = std::min(first, left[t.column]);
        if (!row.caption.empty())
            w_.add(
                ControlKind::Prompt, {}, ansi(row.caption),
                Rect{list_x, y, std::max(first - list_x - kGap, text_width(row.caption)), kLine});
        for (const ListTotal& t : row.totals) {
            // A total naming a column that does not exist is not shown.
            if (!in_range(t.column)) continue;
            const ListColumn& c = spec_.columns[t.column];
            const int id = w_.add(ControlKind::Display, t.use, {},
                                  Rect{left[t.column], y, column_width(c), kLine});
            w_.bind(id, t.value, t.picture.empty() ? picture_of(c.field, c.picture) : t.picture);
            w_.control(id).align = c.align;
            lines_.push_back(id);
        }
        y += kLine + kGap / 2;
    }
    // One more gap below the totals, only when there are any.
    return spec_.totals.empty() ? y : y + kGap;
}

int ListWindow::build_details(int left, int y, int width, int page) {
    if (!spec_.details_heading.empty()) {
        w_.add(ControlKind::Prompt, {}, ansi(spec_.details_heading), Rect{left, y, width, 18},
               page);
        y += 18 + kGap / 2;
    }
    // Boxes fill the columns row by row; a caption alone ends the row and takes one of its own.
    const int columns = std::max(1, spec_.details_columns);
    // Gaps sit only between columns: 600 units in 3 columns give (600 - 2 * kGap) / 3 each.
    const int column_width = (width - (columns - 1) * kGap) / columns;
    int column = 0, row_height = 0;
    // Moves y below the tallest box of the row, its caption and gap included, and restarts at
    // column 0; on an empty row it moves nothing.
    auto end_row = [&] {
        y += row_height;
        column = row_height = 0;
    };
    for (const ListDetail& d : spec_.details) {
        Shown shown;
        // A caption alone first ends the row in progress, then takes the full width.
        if (!d.field && !d.value) {
            end_row();
            shown.prompt =
                w_.add(ControlKind::Prompt, d.use, ansi(d.prompt), Rect{left, y, width, 18}, page);
            y += 18 + kGap / 2;
            details_.push_back(shown);
            continue;
        }
        const int x = left + column * (column_width + kGap);
        int top = y;
        // The caption control also exists when only tab_prompts are set, so apply_tab_texts has
        // one to relabel.
        if (!d.prompt.empty() || !d.tab_prompts.empty()) {
            shown.prompt = w_.add(ControlKind::Prompt, d.use + ":Prompt", ansi(d.prompt),
                                  Rect{x, top, column_width, 18}, page);
            top += 18;
        }
        // Three lines give 62 units; zero or fewer lines count as one.
        const int height = std::max(1, d.lines) * 18 + 8;
        shown.box =
            w_.add(ControlKind::RichText, d.use, {}, Rect{x, top, column_width, height}, page);
        // Measured from the row's top, so a box with a caption makes its row 18 taller.
        row_height = std::max(row_height, top + height + kGap - y);
        details_.push_back(shown);
        if (++column == columns) end_row();
    }
    // Ends a row left partly filled.
    end_row();
    return y;
}

void ListWindow::build() {
    w_.set_icon(spec_.icon);
    const int width = spec_.width;
    int y = kMargin;
    if (spec_.search) y = build_search(y);
    y = build_lines(spec_.header, y);

    const int list_height = spec_.rows * kRowHeight + 26;
    const int sheet_y = y;
    // The sheet holds the tab bar, the list and a gap above and below it.
    sheet_ = w_.add(ControlKind::Sheet, "?CurrentTab", {},
                    Rect{kMargin, y, width - 2 * kMargin, kTabBar + list_height + 2 * kGap});
    for (std::size_t i = 0; i < spec_.tabs.size(); ++i)
        w_.add(ControlKind::Tab, "?Tab:" + std::to_string(i + 1), ansi(spec_.tabs[i].caption), {},
               sheet_);
    // One list serves every sort order's tab: it sits on the first page and
    // re-reads in the chosen order.
    list_ = w_.add(
        ControlKind::List, "?Browse:1", {},
        Rect{kMargin + kGap, y + kTabBar + kGap, width - 2 * kMargin - 2 * kGap, list_height},
        sheet_);
    // Below the sheet, with one gap more after it.
    y += kTabBar + list_height + 3 * kGap;
    if (!spec_.details_tab.empty() && !spec_.details.empty()) {
        // The boxes on a page of their own; the sheet grows to hold them when they need more room.
        details_page_ = w_.add(ControlKind::Tab, "?Tab:" + std::to_string(spec_.tabs.size() + 1),
                               ansi(spec_.details_tab), {}, sheet_);
        // The boxes start inside the sheet below its tab bar, indented by a gap on each side.
        const int bottom = build_details(kMargin + 2 * kGap, sheet_y + kTabBar + kGap,
                                         width - 2 * kMargin - 4 * kGap, details_page_);
        Rect& sheet = w_.control(sheet_).at;
        // The sheet grows when the boxes reach past its bottom, and y moves below the grown sheet.
        sheet.h = std::max(sheet.h, bottom + kGap - sheet_y);
        y = std::max(y, sheet_y + sheet.h + kGap);
    }
    y = build_totals(y);
    y = build_lines(spec_.footer, y);

    // Page 0 places the boxes in the window itself.
    if (!spec_.details.empty() && details_page_ == 0)
        y = build_details(kMargin, y, width - 2 * kMargin, 0);
    for (const ListMessage& m : spec_.messages) {
        const int id = w_.add(ControlKind::Display, m.use, {},
                              Rect{kMargin, y, width_for(m.picture, width - 2 * kMargin), kLine});
        w_.bind(id, m.value, m.picture);
        messages_.push_back(id);
        y += kLine + kGap / 2;
    }

    // The buttons get their y here; lay_buttons places them along it.
    buttons_y_ = y;
    select_ = w_.add(ControlKind::Button, "?Select", ansi(spec_.select_caption));
    view_ = w_.add(ControlKind::Button, "?View", ansi(spec_.view_caption));
    insert_ = w_.add(ControlKind::Button, "?Insert", ansi("&Добавить"));
    change_ = w_.add(ControlKind::Button, "?Change", ansi("&Изменить"));
    delete_ = w_.add(ControlKind::Button, "?Delete", ansi("&Удалить"));
    for (const ListButton& b : spec_.buttons) {
        const int id = w_.add(ControlKind::Button, b.use, ansi(b.caption));
        if (!b.tip.empty()) w_.set_tooltip(id, ansi_lines(b.tip));
        own_buttons_.push_back(id);
    }
    close_ = w_.add(ControlKind::Button, "?Close", ansi("&Закрыть"));
    if (!spec_.close_tip.empty()) w_.set_tooltip(close_, ansi_lines(spec_.close_tip));
    if (!spec_.help_text.empty()) help_ = w_.add(ControlKind::Button, "?Help", ansi("&Help"));
    // Each action not listed in shown_at_open starts hidden.
    for (ListAction a : {ListAction::Select, ListAction::View, ListAction::Insert,
                         ListAction::Change, ListAction::Delete}) {
        const bool shown = std::find(spec_.shown_at_open.begin(), spec_.shown_at_open.end(), a) !=
                           spec_.shown_at_open.end();
        w_.hide(button(a), !shown);
    }
    // Puts the first tab's close caption in place before the button row is laid.
    apply_tab_texts();
    lay_buttons();
    // The height leaves room for the button row and the bottom margin.
    w_.set_size(width, y + kButtonHeight + kMargin);

    // The browse is made last, over the finished list control and the row source.
    browse_.emplace(w_, list_, source_);
    Browse& b = *browse_;
    b.set_sheet(sheet_);
    for (const ListColumn& c : spec_.columns) {
        const std::string picture = picture_of(c.field, c.picture);
        Column column{ansi(c.header), picture, column_width(c), c.align};
        b.add_column(std::move(column), binding_of(c.field, c.value));
    }
    // The browse asks prepare_row whether each row it reads is shown.
    b.set_prepare([this] { return prepare_row(); });
    b.set_actions(Browse::Actions{
        .insert = insert_, .change = change_, .remove = delete_, .view = view_, .select = select_});
    b.set_update_procedure(spec_.update);
    b.set_page(spec_.rows, spec_.rows);
    // Takes over the caller's request; request() returns it.
    request_ = b.take_request();
    // The list starts with the focus.
    w_.select(list_);
}

int ListWindow::tab() const {
    return w_.control(sheet_).tab;
}

// Does nothing while the tab is the one last applied; texts_tab_ starts at -1, so the first call
// always applies. With two tab prompts, the third tab shows the plain prompt.
void ListWindow::apply_tab_texts() {
    const int t = tab();
    if (t == texts_tab_) return;
    texts_tab_ = t;
    const auto at = [t](const std::vector<std::string>& texts, const std::string& otherwise) {
        return t >= 0 && t < static_cast<int>(texts.size()) ? texts[t] : otherwise;
    };
    for (std::size_t i = 0; i < details_.size(); ++i) {
        const ListDetail& d = spec_.details[i];
        // details_ runs parallel to spec_.details; only captions with tab_prompts change.
        if (details_[i].prompt != 0 && !d.tab_prompts.empty())
            w_.set_text(details_[i].prompt, ansi(at(d.tab_prompts, d.prompt)));
    }
    if (!spec_.close_captions.empty())
        w_.set_text(close_, ansi(at(spec_.close_captions, "&Закрыть")));
}

void ListWindow::on_select(std::function<void()> hand_over) {
    browse_->set_on_select(std::move(hand_over));
}

void ListWindow::apply_mode(int mode) {
    if (mode == 1) {
        // Only shows buttons; those hidden at open for other reasons stay hidden.
        for (int b : {insert_, change_, delete_})
            w_.unhide(b);
    } else if (mode == 2) {
        w_.unhide(insert_);
        w_.unhide(select_);
        w_.hide(change_);
        w_.hide(delete_);
    }
}

// The order is fixed: actions, own buttons, close, help.
void ListWindow::lay_buttons() {
    std::vector<int> row = {select_, view_, insert_, change_, delete_};
    row.insert(row.end(), own_buttons_.begin(), own_buttons_.end());
    row.push_back(close_);
    row.push_back(help_);
    flow(w_, row, kMargin, buttons_y_);
}

// Runs row_read_, then the fragment filter, then the window's preparation; the first false leaves
// the row out, and with no preparation a row that passed the filter is kept.
bool ListWindow::prepare_row() {
    if (row_read_) row_read_();
    // The filter applies only when the search names a field and the fragment is not blank.
    if (spec_.search && spec_.search->name && !trim_right(name_p_).empty()) {
        const dict::FieldDef& name = *spec_.search->name;
        const std::span<char> record = dict::thread_records().bytes(name.file);
        if (!dict::fragment_matches(dict::read_text(name, record.data()), name_p_)) return false;
    }
    return !prepare_ || prepare_();
}

void ListWindow::show_row() {
    bool any_box = false;
    for (const Shown& d : details_)
        any_box = any_box || d.box != 0;
    // With no boxes and no highlight hook, the highlighted row is not read.
    if (!any_box && !highlight_) return;
    // The row's own values (a name looked up elsewhere) come from the preparation.
    const bool row = browse_->fetch_selected();
    // The preparation runs again to compute the row's shown values; its result is not used here.
    if (row && prepare_) prepare_();
    if (highlight_) highlight_(row);
    for (std::size_t i = 0; i < details_.size(); ++i) {
        if (details_[i].box == 0) continue;
        std::string text;
        // With no row, every box is cleared.
        if (row) {
            const ListDetail& d = spec_.details[i];
            text = std::string(trim_right(text_of(binding_of(d.field, d.value).get())));
        }
        w_.control(details_[i].box).screen = std::move(text);
    }
}

void ListWindow::after(const Event& e) {
    if (e.kind == EventKind::Timer) return;  // a tick moves no row
    apply_tab_texts();
    // The boxes' own tab shows them in the list's place.
    if (details_page_ != 0) w_.hide(list_, tab() >= static_cast<int>(spec_.tabs.size()));
    show_row();
    for (int m : messages_)
        w_.display(m);
    for (int d : lines_)
        w_.display(d);
    lay_buttons();
    // Comes after the buttons are laid, so actions follow the row just shown.
    browse_->show_actions();
}

void ListWindow::search(bool clear) {
    // Reads what was typed into name_p_ first, so the filter sees it.
    w_.update(name_p_entry_);
    if (clear) {
        // Keeps the fragment's padded length; check boxes and the option go back to 0 and are
        // shown again.
        name_p_.assign(name_p_.size(), ' ');
        w_.display(name_p_entry_);
        for (int id : checks_) {
            w_.set_value(id, Value{0.0});
            w_.display(id);
        }
        if (option_ != 0) {
            w_.set_value(option_, Value{0.0});
            w_.display(option_);
        }
    }
    // The list re-reads from the current row with what the area now holds.
    browse_->reset_at_buffer();
}

void ListWindow::run() {
    // Ends when accept() gives nothing.
    while (auto e = w_.accept()) {
        if (e->kind == EventKind::Opened || e->kind == EventKind::Focus) {
            // On open and on focus back, the refresh hook decides the buttons, and the row is laid
            // again since it may show or hide some.
            if (refresh_) refresh_();
            lay_buttons();
        }
        // An event the window's own hook takes skips search, the list, close and help, but still
        // gets after().
        if (own_ && own_(*e)) {
            after(*e);
            continue;
        }
        const bool pressed = e->kind == EventKind::Accepted && e->control != 0;
        if (pressed && (e->control == search_ || e->control == reset_)) {
            search(e->control == reset_);
        } else if (browse_->take(*e)) {
            // the list's own
        } else if (pressed && e->control == close_) {
            // Closed without a record chosen: the caller is told so.
            if (!browse_->selected()) set_response(Response::Cancelled);
            w_.close();
            continue;
        } else if (pressed && e->control == help_) {
            run_help_window(spec_.procedure + "_help", ansi(spec_.help_title),
                            ansi(spec_.help_text));
        }
        after(*e);
    }
}

}  // namespace fb::ui
