/*
 * Holds the rows read from a RowSource in a deque: the shown page plus up to a margin above and
 * below it. Each row is captured as its position, its cells formatted through the column pictures,
 * and an icon. load is the core step: it reads forward from an anchor row, then backward from it,
 * and places top_ and sel_. scroll, fit, show_at and the key handlers all re-anchor through load.
 * The source's record buffer is shared and every read moves it, so fetch_selected puts the
 * highlighted row back before a form is called or a row is selected.
 */
#include "ui/browse.h"

#include <algorithm>

#include "dictionary/error_reporter.h"
#include "ui/display_format.h"
#include "ui/procedure.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::ui {
namespace {

// Message numbers passed to ErrorReporter::raise: the row could not be fetched, start of file, end
// of file.
constexpr int kNotFound = 5;
constexpr int kStartOfFile = 39;
constexpr int kEndOfFile = 40;

}  // namespace

Browse::Browse(Window& window, int list, RowSource& source)
    : w_(window), list_(list), source_(source) {}

void Browse::add_column(Column column, Binding value) {
    columns_.push_back(std::move(column));
    values_.push_back(std::move(value));
    // The window is given the whole column list again after each addition.
    w_.set_columns(list_, columns_);
}

void Browse::set_page(int rows, int margin) {
    // The page is at least one row, and the margin is never negative.
    page_ = std::max(1, rows);
    margin_ = std::max(0, margin);
}

// Steps the source one row at a time, skipping rows the prepare hook rejects. The hook runs on
// every row read, rejected or not. Returns false at an end of the file.
bool Browse::read(bool forward) {
    for (;;) {
        if (!(forward ? source_.next() : source_.previous())) return false;
        if (!prepare_ || prepare_()) return true;
    }
}

bool Browse::read_start(Start start, const Position& position) {
    bool ok = start == Start::First  ? source_.first()
              : start == Start::Last ? source_.last()
                                     : source_.reposition(position);
    if (!ok) return false;
    if (!prepare_ || prepare_()) return true;
    // When the starting row is rejected, the search moves to the nearest accepted row: backward
    // from Last, forward from First or a position.
    return start == Start::Last ? read(false) : read(true);
}

// values_[i] belongs to columns_[i] because add_column pushes both together. The values are those
// of the row now in the record buffer.
Browse::Row Browse::capture() {
    Row r;
    r.position = source_.position();
    for (std::size_t i = 0; i < columns_.size(); ++i)
        r.cells.push_back(show_value(values_[i].get(), columns_[i].picture));
    if (icon_) r.icon = icon_();
    return r;
}

// Example with page 10 and margin 10. Start::Last on a million rows anchors at row 1000000 and
// reads nothing forward, so after is 1. wanted_before is then 10 + 9 = 19, and 19 rows are read
// back. rows_ holds 20 rows and the anchor index is 19. top_ becomes min(19, 20 - 10) = 10 and
// sel_ becomes 9, so the page shows rows 999991 to 1000000 with the last one highlighted.
void Browse::load(Start start, const Position& position) {
    rows_.clear();
    top_ = sel_ = 0;
    if (!read_start(start, position)) {
        // A position past the end falls back to the last page. When First or Last fails, nothing
        // is accepted, and an empty page is shown.
        if (start != Start::At || !read_start(Start::Last, {})) {
            show();
            return;
        }
        start = Start::Last;
    }
    Row anchor = capture();
    rows_.push_back(anchor);
    int after = 1;
    if (start != Start::Last)
        for (; after < page_ + margin_ && read(true); ++after)
            rows_.push_back(capture());
    int wanted_before = margin_ + std::max(0, page_ - after);
    int before = 0;
    // The forward reads moved the source, so it goes back to the anchor before reading backward.
    // This step also fills any short page from above.
    if (wanted_before > 0 && source_.reposition(anchor.position))
        for (; before < wanted_before && read(false); ++before)
            rows_.push_front(capture());
    int anchor_index = before;
    // The anchor goes to the top unless fewer than a page of rows follow it. In that case the page
    // ends on the last row held.
    top_ = std::min(anchor_index, std::max(0, static_cast<int>(rows_.size()) - page_));
    sel_ = anchor_index - top_;
    show();
}

void Browse::show() {
    int end = std::min(static_cast<int>(rows_.size()), top_ + page_);
    std::vector<std::vector<std::string>> shown;
    std::vector<std::string> icons;
    for (int i = top_; i < end; ++i) {
        shown.push_back(rows_[i].cells);
        icons.push_back(rows_[i].icon);
    }
    // The highlight is kept inside the rows actually shown.
    if (!shown.empty()) sel_ = std::clamp(sel_, 0, static_cast<int>(shown.size()) - 1);
    w_.set_rows(list_, std::move(shown), sel_, std::move(icons));
    show_actions();
}

void Browse::show_actions() {
    ControlView& list = w_.control(list_);
    list.popup.clear();
    const std::pair<int, const char*> items[] = {
        {actions_.insert, "&Добавить"}, {actions_.change, "&Изменить"},
        {actions_.remove, "&Удалить"},  {actions_.view, "&Просмотреть"},
        {actions_.select, "&Выбрать"},
    };
    for (auto [button, text] : items)
        if (action_shown(button)) list.popup.push_back({ansi(text), button});
}

bool Browse::action_shown(int button) const {
    // Id 0 means no button. Hidden buttons get no menu entry, and a view-only list offers only
    // select.
    if (button == 0 || !w_.visible(button)) return false;
    if (view_only_ && button != actions_.select) return false;
    return true;
}

Request Browse::take_request() {
    Request r = ui::take_request();
    // A view request makes call_form return without calling the update form.
    if (r == Request::View) view_only_ = true;
    return r;
}

void Browse::reset() {
    load(Start::First);
}

void Browse::refresh() {
    std::optional<Position> chosen = selected_position();
    if (!chosen) {
        reset();
        return;
    }
    // A chosen row exists only when rows_ is not empty, so rows_[top_] is valid here.
    show_at(*chosen, rows_[top_].position);
}

void Browse::reset_at(const Position& position) {
    load(Start::At, position);
}

void Browse::reset_at_buffer() {
    // When the buffer's record cannot be found again, the last page is shown.
    if (source_.reposition_buffer())
        load(Start::At, source_.position());
    else
        load(Start::Last);
}

std::optional<Position> Browse::selected_position() const {
    int i = top_ + sel_;
    if (i < 0 || i >= static_cast<int>(rows_.size())) return std::nullopt;
    return rows_[i].position;
}

bool Browse::fetch_selected() {
    auto p = selected_position();
    if (!p || !source_.fetch(*p)) return false;
    // fetch may land on another record. Comparing positions makes that count as the row having
    // gone.
    return source_.position() == *p;
}

// Example with 30 rows held and top_ at 10, page 10. k = 10 gives new_top 20, and 20 + 10 <= 30,
// so only top_ moves and nothing is read. k = 15 anchors on the held row 25 and reloads around it.
bool Browse::scroll(int k) {
    if (rows_.empty() || k == 0) return false;
    const Position old_top = rows_[top_].position;
    int new_top = top_ + k;
    int size = static_cast<int>(rows_.size());
    if (new_top >= 0 && new_top + page_ <= size) {
        top_ = new_top;
        show();
        return true;
    }
    // Out of the rows held: walk from the nearest held row, then re-read around it.
    Position anchor;
    if (new_top >= 0 && new_top < size) {
        anchor = rows_[new_top].position;
    } else if (k > 0) {
        if (!source_.reposition(rows_.back().position)) return false;
        anchor = rows_.back().position;
        // Each step past the last held row reads forward. At an end of the file the loop stops
        // early, and the anchor is the farthest row reached.
        for (int steps = new_top - (size - 1); steps > 0 && read(true); --steps)
            anchor = source_.position();
    } else {
        if (!source_.reposition(rows_.front().position)) return false;
        anchor = rows_.front().position;
        for (int steps = -new_top; steps > 0 && read(false); --steps)
            anchor = source_.position();
    }
    // load puts sel_ on the anchor, so the highlight's place on the page is restored afterwards;
    // show then clamps it.
    int keep = sel_;
    load(Start::At, anchor);
    sel_ = keep;
    show();
    // At the last page, scrolling down one re-anchors but load puts top_ on the same row again.
    // That returns false, which callers read as "could not move".
    return !rows_.empty() && rows_[top_].position != old_top;
}

void Browse::move_highlight(int k) {
    int shown = std::min(page_, static_cast<int>(rows_.size()) - top_);
    if (sel_ + k >= 0 && sel_ + k < shown) {
        sel_ += k;
        show();
        fetch_selected();
        return;
    }
    if (scroll(k)) {
        fetch_selected();
        return;
    }
    if (!wrap_question_ || rows_.empty()) return;
    // At an end of the file: go on from the other end when the person says so.
    if (dict::ErrorReporter::instance().raise(k > 0 ? kEndOfFile : kStartOfFile) !=
        dict::MessageLevel::None)
        return;
    load(k > 0 ? Start::First : Start::Last);
    fetch_selected();
}

void Browse::fit(int rows) {
    rows = std::max(1, rows);
    if (rows == page_) return;
    page_ = rows;
    if (rows_.empty()) return;
    const Position top = rows_[top_].position;
    std::optional<Position> chosen = selected_position();
    const int keep = sel_;
    load(Start::At, top);
    // Example: the chosen row at sel_ 9 and a new page of 4 rows gives sel_ 3.
    sel_ = std::min(keep, page_ - 1);  // when the chosen row is off the page, the nearest one
    if (chosen) {
        int end = std::min(static_cast<int>(rows_.size()), top_ + page_);
        for (int i = top_; i < end; ++i)
            if (rows_[i].position == *chosen) sel_ = i - top_;
    }
    show();
    fetch_selected();
}

bool Browse::fetch_or_report() {
    if (fetch_selected()) return true;
    // The list is empty or the row has gone (deleted elsewhere): say so and show what is there now.
    std::optional<Position> p = selected_position();
    dict::ErrorReporter::instance().raise(kNotFound);
    // Re-reading around the old position lands on the row after a deleted one.
    if (p)
        reset_at(*p);
    else
        reset();
    return false;
}

void Browse::show_at(const Position& target, const std::optional<Position>& old_top) {
    // When old_top is absent, the list was empty, and the target row is loaded directly.
    if (old_top) {
        // The page stays where it was when the row is on it.
        load(Start::At, *old_top);
        int end = std::min(static_cast<int>(rows_.size()), top_ + page_);
        for (int i = top_; i < end; ++i) {
            if (rows_[i].position == target) {
                sel_ = i - top_;
                show();
                return;
            }
        }
    }
    load(Start::At, target);
}

void Browse::call_form(Request request) {
    // No form is called for a view-only list or when no update procedure is set.
    if (view_only_ || update_.empty()) return;
    std::optional<Position> before = selected_position();
    std::optional<Position> top;
    if (!rows_.empty()) top = rows_[top_].position;
    // Insert needs no current row. The other requests stop here, after the not-found message, when
    // the selected row cannot be put back into the buffer.
    if (request != Request::Insert && !fetch_or_report()) return;
    set_request(request);
    call(update_);
    Response r = response();
    // The response is cleared so it does not carry over to the list's own answer.
    set_response(Response::None);
    if (r == Response::Completed) {
        // On the record the form saved, or the one after the record it deleted.
        if (source_.reposition_buffer())
            show_at(source_.position(), top);
        else
            load(Start::Last);
    } else if (before) {
        show_at(*before, top);
    } else {
        reset();
    }
    w_.display();
}

void Browse::select_and_close() {
    // selected_ is set so that the CloseRequest that follows keeps Completed instead of answering
    // Cancelled.
    if (!fetch_or_report()) return;
    if (on_select_) on_select_();
    selected_ = true;
    set_response(Response::Completed);
    w_.close();
}

bool Browse::take(const Event& e) {
    switch (e.kind) {
        case EventKind::Opened:
            // Returns false so the window goes on handling the opening as well.
            reset();
            return false;
        case EventKind::Scroll:
            if (e.control != list_) return false;
            scroll(e.number);
            return true;
        case EventKind::Rows:
            if (e.control != list_) return false;
            fit(e.number);
            return true;
        case EventKind::Locate:
            if (e.control != list_) return false;
            // When the sought row is rejected by prepare, the next accepted row is used. When
            // there is none, the last page is shown.
            if (source_.seek(e.text) && (!prepare_ || prepare_() || read(true)))
                load(Start::At, source_.position());
            else
                load(Start::Last);
            return true;
        case EventKind::Key:
            if (e.control != list_) return false;
            if (e.text == "Home") {
                load(Start::First);
                return true;
            }
            if (e.text == "End") {
                load(Start::Last);
                return true;
            }
            if (e.text == "Down" || e.text == "Up") {
                move_highlight(e.text == "Down" ? 1 : -1);
                return true;
            }
            // Enter is handled as an accept on the list.
            if (e.text == "Enter") return take(Event{EventKind::Accepted, list_});
            if (e.text == "PageDown" || e.text == "PageUp") {
                bool down = e.text == "PageDown";
                if (!scroll(down ? page_ : -page_) && !rows_.empty()) {
                    // No page further: the highlight goes to the first or last row.
                    sel_ = down ? std::min(page_, static_cast<int>(rows_.size()) - top_) - 1 : 0;
                    show();
                }
                fetch_selected();
                return true;
            }
            return false;
        case EventKind::NewSelection:
            if (e.control == list_) {
                // The renderer reports the index among the shown rows, which is what sel_ holds.
                sel_ = w_.selected_row(list_);
                fetch_selected();
                return true;
            }
            if (sheet_ != 0 && e.control == sheet_) {
                // A tab past the sort orders is a page of its own (the boxes of
                // the highlighted row), and the tab of the order in force (back
                // from such a page) changes nothing: the rows stay as they are.
                const int tab = w_.control(sheet_).tab;
                if (tab >= source_.orders() || tab == source_.order()) return true;
                source_.set_order(tab);
                reset();
                return true;
            }
            return false;
        case EventKind::Accepted:
            if (e.control == list_) {
                // Select wins when its button shows. Otherwise change, then view, each only when
                // its button shows and is enabled.
                if (action_shown(actions_.select))
                    select_and_close();
                else if (action_shown(actions_.change) && w_.enabled(actions_.change))
                    call_form(Request::Change);
                else if (action_shown(actions_.view) && w_.enabled(actions_.view))
                    call_form(Request::View);
                return true;
            }
            if (e.control == 0) return false;
            if (e.control == actions_.insert)
                call_form(Request::Insert);
            else if (e.control == actions_.change)
                call_form(Request::Change);
            else if (e.control == actions_.remove)
                call_form(Request::Delete);
            else if (e.control == actions_.view)
                call_form(Request::View);
            else if (e.control == actions_.select)
                select_and_close();
            else
                return false;
            return true;
        case EventKind::Focus:
            refresh();  // back from another window: what it changed shows
            return false;
        case EventKind::CloseRequest:
            // A list that was closed by selecting keeps its Completed response.
            if (!selected_) set_response(Response::Cancelled);
            return false;
        default:
            return false;
    }
}

}  // namespace fb::ui
