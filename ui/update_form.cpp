/*
 * Drives one record's update form. The constructor takes over the pending request, start()
 * prepares the window for it, and take() routes OK, cancel, close requests, Ctrl+H, focus and open
 * events to save(), cancel(), the history lookup and the procedure's refresh. save() runs the
 * procedure's field acceptance, then the store's validation, then the store write the request
 * selects; any failure keeps the form open. initial_ holds the values that count as unchanged, and
 * cancel() compares against it before asking. A map shared by every thread, under a mutex, keeps
 * the last saved field values per procedure for Ctrl+H.
 */
#include "ui/update_form.h"

#include <map>
#include <mutex>

#include "dictionary/error_reporter.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::ui {
namespace {

// Message numbers for the error reporter; both questions go ahead only when raise() returns
// MessageLevel::None.
constexpr int kAddAnother = 3;
constexpr int kCancelQuestion = 10;
constexpr int kCannotDelete = 14;
constexpr int kCannotInsert = 23;
constexpr int kCannotChange = 41;

// The values each form procedure last saved, by field label (shared by all
// threads: the history key restores what the same form saved last anywhere).
std::mutex g_history_mu;
// Built on first use and shared by every form; each read or write holds g_history_mu.
std::map<std::string, std::map<std::string, Value>>& history() {
    static std::map<std::string, std::map<std::string, Value>> h;
    return h;
}

}  // namespace

// The request is taken in the initializer, so the caller must set it before building the form, and
// request() reads None afterwards.
UpdateForm::UpdateForm(Window& window, RecordStore& store)
    : w_(window), store_(store), request_(take_request()) {}

std::string UpdateForm::caption_of(Request request) {
    switch (request) {
        case Request::View:
            return ansi("Просмотр записи");
        case Request::Insert:
            return ansi("Запись будет добавлена");
        case Request::Change:
            return ansi("Запись будет изменена");
        case Request::Delete:
            return ansi("Запись будет удалена ???");
        default:
            return {};
    }
}

void UpdateForm::add_field(int control, std::string label, bool with_history) {
    fields_.push_back(Field{control, std::move(label), with_history});
}

std::vector<Value> UpdateForm::current_values() const {
    std::vector<Value> out;
    for (const Field& f : fields_)
        out.push_back(w_.value(f.control));
    return out;
}

bool UpdateForm::fields_changed() const {
    return current_values() != initial_;
}

// Skipped during the accept-all pass, so the procedure's field acceptance may call refresh()
// without running it; does nothing when no refresh was set.
void UpdateForm::refresh() {
    if (accepting_all_ || !refresh_) return;
    refresh_();
}

void UpdateForm::record_written() {
    take_as_unchanged();
    written_ = true;
}

bool UpdateForm::begin_insert() {
    if (!store_.prime()) return false;
    primed_ = true;
    return true;
}

bool UpdateForm::start() {
    // Refusals are checked before the caption or any priming; a refused view maps to 0 and is
    // passed over, so only insert, change and delete can be refused.
    for (Request r : refused_) {
        if (r != request_) continue;
        int refusal = r == Request::Insert   ? kCannotInsert
                      : r == Request::Change ? kCannotChange
                      : r == Request::Delete ? kCannotDelete
                                             : 0;
        if (refusal == 0) continue;
        dict::ErrorReporter::instance().raise(refusal);
        set_response(Response::Cancelled);
        w_.close();
        return false;
    }
    std::string caption = caption_of(request_);
    if (!caption.empty()) w_.set_caption(caption);
    if (request_ == Request::Insert && !begin_insert()) {
        set_response(Response::Cancelled);
        w_.close();
        return false;
    }
    if (request_ == Request::View)
        for (const Field& f : fields_)
            w_.set_read_only(f.control);
    w_.display();
    // Taken after display, so values the procedure set before start() count as unchanged.
    initial_ = current_values();
    return true;
}

void UpdateForm::remember_saved() {
    std::lock_guard lk(g_history_mu);
    auto& saved = history()[w_.procedure()];
    for (const Field& f : fields_)
        if (f.history) saved[f.label] = w_.value(f.control);
}

bool UpdateForm::save() {
    if (request_ == Request::View) {
        set_response(Response::Cancelled);
        w_.close();
        return true;
    }
    if (!w_.update()) return false;  // a text that does not read through its picture
    // The first field the procedure refuses stops the pass; the flag is cleared before the outcome
    // is used, so refresh() works again afterwards.
    accepting_all_ = true;
    bool accepted = true;
    for (const Field& f : fields_) {
        if (accept_ && !accept_(f.control)) {
            accepted = false;
            break;
        }
    }
    accepting_all_ = false;
    if (!accepted) return false;
    if (request_ != Request::Delete) {
        // validate() names the failing field by its label; the focus goes to the field with that
        // label, and a label no field has leaves the focus where it was. A delete skips this
        // check.
        if (auto failing = store_.validate()) {
            for (const Field& f : fields_)
                if (f.label == *failing) w_.select(f.control);
            w_.display();
            return false;
        }
    }
    bool done = request_ == Request::Insert   ? store_.insert()
                : request_ == Request::Change ? store_.change()
                : request_ == Request::Delete ? store_.remove()
                                              : false;
    if (!done) {
        // A write refused because the record changed elsewhere has read it
        // again: what the form computes from it follows.
        refresh();
        w_.display();
        return false;
    }
    if (request_ != Request::Delete) remember_saved();
    // Cleared after a successful write, so a later cancel does not give back a record that is
    // stored.
    primed_ = false;
    if (request_ == Request::Insert) {
        added_ = true;
        if (ask_another_ &&
            dict::ErrorReporter::instance().raise(kAddAnother) == dict::MessageLevel::None) {
            // Yes plus a successful prime keeps the form open on the new record with fresh initial
            // values; a failed prime closes with Completed. added_ stays true, so a later cancel
            // still answers Completed.
            if (begin_insert()) {
                refresh();
                w_.display();
                initial_ = current_values();
                return true;
            }
        }
    }
    set_response(Response::Completed);
    w_.close();
    return true;
}

bool UpdateForm::cancel() {
    w_.update();
    // update() runs first so that text typed but not yet taken into the variables counts as a
    // change; any answer other than None keeps the form open.
    if ((request_ == Request::Insert || request_ == Request::Change) && fields_changed()) {
        if (dict::ErrorReporter::instance().raise(kCancelQuestion) != dict::MessageLevel::None)
            return false;
    }
    if (primed_) store_.cancel_prime();
    primed_ = false;
    // A record added before (add another) or written by the procedure stays:
    // the caller re-reads its list.
    set_response(added_ || written_ ? Response::Completed : Response::Cancelled);
    w_.close();
    return true;
}

bool UpdateForm::take(const Event& e) {
    switch (e.kind) {
        case EventKind::Accepted:
            // The check against 0 keeps an unset ok_ or cancel_ from matching; take() returns true
            // only for these two buttons and the close request.
            if (e.control != 0 && e.control == ok_) return save(), true;
            if (e.control != 0 && e.control == cancel_) return cancel(), true;
            return false;
        case EventKind::CloseRequest:
            if (!cancel()) w_.refuse_close();
            return true;
        case EventKind::Key: {
            if (e.text != "Ctrl+H") return false;
            for (const Field& f : fields_) {
                // Only the event's own field is looked at, and only when it is registered for
                // history and the form is not a view; with nothing saved under its label the field
                // keeps its value.
                if (f.control != e.control || !f.history || request_ == Request::View) continue;
                std::lock_guard lk(g_history_mu);
                auto& saved = history()[w_.procedure()];
                auto it = saved.find(f.label);
                if (it == saved.end()) break;
                w_.set_value(f.control, it->second);
                w_.display(f.control);
                break;
            }
            return false;  // the procedure may act on the key as well
        }
        case EventKind::Focus:
        case EventKind::Opened:
            refresh();
            return false;
        default:
            return false;
    }
}

}  // namespace fb::ui
