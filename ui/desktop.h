// The process-wide desktop: every open window's input queue and published
// view, the procedure threads, the blocking dialogs, and the renderer.
//
// Invariants: a window belongs to the thread that opened it; each thread's
// windows form a stack and only the top one takes input (a modal call blocks
// only its own thread's windows). A thread counts as busy from the moment it
// is started (or opens its first window) until it waits for input on its top
// window or for a dialog's answer, or ends; wait_idle() returns when no
// thread is busy, which is how tests and scripts see a settled screen.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ui/dialog.h"
#include "ui/event.h"
#include "ui/renderer.h"
#include "ui/window_view.h"

namespace fb::ui {

// Per-thread set-up: called at the start and end of every thread the desktop
// starts (record buffers, file instances and managers of the thread).
struct ThreadHooks {
    std::function<void()> enter;
    std::function<void()> leave;
};

class Desktop {
  public:
    static Desktop& instance();

    void set_renderer(Renderer* renderer);
    void set_thread_hooks(ThreadHooks hooks);
    // Told the procedure name of the window on top of the calling thread each
    // time it changes ("" when the thread's last window closed).
    void set_procedure_name_hook(std::function<void(const std::string&)> hook);

    // --- Procedure side ---------------------------------------------------
    // Runs `body` on a new thread with the thread hooks around it.
    void start(std::function<void()> body);
    // Number of the calling thread (threads the desktop did not start get one
    // when they first open a window or ask a dialog).
    int thread_number();
    // Procedure name of the calling thread's top window ("" none).
    std::string current_procedure();

    WindowId open_window(const std::string& procedure);
    void publish(std::shared_ptr<WindowView> view);
    void close_window(WindowId id);
    // Next input for the window (the calling thread's top window). A timer
    // interval above 0 yields Timer inputs when the renderer ticks by the
    // clock. Nothing when the desktop is shutting down.
    std::optional<Input> wait_input(WindowId id, int timer_hundredths);
    // Blocks the calling thread until the dialog is answered; a shut-down
    // desktop answers Cancel / not confirmed.
    DialogAnswer ask(Dialog dialog);

    // --- Person side (renderers, the headless driver) --------------------
    // Queues an input; false when the window is not open.
    bool post(WindowId id, Input input);
    bool answer(std::uint64_t dialog_id, const DialogAnswer& answer);
    std::vector<ViewPtr> views() const;  // open windows, in opening order
    ViewPtr view(WindowId id) const;
    std::vector<Dialog> dialogs() const;  // waiting dialogs, oldest first
    // Whether `id` is its thread's top window (the one that takes input).
    bool takes_input(WindowId id) const;

    // Waits until no thread is busy; false when `timeout` passed first.
    bool wait_idle(std::chrono::milliseconds timeout);
    // Number of threads started by the desktop that have not ended.
    int running_threads() const;
    // Ends everything: every window's loop returns, every dialog is
    // cancelled, every started thread is joined. The desktop is usable again
    // afterwards.
    void shutdown();

  private:
    struct ThreadState;
    struct Slot {
        WindowId id = 0;
        ThreadState* thread = nullptr;
        std::string procedure;
        std::deque<Input> queue;
        ViewPtr view;
    };
    struct Started {
        std::thread thread;
        std::shared_ptr<bool> done;
    };

    Desktop() = default;
    ThreadState& state_locked();
    void recount_locked();
    void reap_locked(std::vector<std::thread>& out);

    mutable std::mutex mu_;
    std::condition_variable idle_cv_;
    Renderer* renderer_ = nullptr;
    ThreadHooks hooks_;
    std::function<void(const std::string&)> name_hook_;
    std::map<int, std::unique_ptr<ThreadState>> threads_;
    std::map<WindowId, Slot> windows_;
    std::deque<Dialog> dialogs_;
    std::vector<Started> started_;
    int next_thread_ = 1;
    WindowId next_window_ = 1;
    std::uint64_t next_dialog_ = 1;
    int busy_ = 0;
    int running_ = 0;
    bool shutting_down_ = false;
};

inline Desktop& desktop() {
    return Desktop::instance();
}

}  // namespace fb::ui
