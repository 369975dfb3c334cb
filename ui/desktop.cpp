/*
 * Keeps every procedure thread's stack of windows, each window's input queue and the open dialogs,
 * all guarded by the one mutex mu_. A procedure opens a window, publishes views of it, and blocks
 * in wait_input until post queues input; close_window drops it and queues Resumed for the window
 * now on top. ask blocks its thread until answer. busy_ counts threads that hold windows or
 * dialogs or were started here and are not waiting, so wait_idle can tell when all have settled.
 * Renderer and name-hook pointers are copied under the lock and called after it is released.
 */
#include "ui/desktop.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace fb::ui {

// Per-thread record owned by threads_ under its number; t_state on that thread points at it.
struct Desktop::ThreadState {
    int number = 0;
    bool started = false;  // started by the desktop and not yet ended
    bool waiting = false;
    WindowId waiting_window = 0;  // the window whose input it waits for, 0: a dialog
    std::vector<WindowId> stack;
    std::uint64_t dialog = 0;
    std::optional<DialogAnswer> answer;
    std::condition_variable cv;

    // Counts toward busy_ while started here, holding windows or asking a dialog; a thread that
    // only asked for its number is not counted.
    bool counted() const { return started || !stack.empty() || dialog != 0; }
};

namespace {
// Set by state_locked for threads the desktop did not start, and by the started thread's body for
// its own record.
thread_local void* t_state = nullptr;
}

Desktop& Desktop::instance() {
    static Desktop d;
    return d;
}

void Desktop::set_renderer(Renderer* renderer) {
    std::lock_guard lk(mu_);
    renderer_ = renderer;
}

void Desktop::set_thread_hooks(ThreadHooks hooks) {
    std::lock_guard lk(mu_);
    hooks_ = std::move(hooks);
}

void Desktop::set_procedure_name_hook(std::function<void(const std::string&)> hook) {
    std::lock_guard lk(mu_);
    name_hook_ = std::move(hook);
}

// Registers the calling thread on first use; mu_ must be held.
Desktop::ThreadState& Desktop::state_locked() {
    if (!t_state) {
        auto st = std::make_unique<ThreadState>();
        st->number = next_thread_++;
        t_state = st.get();
        threads_[st->number] = std::move(st);
    }
    return *static_cast<ThreadState*>(t_state);
}

// Busy means counted and not waiting; reaching zero wakes wait_idle.
void Desktop::recount_locked() {
    int busy = 0;
    for (auto& [n, st] : threads_)
        if (st->counted() && !st->waiting) ++busy;
    busy_ = busy;
    if (busy_ == 0) idle_cv_.notify_all();
}

// Moves the handles of threads that have set done out of started_, so start can join them after
// releasing mu_.
void Desktop::reap_locked(std::vector<std::thread>& out) {
    for (auto it = started_.begin(); it != started_.end();) {
        if (*it->done) {
            out.push_back(std::move(it->thread));
            it = started_.erase(it);
        } else {
            ++it;
        }
    }
}

// Registers the thread's record before the thread runs, so wait_idle called right after start
// already sees it busy.
void Desktop::start(std::function<void()> body) {
    std::vector<std::thread> finished;
    {
        std::lock_guard lk(mu_);
        reap_locked(finished);
        auto owned = std::make_unique<ThreadState>();
        ThreadState* st = owned.get();
        st->number = next_thread_++;
        st->started = true;
        threads_[st->number] = std::move(owned);
        ++running_;
        recount_locked();
        // Set under mu_ as the thread's last step, so a handle reaped by reap_locked belongs to a
        // thread that has left its body.
        auto done = std::make_shared<bool>(false);
        // Copied so that a later set_thread_hooks leaves this thread's enter and leave pair
        // unchanged.
        ThreadHooks hooks = hooks_;
        std::thread t([this, st, done, hooks, body = std::move(body)] {
            t_state = st;
            if (hooks.enter) hooks.enter();
            // Only std::exception is caught; the thread is then still unregistered like one that
            // returned.
            try {
                body();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "familybooks: procedure thread stopped: %s\n", e.what());
            }
            if (hooks.leave) hooks.leave();
            // The record goes only after leave has run, and t_state is cleared so it points at
            // nothing freed.
            std::lock_guard lk2(mu_);
            threads_.erase(st->number);
            t_state = nullptr;
            *done = true;
            --running_;
            recount_locked();
        });
        started_.push_back(Started{std::move(t), done});
    }
    // Joining happens outside the lock.
    for (auto& t : finished)
        t.join();
}

int Desktop::thread_number() {
    std::lock_guard lk(mu_);
    return state_locked().number;
}

// The procedure of the calling thread's top window, "" when it has none.
std::string Desktop::current_procedure() {
    std::lock_guard lk(mu_);
    ThreadState& st = state_locked();
    if (st.stack.empty()) return {};
    auto it = windows_.find(st.stack.back());
    return it == windows_.end() ? std::string() : it->second.procedure;
}

// Takes a new id and pushes it on the calling thread's stack. The owner's published view is copied
// with blocked set, leaving the shared earlier view unchanged, and the copy is sent to the
// renderer after unlocking.
WindowId Desktop::open_window(const std::string& procedure) {
    Renderer* renderer = nullptr;
    ViewPtr owner_view;
    std::function<void(const std::string&)> name_hook;
    WindowId id = 0;
    {
        std::lock_guard lk(mu_);
        ThreadState& st = state_locked();
        id = next_window_++;
        if (!st.stack.empty()) {
            Slot& owner = windows_.at(st.stack.back());
            if (owner.view) {
                auto blocked = std::make_shared<WindowView>(*owner.view);
                blocked->blocked = true;
                owner.view = blocked;
                owner_view = blocked;
            }
        }
        Slot slot;
        slot.id = id;
        slot.thread = &st;
        slot.procedure = procedure;
        windows_[id] = std::move(slot);
        st.stack.push_back(id);
        recount_locked();
        renderer = renderer_;
        name_hook = name_hook_;
    }
    if (renderer && owner_view) renderer->window_changed(owner_view);
    if (name_hook) name_hook(procedure);
    return id;
}

// Stamps the view from its thread's stack. For stack [3,5,8], view 5 gets blocked true and owner
// 3, view 8 blocked false and owner 5, and view 3 owner 0. A view of an unknown window is dropped.
void Desktop::publish(std::shared_ptr<WindowView> view) {
    Renderer* renderer = nullptr;
    {
        std::lock_guard lk(mu_);
        auto it = windows_.find(view->id);
        if (it == windows_.end()) return;
        ThreadState& st = *it->second.thread;
        view->thread = st.number;
        view->blocked = st.stack.empty() || st.stack.back() != view->id;
        auto pos = std::find(st.stack.begin(), st.stack.end(), view->id);
        view->owner = pos == st.stack.begin() || pos == st.stack.end() ? 0 : *(pos - 1);
        it->second.view = view;
        renderer = renderer_;
    }
    if (renderer) renderer->window_changed(view);
}

// Removes the window wherever it sits in the stack; the window now on top gets Resumed, and the
// name hook gets its procedure or "" when none is left.
void Desktop::close_window(WindowId id) {
    Renderer* renderer = nullptr;
    std::function<void(const std::string&)> name_hook;
    std::string now_on_top;
    {
        std::lock_guard lk(mu_);
        auto it = windows_.find(id);
        if (it == windows_.end()) return;
        ThreadState& st = *it->second.thread;
        st.stack.erase(std::remove(st.stack.begin(), st.stack.end(), id), st.stack.end());
        windows_.erase(it);
        if (!st.stack.empty()) {
            Slot& top = windows_.at(st.stack.back());
            top.queue.push_back(Input{InputKind::Resumed});
            now_on_top = top.procedure;
        }
        recount_locked();
        renderer = renderer_;
        name_hook = name_hook_;
    }
    if (renderer) renderer->window_closed(id);
    if (name_hook) name_hook(now_on_top);
}

// Queued input comes first. Otherwise the thread is marked waiting on this window and sleeps. The
// deadline is fixed at entry, so with 50 hundredths a spurious wake still yields Timer 500 ms
// after the call. Unknown windows and shutdown give nullopt.
std::optional<Input> Desktop::wait_input(WindowId id, int timer_hundredths) {
    std::unique_lock lk(mu_);
    auto it = windows_.find(id);
    if (it == windows_.end()) return std::nullopt;
    Slot& slot = it->second;
    ThreadState& st = *slot.thread;
    bool ticks = timer_hundredths > 0 && renderer_ && renderer_->real_timers();
    auto next_tick =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timer_hundredths * 10);
    for (;;) {
        if (shutting_down_) return std::nullopt;
        if (!slot.queue.empty()) {
            Input in = std::move(slot.queue.front());
            slot.queue.pop_front();
            return in;
        }
        st.waiting = true;
        st.waiting_window = id;
        recount_locked();
        bool timed_out = false;
        if (ticks)
            timed_out = st.cv.wait_until(lk, next_tick) == std::cv_status::timeout;
        else
            st.cv.wait(lk);
        // post has already cleared waiting; this covers a timeout or a spurious wake.
        if (st.waiting) {
            st.waiting = false;
            recount_locked();
        }
        st.waiting_window = 0;
        if (timed_out && slot.queue.empty() && !shutting_down_) return Input{InputKind::Timer};
    }
}

// Registers the dialog on the calling thread's top window (0 when it has none) and marks the
// thread waiting so it is not busy. It then blocks until answer or shutdown; shutdown returns a
// default DialogAnswer.
DialogAnswer Desktop::ask(Dialog dialog) {
    Renderer* renderer = nullptr;
    {
        std::lock_guard lk(mu_);
        if (shutting_down_) return DialogAnswer{};
        ThreadState& st = state_locked();
        dialog.id = next_dialog_++;
        dialog.thread = st.number;
        dialog.window = st.stack.empty() ? 0 : st.stack.back();
        st.dialog = dialog.id;
        st.answer.reset();
        st.waiting = true;
        st.waiting_window = 0;
        dialogs_.push_back(dialog);
        recount_locked();
        renderer = renderer_;
    }
    if (renderer) renderer->dialog_opened(dialog);
    DialogAnswer result;
    {
        std::unique_lock lk(mu_);
        ThreadState& st = state_locked();
        st.cv.wait(lk, [&] { return st.answer.has_value() || shutting_down_; });
        if (st.answer) result = *st.answer;
        st.answer.reset();
        st.dialog = 0;
        st.waiting = false;
        dialogs_.erase(std::remove_if(dialogs_.begin(), dialogs_.end(),
                                      [&](const Dialog& d) { return d.id == dialog.id; }),
                       dialogs_.end());
        recount_locked();
        renderer = renderer_;
    }
    if (renderer) renderer->dialog_closed(dialog.id);
    return result;
}

// Wakes the thread only if it waits on this very window; input for a window below the top stays
// queued until that window waits. Returns false for an unknown window.
bool Desktop::post(WindowId id, Input input) {
    std::lock_guard lk(mu_);
    auto it = windows_.find(id);
    if (it == windows_.end()) return false;
    ThreadState& st = *it->second.thread;
    it->second.queue.push_back(std::move(input));
    if (st.waiting && st.waiting_window == id) {
        st.waiting = false;
        recount_locked();
        st.cv.notify_all();
    }
    return true;
}

// Only the first answer to a dialog is taken; a second gets false.
bool Desktop::answer(std::uint64_t dialog_id, const DialogAnswer& answer) {
    std::lock_guard lk(mu_);
    for (auto& [n, st] : threads_) {
        if (st->dialog == dialog_id && !st->answer) {
            st->answer = answer;
            st->waiting = false;
            recount_locked();
            st->cv.notify_all();
            return true;
        }
    }
    return false;
}

std::vector<ViewPtr> Desktop::views() const {
    std::lock_guard lk(mu_);
    std::vector<ViewPtr> out;
    for (auto& [id, slot] : windows_)
        if (slot.view) out.push_back(slot.view);
    return out;
}

ViewPtr Desktop::view(WindowId id) const {
    std::lock_guard lk(mu_);
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.view;
}

// Lists only dialogs whose thread still waits unanswered.
std::vector<Dialog> Desktop::dialogs() const {
    std::lock_guard lk(mu_);
    std::vector<Dialog> out;
    for (auto& d : dialogs_) {
        auto it = threads_.find(d.thread);
        if (it != threads_.end() && it->second->dialog == d.id && !it->second->answer)
            out.push_back(d);
    }
    return out;
}

// True only for the top of its stack while no dialog is open.
bool Desktop::takes_input(WindowId id) const {
    std::lock_guard lk(mu_);
    auto it = windows_.find(id);
    if (it == windows_.end()) return false;
    const ThreadState& st = *it->second.thread;
    return !st.stack.empty() && st.stack.back() == id && st.dialog == 0;
}

bool Desktop::wait_idle(std::chrono::milliseconds timeout) {
    std::unique_lock lk(mu_);
    return idle_cv_.wait_for(lk, timeout, [&] { return busy_ == 0; });
}

int Desktop::running_threads() const {
    std::lock_guard lk(mu_);
    return running_;
}

// Loops because a thread being joined may start another. While shutting_down_ is set, wait_input
// returns nullopt and ask returns a default answer; clearing it at the end lets the desktop be
// used again.
void Desktop::shutdown() {
    for (;;) {
        std::vector<std::thread> threads;
        {
            std::lock_guard lk(mu_);
            shutting_down_ = true;
            for (auto& [n, st] : threads_)
                st->cv.notify_all();
            for (auto& s : started_)
                threads.push_back(std::move(s.thread));
            started_.clear();
        }
        if (threads.empty()) break;
        for (auto& t : threads)
            if (t.joinable()) t.join();
    }
    std::lock_guard lk(mu_);
    shutting_down_ = false;
    recount_locked();
}

}  // namespace fb::ui
