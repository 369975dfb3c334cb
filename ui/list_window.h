// A list window declared by its controls table: caption and icon, the file,
// lines of captions and values above the list, one tab per sort order (a key
// each, with the locator on its first field, optionally limited to a range of
// that field),
// the columns (a field of the record or a value the window computes, shown
// through a picture, the layout table's unless given), the update form, the
// action buttons and which of them show at open, the window's own buttons
// beside them, an optional search area (check boxes, an option of search
// variants and the fragment, over one name field or left to the window's
// row preparation), optional read-only boxes under the list that show
// values of the highlighted row (with captions that may differ by tab, in
// one or more columns, or on a tab of their own after the sort orders' tabs),
// rows of totals right under the list (each total under its column), lines
// of captions and values under the list, message lines, close (its
// caption may differ by tab) and help. The list walks its rows without their memos and blobs; the
// row a form opens, the boxes show or a select hands over is read whole.
//
// The window uses its file for its lifetime, takes over the caller's request
// (the view request makes it view-only), and lays its controls out itself: a
// search area, the sheet with the list, the boxes, the message lines, and a
// row of buttons laid again whenever buttons are shown or hidden. A window's
// own rules come as hooks: what runs before each row is tested, the row
// preparation after the search filter, the refresh that decides its buttons
// (apply_mode() gives the maintenance and picking modes), what follows the
// highlighted row, the hand-over when a row is selected, and its own events.
//
//   ListWindow list(ListSpec{.procedure = "gtv_tab", ...});
//   list.on_refresh([&] { list.apply_mode(globals().LIST_MODE_GTV); });
//   list.on_select([] { globals().PICK_GTV = thread_records().GTV.KOD(); });
//   list.run();
//
// Use names: "?CurrentTab", "?Tab:N" (the boxes' own tab the last), "?Browse:1", "?NAME_P" (the
// fragment),
// "?Select", "?View", "?Insert", "?Change", "?Delete", "?Close", "?Help",
// "?Search" and "?ResetSearch"; the check boxes, the option, the boxes under
// the list (their captions "?X:Prompt"), the message lines and the window's
// own buttons by the use their spec gives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/file_layouts.h"
#include "dictionary/file_use.h"
#include "ui/binding.h"
#include "ui/browse.h"
#include "ui/control.h"
#include "ui/file_row_source.h"
#include "ui/request.h"
#include "ui/window.h"

namespace fb::ui {

// Texts in a spec are UTF-8; the window shows them as Windows-1251.
struct ListColumn {
    std::string header;
    const dict::FieldDef* field = nullptr;  // a field of the record buffer
    Binding value;                          // or a value the window computes
    std::string picture;                    // "" : the field's picture in the layout table
    Column::Align align = Column::Align::Left;
    int width = 0;  // layout units; 0: from the picture
};

struct ListTab {
    std::string caption;
    std::uint8_t key = 0;  // dict::key_number(keys::...)
    // The rows of a range of the key's first field only (whole numbers:
    // dates, codes), asked for whenever the list starts a walk; empty or
    // nothing: every row (FileRowSource::set_range).
    std::function<std::optional<KeyRange>()> range;
};

// A piece of a line above or under the list: a caption, or a value of the
// window shown through its picture (a display, shown again after every event).
// A caption right before a value takes the value's use name and ":Prompt".
struct ListLabel {
    std::string text;  // the caption, when there is no value
    std::string use;   // the display's use name ("?VX_OST")
    Binding value;
    std::string picture;
    int width = 0;  // layout units; 0: from the caption or the picture
};
using ListLine = std::vector<ListLabel>;

// A check box of the search area, bound to the window's variable (1 ticked, 0 not).
struct ListCheck {
    std::string use;  // "?N1"
    std::string caption;
    Binding value;
};

// An option of the search area: radios, each setting the bound variable to its value.
struct ListOption {
    struct Choice {
        std::string caption, value;
    };
    std::string use;  // "?n"
    std::string caption;
    std::vector<Choice> choices;
    Binding value;
};

// The search area: check boxes, an option, and the fragment with its two
// buttons. Search re-reads from the current row with what the area holds;
// reset clears the fragment, the boxes and the option (to 0), then
// re-reads.
struct ListSearch {
    // The field the fragment is looked for in; null: the window's row
    // preparation applies the fragment (fragment()) and the rest itself.
    const dict::FieldDef* name = nullptr;
    int width = 50;                   // characters of NAME_P
    std::vector<std::string> prompt;  // lines before the field; may be empty
    std::string search = "Поиск по фрагменту имени";
    std::string reset = "Сброс результатов поиска";
    std::vector<ListCheck> checks;     // a row of them above the fragment
    std::optional<ListOption> option;  // between the check boxes and the fragment
};

// A read-only box under the list showing a value of the highlighted row; one
// with neither field nor value is a caption alone, on a line of its own.
struct ListDetail {
    std::string use;     // "?N_GTV"
    std::string prompt;  // caption above the box
    // The caption on each tab (from the first), where it differs by tab; a
    // tab past the end shows `prompt`.
    std::vector<std::string> tab_prompts;
    const dict::FieldDef* field = nullptr;
    Binding value;  // used when `field` is null
    int lines = 3;  // of the box
};

// A message line above the buttons, showing a variable of the window.
struct ListMessage {
    std::string use;  // "?MESSAGE1"
    Binding value;
    std::string picture;  // "s50"
};

// A button of the window's own in the button row, after the actions and
// before close; its presses reach the window's events.
struct ListButton {
    std::string use, caption;
    std::vector<std::string> tip;
};

// A total in a row under the list, placed under its column and aligned as
// the column is; shown again after every event.
struct ListTotal {
    std::string use;  // "?OST_VT"
    int column = 0;   // of ListSpec::columns, from 0
    Binding value;
    std::string picture;  // "" : the column's
};

// A row of totals: its caption under the columns before the first total.
struct ListTotals {
    std::string caption;  // "АКТИВ:"
    std::vector<ListTotal> totals;
};

enum class ListAction { Select, View, Insert, Change, Delete };

struct ListSpec {
    std::string procedure, caption, icon;
    dict::FileId file = dict::FileId::SEC;
    std::vector<ListTab> tabs;
    std::vector<ListColumn> columns;
    std::string update;  // the update form's procedure
    std::optional<ListSearch> search;
    std::vector<ListLine> header;    // lines above the list (after the search area)
    std::vector<ListTotals> totals;  // rows right under the list, each total under its column
    std::vector<ListLine> footer;    // lines under the list (after the totals), before the boxes
    std::string details_heading;
    std::vector<ListDetail> details;
    int details_columns = 1;  // boxes side by side, row by row
    // Not empty: the boxes stand on a tab of their own with this caption,
    // after the sort orders' tabs, instead of under the list. Choosing it
    // shows the boxes of the row highlighted on the list, whose rows stay as
    // they were; a sort order's tab shows the list again.
    std::string details_tab;
    std::vector<ListMessage> messages;
    std::vector<ListButton> buttons;
    std::string select_caption = "&Выбрать";
    std::string view_caption = "&View";
    std::vector<ListAction> shown_at_open;  // the other actions are hidden at open
    std::vector<std::string> close_tip;
    // The close button's caption on each tab (from the first), where it
    // differs by tab; a tab past the end shows "&Закрыть".
    std::vector<std::string> close_captions;
    std::string help_title, help_text;  // a "&Help" button when the text is not empty
    int width = 720;                    // of the window
    int rows = 12;                      // the list's height in rows
};

class ListWindow {
  public:
    explicit ListWindow(ListSpec spec);
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;

    Window& window() { return w_; }
    Browse& browse() { return *browse_; }
    // The button of an action (0 when the window has none).
    int button(ListAction action) const;
    int close_button() const { return close_; }
    int help_button() const { return help_; }
    // The chosen tab, from 0.
    int tab() const;
    // The request the window took over from its caller when it opened.
    Request request() const { return request_; }
    // The fragment typed in the search field (Windows-1251, padded), "" without search.
    const std::string& fragment() const { return name_p_; }

    // Run for every row read, before the row is tested (the search filter,
    // then the row preparation): puts in force what the test relies on.
    void on_row_read(std::function<void()> before) { row_read_ = std::move(before); }
    // The window's own row preparation, after the search filter passed the
    // row: computes shown values; false leaves the row out.
    void on_prepare(std::function<bool()> prepare) { prepare_ = std::move(prepare); }
    // Run at every refresh (open, focus back) before the list reads: decides
    // the buttons. The buttons are laid again afterwards.
    void on_refresh(std::function<void()> refresh) { refresh_ = std::move(refresh); }
    // Run after every event but a timer tick, once the list has settled,
    // with the highlighted row read whole into the record buffer and
    // prepared (false: the list is empty or the row has gone): decides what
    // follows the chosen row. The boxes and message lines show afterwards,
    // and the buttons and the list's context menu follow what it shows.
    void on_highlight(std::function<void(bool row)> follow) { highlight_ = std::move(follow); }
    // Run when a row is selected, with the row in the record buffer, before
    // the list closes with response completed.
    void on_select(std::function<void()> hand_over);
    // The window's own events, before the list's: true when taken.
    void on_event(std::function<bool(const Event&)> take) { own_ = std::move(take); }

    // The list modes: 1 (maintenance) shows insert, change and delete; 2
    // (picking) shows insert and select and hides change and delete; any
    // other value changes nothing.
    void apply_mode(int mode);
    // Lays the button row out again (after the window showed or hid buttons).
    void lay_buttons();

    // Runs the event loop until the window closes.
    void run();

  private:
    struct Shown {
        int prompt = 0, box = 0;  // 0: none
    };

    void build();
    int build_search(int y);
    int build_lines(const std::vector<ListLine>& lines, int y);
    int build_totals(int y);
    // The boxes from (x, y) in `width`, on `page` (0: the window); returns their bottom.
    int build_details(int x, int y, int width, int page);
    void apply_tab_texts();
    bool prepare_row();
    void show_row();
    void after(const Event& e);
    void search(bool clear);

    ListSpec spec_;
    dict::FileUse use_;
    Window w_;
    FileRowSource source_;
    int sheet_ = 0, list_ = 0;
    int details_page_ = 0;    // the boxes' own tab, 0 none
    std::vector<int> lines_;  // the displays of the lines above and under the list, the totals
    std::optional<Browse> browse_;
    std::string name_p_;
    int name_p_entry_ = 0, search_ = 0, reset_ = 0;
    std::vector<int> checks_;  // by spec_.search->checks
    int option_ = 0;
    int select_ = 0, view_ = 0, insert_ = 0, change_ = 0, delete_ = 0, close_ = 0, help_ = 0;
    std::vector<int> own_buttons_;  // by spec_.buttons
    std::vector<Shown> details_;    // by spec_.details
    std::vector<int> messages_;     // by spec_.messages
    int buttons_y_ = 0;
    int texts_tab_ = -1;  // the tab whose captions show
    Request request_ = Request::None;
    std::function<void()> row_read_;
    std::function<bool()> prepare_;
    std::function<void()> refresh_;
    std::function<void(bool)> highlight_;
    std::function<bool(const Event&)> own_;
};

}  // namespace fb::ui
