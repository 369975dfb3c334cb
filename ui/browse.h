// The list (browse) over a RowSource: shows one page of rows in a list
// control and reads only that page plus a margin above and below; scrolling
// inside the margin reads nothing, further scrolling re-reads around the new
// top. Each tab of the list's sheet is one sort order; a locator on the
// order's first key field; a row-preparation hook that may skip rows; the
// insert, change, delete, view and select actions with their buttons and
// context-menu texts; the update form called with a request, then the list
// re-read and positioned on the affected record.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/binding.h"
#include "ui/control.h"
#include "ui/event.h"
#include "ui/request.h"
#include "ui/row_source.h"

namespace fb::ui {

class Window;

class Browse {
  public:
    struct Actions {
        int insert = 0, change = 0, remove = 0, view = 0, select = 0;  // button ids, 0 none
    };

    Browse(Window& window, int list, RowSource& source);

    // A column shown through its picture from a bound value of the record buffer.
    void add_column(Column column, Binding value);
    // Row preparation, run after every row read: computes shown values and
    // returns false to leave the row out (a search filter).
    void set_prepare(std::function<bool()> prepare) { prepare_ = std::move(prepare); }
    // The icon of the row in the buffer (file name, "" none).
    void set_icon(std::function<std::string()> icon) { icon_ = std::move(icon); }
    // The sheet whose tabs choose the sort order; a tab past the orders is a
    // page of its own, which leaves the rows as they are, as does the tab of
    // the order in force.
    void set_sheet(int sheet) { sheet_ = sheet; }
    void set_page(int rows, int margin);
    // Moving up from the first row or down from the last asks whether to go
    // on from the other end (messages 39 and 40); off by default.
    void set_wrap_question(bool ask) { wrap_question_ = ask; }
    void set_actions(Actions actions) { actions_ = actions; }
    void set_update_procedure(std::string name) { update_ = std::move(name); }
    // Run when a row is selected, with the row in the record buffer, before
    // the list closes (a hand-over of the picked value).
    void set_on_select(std::function<void()> hand_over) { on_select_ = std::move(hand_over); }
    // Opened with the view request: calls no update form (and answers cancelled).
    void set_view_only(bool view_only) { view_only_ = view_only; }
    bool view_only() const { return view_only_; }
    // Takes over the caller's request and clears it, as a list does when it
    // opens; the view request makes the list view-only. Returns the request.
    Request take_request();

    // Re-reads from the first row of the current order.
    void reset();
    // Re-reads the rows shown, keeping the page and the chosen row (or the
    // row after it when it has gone); also done when the window gets the
    // focus back.
    void refresh();
    // Re-reads around the row at `position` (or the one after it) and selects it.
    void reset_at(const Position& position);
    // Re-reads around the row now in the record buffer.
    void reset_at_buffer();
    // Puts the selected row into the record buffer; false when the list is empty
    // or the row has gone.
    bool fetch_selected();
    std::optional<Position> selected_position() const;
    bool selected() const { return selected_; }
    int page_rows() const { return page_; }
    // Rows held now (the shown page and the margins).
    int held_rows() const { return static_cast<int>(rows_.size()); }

    // The context menu offers the actions whose buttons show now (done
    // whenever the rows show; again after the window shows or hides buttons).
    void show_actions();

    // Handles the list's events; true when the event was the list's own.
    bool take(const Event& event);
    // Calls the update form with a request, then re-reads and positions.
    void call_form(Request request);

  private:
    struct Row {
        Position position;
        std::vector<std::string> cells;
        std::string icon;
    };
    enum class Start { First, Last, At };

    bool read(bool forward);
    bool read_start(Start start, const Position& position);
    Row capture();
    void load(Start start, const Position& position = {});
    // Re-reads and selects the row at `target` (or the one after it), keeping
    // the page that started at `old_top` when the row is on it.
    void show_at(const Position& target, const std::optional<Position>& old_top);
    // Moves the shown page; false when it could not move (an end of the file).
    bool scroll(int rows);
    void move_highlight(int rows);
    // The list's room changed (a renderer reported it): the page becomes that many rows.
    void fit(int rows);
    bool fetch_or_report();
    void show();
    bool action_shown(int button) const;
    void select_and_close();

    Window& w_;
    int list_;
    RowSource& source_;
    std::vector<Column> columns_;
    std::vector<Binding> values_;
    std::function<bool()> prepare_;
    std::function<std::string()> icon_;
    std::function<void()> on_select_;
    int sheet_ = 0;
    int page_ = 10;
    int margin_ = 10;
    Actions actions_;
    std::string update_;
    bool view_only_ = false;
    bool selected_ = false;
    bool wrap_question_ = false;
    std::deque<Row> rows_;
    int top_ = 0;  // index into rows_ of the first shown row
    int sel_ = 0;  // index of the selected row among the shown ones
};

}  // namespace fb::ui
