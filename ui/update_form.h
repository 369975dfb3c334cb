// The update form over one record: takes over the caller's request (and
// clears it), shows the caption of the request, primes the record for an
// insert, makes the fields read-only for a view; OK accepts every field (the
// procedure's own field acceptance, then the file's field checks; a failure
// puts the focus on its field and keeps the form open) and saves by the
// request (a save the store refuses keeps the form open and refreshes it,
// since the store may have read the record again); cancel asks the cancel question (message 10)
// when an insert or a change has changed fields (a record the procedure wrote itself meanwhile,
// such as a posting, stays and counts as saved). Ctrl+H in a field registered for history restores
// the value the same form last saved in it. A form may refuse requests it does not serve and may
// offer to add another record after an insert.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/binding.h"
#include "ui/event.h"
#include "ui/record_store.h"
#include "ui/request.h"

namespace fb::ui {

class Window;

class UpdateForm {
  public:
    // Takes over the request now (request and response are cleared).
    UpdateForm(Window& window, RecordStore& store);

    Request request() const { return request_; }
    void set_ok(int button) { ok_ = button; }
    void set_cancel(int button) { cancel_ = button; }
    // Requests the form serves (all by default). A form called with insert,
    // change or delete that it does not serve says so (messages 23, 41, 14)
    // and closes with response cancelled.
    void refuse(Request request) { refused_.push_back(request); }
    // After a record is added, ask whether to add another (message 3): yes
    // keeps the form open on a freshly primed record.
    void set_ask_another(bool ask) { ask_another_ = ask; }
    // A field of the record: its label ("SBY:NAME") names it in the file's
    // field checks; with `history` Ctrl+H restores its last saved value.
    void add_field(int control, std::string label, bool history = true);
    // The procedure's own acceptance of one field in the accept-all pass:
    // false stops the pass (it has put the focus where it wants it).
    void set_field_acceptance(std::function<bool(int control)> accept) {
        accept_ = std::move(accept);
    }
    // The procedure's refresh; refresh() skips it during the accept-all pass.
    void set_refresh(std::function<void()> refresh) { refresh_ = std::move(refresh); }
    void refresh();
    bool accepting_all() const { return accepting_all_; }
    // The values shown now count as unchanged: the cancel question asks only
    // about changes made after this (defaults a procedure fills in as it opens).
    void take_as_unchanged() { initial_ = current_values(); }
    // The record as the form shows it has been written by the procedure's own
    // rule (an operation posted from its form): from now on the cancel
    // question asks only about changes made after that write, and cancel
    // answers completed, since the stored record has changed.
    void record_written();

    // Sets the caption, primes an insert, locks fields for a view and
    // remembers the values shown; false when priming failed (the form has
    // then closed with response cancelled).
    bool start();
    // Handles the form's own events; true when the event was the form's.
    bool take(const Event& event);
    // What OK does: false when the form stays open.
    bool save();
    // What cancel does: false when the person chose to stay.
    bool cancel();
    bool fields_changed() const;

    // Captions by request: "Просмотр записи", "Запись будет добавлена", ...
    static std::string caption_of(Request request);

  private:
    struct Field {
        int control;
        std::string label;
        bool history;
    };
    std::vector<Value> current_values() const;
    bool begin_insert();
    void remember_saved();

    Window& w_;
    RecordStore& store_;
    Request request_;
    int ok_ = 0, cancel_ = 0;
    std::vector<Field> fields_;
    std::vector<Value> initial_;
    std::function<bool(int)> accept_;
    std::function<void()> refresh_;
    bool accepting_all_ = false;
    bool primed_ = false;
    bool ask_another_ = false;
    bool added_ = false;    // a record was added by this form (it answers completed)
    bool written_ = false;  // the procedure wrote the record (it answers completed)
    std::vector<Request> refused_;
};

}  // namespace fb::ui
