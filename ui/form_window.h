// An update form declared by its controls table: caption and icon, the file,
// the tab, and one row per field with its prompt (one or more lines), what it
// is bound to (a field of the record, a memo of it, or a window value), its
// kind (entry, display, multi-line text, option of radios, picture box), its
// picture (the layout table's unless given), the notes and buttons beside it
// (or the buttons in a column under it); then "&OK" with its tip, "&Закрыть"
// and "&Help". A prompt wider than the prompt column may take a line of its
// own above its field; a caption row is text alone, on lines of their own.
//
// The form uses its file for its lifetime and keeps the framework's rules
// (ui/update_form.h): the request's caption, priming an insert, the fields
// locked for a view, the accept-all pass and the file's checks before a save,
// the cancel question, the history key. In view mode the buttons beside the
// fields are disabled too. A value taken from a field refreshes the form
// (unless its FormSpec turns that off: the form then refreshes when it opens,
// gets the focus back and when its code asks), and the displays show their
// values again after every event. A window's own rules come as hooks: the
// refresh and its own events.
//
// Use names: a field's control is "?" and the field's label ("?SBY:NOM"), a
// memo's "?" and the memo's label ("?FBD:TDK"); a second control on the same
// field adds ":2"; a window value's is "?" and its name ("?SV"); a prompt's
// is its control's use and ":Prompt"; "?Sheet", "?Tab:1", "?OK", "?Cancel",
// "?Help"; a button beside a field the use its spec gives.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/file_layouts.h"
#include "dictionary/file_use.h"
#include "ui/binding.h"
#include "ui/file_record_store.h"
#include "ui/update_form.h"
#include "ui/window.h"

namespace fb::ui {

enum class FieldKind {
    Entry,    // one line
    Display,  // shown, never typed; not a field of the form (no history, no change check)
    Text,     // several lines
    Memo,     // several lines bound to a memo of the record
    Option,   // radios, one per choice (caption and value equal)
    Picture,  // a picture box of the given size; the window fills it
    Caption,  // no control: the prompt's lines alone, each across the form (a note under a field)
    None,     // no control of its own: its prompt (a line of text) and the
              // notes and buttons beside it, from the prompt column on
};

// Texts in a spec are UTF-8; the window shows them as Windows-1251.
struct FormButton {
    std::string use;  // "?LookupGTV"
    std::string caption;
    std::vector<std::string> tip;
};

struct FormField {
    std::vector<std::string> prompt;        // lines; may be empty
    const dict::FieldDef* field = nullptr;  // a field of the record buffer
    std::string variable;                   // or a window value's name ("SV") ...
    Binding value;                          // ... and its binding
    FieldKind kind = FieldKind::Entry;
    std::string picture;               // "" : the field's picture in the layout table
    std::vector<std::string> choices;  // Option
    std::vector<std::string> notes;    // lines beside the field
    std::vector<FormButton> buttons;   // beside the field (pickers, calendar, ...)
    int width = 0;                     // 0: from the picture
    int lines = 1;                     // Text, Memo: height in lines; Picture: height in units
    bool history = true;               // restored by Ctrl+H
    bool beside = false;               // on the previous field's row, to its right
    bool prompt_above = false;         // the prompt on a line of its own above the field
    bool buttons_below = false;        // the buttons in a column under the field
    std::size_t memo = 0;              // Memo: which memo of the record
    int max_chars = 0;                 // Memo: most characters
};

struct FormSpec {
    std::string procedure, caption, icon;
    dict::FileId file = dict::FileId::SEC;
    std::string tab;
    std::vector<FormField> fields;
    std::vector<std::string> ok_tip;
    std::string help_title, help_text;  // "&Help" shows the text
    int prompt_width = 170;
    bool refresh_after_value = true;  // a value taken from a field refreshes the form
};

class FormWindow {
  public:
    // Builds the window and takes over the caller's request.
    explicit FormWindow(FormSpec spec);
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    Window& window() { return w_; }
    UpdateForm& form() { return *form_; }
    Request request() const { return form_->request(); }
    dict::FileManager& file() { return use_.file(); }
    // A control by its use name ("?SBY:NOM", "?SV", "?LookupGTV"); 0 when none.
    int control(std::string_view use) const { return w_.find(use); }
    int ok() const { return ok_; }
    // Lays the row of "&OK", "&Закрыть" and "&Help" out again after the
    // window showed or hid one of them (a dialog that never shows "&OK").
    void lay_buttons();
    int cancel() const { return cancel_; }

    // Run at every refresh of the form: when it opens, gets the focus back,
    // after a value was taken from a field unless the FormSpec turns that off
    // (never during the accept-all pass).
    void on_refresh(std::function<void()> refresh);
    // The window's own events, before the form's: true when taken.
    void on_event(std::function<bool(const Event&)> take) { own_ = std::move(take); }

    // Starts the form (caption, priming, view locks) and runs its loop
    // until it closes.
    void run();

  private:
    void build();
    int add_field(const FormField& f, Rect at);
    void show_displays();

    FormSpec spec_;
    dict::FileUse use_;
    Window w_;
    FileRecordStore store_;
    std::optional<UpdateForm> form_;
    int ok_ = 0, cancel_ = 0, help_ = 0;
    int buttons_y_ = 0;
    std::vector<int> field_buttons_;
    std::vector<int> displays_;
    std::function<bool(const Event&)> own_;
};

}  // namespace fb::ui
