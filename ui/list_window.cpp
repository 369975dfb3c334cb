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

constexpr int kRowHeight = 22;
constexpr int kDetailHeight = 3 * 18 + 8;

std::vector<std::uint8_t> keys_of(const std::vector<ListTab>& tabs) {
    std::vector<std::uint8_t> keys;
    for (const ListTab& t : tabs)
        keys.push_back(t.key);
    return keys;
}

Binding binding_of(const dict::FieldDef* field, const Binding& value) {
    if (!field) return value;
    return bind_record_field(dict::thread_records().bytes(field->file), *field);
}

std::string picture_of(const dict::FieldDef* field, const std::string& picture) {
    if (!picture.empty() || !field) return picture;
    return std::string(field->picture);
}

std::vector<std::string> ansi_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        out.push_back(ansi(l));
    return out;
}

}  // namespace

ListWindow::ListWindow(ListSpec spec)
    : spec_(std::move(spec)),
      use_(spec_.file),
      w_(spec_.procedure, ansi(spec_.caption)),
      source_(use_.file(), keys_of(spec_.tabs), spec_.row_memos) {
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
    return 0;
}

void ListWindow::build() {
    w_.set_icon(spec_.icon);
    const int width = spec_.width;
    int y = kMargin;

    if (spec_.search) {
        const ListSearch& s = *spec_.search;
        int x = kMargin;
        const int lines = static_cast<int>(s.prompt.size());
        for (int i = 0; i < lines; ++i) {
            const std::string& line = s.prompt[i];
            const std::string text = ansi(line);
            w_.add(ControlKind::Prompt, {}, text,
                   Rect{x, y + i * 18, static_cast<int>(text.size()) * kCharWidth, 18});
        }
        if (lines > 0) {
            int widest = 0;
            for (const std::string& line : s.prompt)
                widest = std::max(widest, static_cast<int>(ansi(line).size()) * kCharWidth);
            x += widest + kGap;
        }
        name_p_.assign(static_cast<std::size_t>(s.width), ' ');
        const int entry_width = std::min(width_for("s" + std::to_string(s.width), 360), 260);
        name_p_entry_ = w_.add(ControlKind::Entry, "?NAME_P", {}, Rect{x, y, entry_width, kLine});
        w_.bind(name_p_entry_, bind(name_p_), "s" + std::to_string(s.width));
        x += entry_width + kGap;
        search_ = w_.add(ControlKind::Button, "?Search", ansi(s.search),
                         Rect{x, y - 2, button_width(ansi(s.search)), kButtonHeight});
        x += button_width(ansi(s.search)) + kGap;
        reset_ = w_.add(ControlKind::Button, "?ResetSearch", ansi(s.reset),
                        Rect{x, y - 2, button_width(ansi(s.reset)), kButtonHeight});
        y += std::max(kButtonHeight, lines * 18) + kGap;
    }

    const int list_height = spec_.rows * kRowHeight + 26;
    sheet_ = w_.add(ControlKind::Sheet, "?CurrentTab", {},
                    Rect{kMargin, y, width - 2 * kMargin, kTabBar + list_height + 2 * kGap});
    for (std::size_t i = 0; i < spec_.tabs.size(); ++i)
        w_.add(ControlKind::Tab, "?Tab:" + std::to_string(i + 1), ansi(spec_.tabs[i].caption), {},
               sheet_);
    // One list serves every tab: it sits on the first page and re-reads in the chosen order.
    list_ = w_.add(
        ControlKind::List, "?Browse:1", {},
        Rect{kMargin + kGap, y + kTabBar + kGap, width - 2 * kMargin - 2 * kGap, list_height},
        sheet_);
    y += kTabBar + list_height + 3 * kGap;

    if (!spec_.details.empty()) {
        if (!spec_.details_heading.empty()) {
            w_.add(ControlKind::Prompt, {}, ansi(spec_.details_heading),
                   Rect{kMargin, y, width - 2 * kMargin, 18});
            y += 18 + kGap / 2;
        }
        for (const ListDetail& d : spec_.details) {
            if (!d.prompt.empty()) {
                w_.add(ControlKind::Prompt, {}, ansi(d.prompt),
                       Rect{kMargin, y, width - 2 * kMargin, 18});
                y += 18;
            }
            details_.push_back(w_.add(ControlKind::RichText, d.use, {},
                                      Rect{kMargin, y, width - 2 * kMargin, kDetailHeight}));
            y += kDetailHeight + kGap;
        }
    }

    buttons_y_ = y;
    select_ = w_.add(ControlKind::Button, "?Select", ansi(spec_.select_caption));
    view_ = w_.add(ControlKind::Button, "?View", ansi(spec_.view_caption));
    insert_ = w_.add(ControlKind::Button, "?Insert", ansi("&Добавить"));
    change_ = w_.add(ControlKind::Button, "?Change", ansi("&Изменить"));
    delete_ = w_.add(ControlKind::Button, "?Delete", ansi("&Удалить"));
    close_ = w_.add(ControlKind::Button, "?Close", ansi("&Закрыть"));
    if (!spec_.close_tip.empty()) w_.set_tooltip(close_, ansi_lines(spec_.close_tip));
    if (!spec_.help_text.empty()) help_ = w_.add(ControlKind::Button, "?Help", ansi("&Help"));
    for (ListAction a : {ListAction::Select, ListAction::View, ListAction::Insert,
                         ListAction::Change, ListAction::Delete}) {
        const bool shown = std::find(spec_.shown_at_open.begin(), spec_.shown_at_open.end(), a) !=
                           spec_.shown_at_open.end();
        w_.hide(button(a), !shown);
    }
    lay_buttons();
    w_.set_size(width, y + kButtonHeight + kMargin);

    browse_.emplace(w_, list_, source_);
    Browse& b = *browse_;
    b.set_sheet(sheet_);
    for (const ListColumn& c : spec_.columns) {
        const std::string picture = picture_of(c.field, c.picture);
        Column column{ansi(c.header), picture, c.width, c.align};
        if (column.width == 0) column.width = width_for(picture, 300);
        b.add_column(std::move(column), binding_of(c.field, c.value));
    }
    b.set_prepare([this] { return prepare_row(); });
    b.set_actions(Browse::Actions{
        .insert = insert_, .change = change_, .remove = delete_, .view = view_, .select = select_});
    b.set_update_procedure(spec_.update);
    b.set_page(spec_.rows, spec_.rows);
    b.take_request();
    w_.select(list_);
}

void ListWindow::on_select(std::function<void()> hand_over) {
    browse_->set_on_select(std::move(hand_over));
}

void ListWindow::apply_mode(int mode) {
    if (mode == 1) {
        for (int b : {insert_, change_, delete_})
            w_.unhide(b);
    } else if (mode == 2) {
        w_.unhide(insert_);
        w_.unhide(select_);
        w_.hide(change_);
        w_.hide(delete_);
    }
}

void ListWindow::lay_buttons() {
    flow(w_, {select_, view_, insert_, change_, delete_, close_, help_}, kMargin, buttons_y_);
}

bool ListWindow::prepare_row() {
    if (spec_.search && !trim_right(name_p_).empty()) {
        const dict::FieldDef& name = *spec_.search->name;
        const std::span<char> record = dict::thread_records().bytes(name.file);
        if (!dict::fragment_matches(dict::read_text(name, record.data()), name_p_)) return false;
    }
    return !prepare_ || prepare_();
}

void ListWindow::show_details() {
    if (details_.empty()) return;
    // The row's own values (a name looked up elsewhere) come from the preparation.
    const bool row = browse_->fetch_selected();
    if (row && prepare_) prepare_();
    for (std::size_t i = 0; i < details_.size(); ++i) {
        std::string text;
        if (row) {
            const ListDetail& d = spec_.details[i];
            text = std::string(trim_right(text_of(binding_of(d.field, d.value).get())));
        }
        w_.control(details_[i]).screen = std::move(text);
    }
}

void ListWindow::search(bool clear) {
    w_.update(name_p_entry_);
    if (clear) {
        name_p_.assign(name_p_.size(), ' ');
        w_.display(name_p_entry_);
    }
    browse_->reset_at_buffer();
}

void ListWindow::run() {
    while (auto e = w_.accept()) {
        if (e->kind == EventKind::Opened || e->kind == EventKind::Focus) {
            if (refresh_) refresh_();
            lay_buttons();
        }
        if (own_ && own_(*e)) {
            show_details();
            continue;
        }
        const bool pressed = e->kind == EventKind::Accepted && e->control != 0;
        if (pressed && (e->control == search_ || e->control == reset_)) {
            search(e->control == reset_);
        } else if (browse_->take(*e)) {
            // the list's own
        } else if (pressed && e->control == close_) {
            w_.close();
            continue;
        } else if (pressed && e->control == help_) {
            run_help_window(spec_.procedure + "_help", ansi(spec_.help_title),
                            ansi(spec_.help_text));
        }
        show_details();
    }
}

}  // namespace fb::ui
