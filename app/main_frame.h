// The main frame ("Main"): the application window that lives from start-up to
// exit. Its menu holds the printer set-up, the database path, exit and the
// start of the sign-in; its status bar shows the day and date (zone 1) and the
// time (zone 2), written again on every timer tick.
//
// Opening, in order: the procedure name is registered, FNM is opened and its
// first record read into the thread's buffer; the locale is applied twice, the
// second time with the collation sequence; the window opens; the locale is
// applied again with the keyboard aliases; the timer interval is put right; the
// status zones are written with the short day name, and once more, after the
// locale with aliases is applied again, with the full day name, which the first
// tick replaces.
#pragma once

#include <memory>

#include "app/fnm_access.h"
#include "app/sign_in.h"
#include "ui/window.h"

namespace fb::app {

inline constexpr const char* kMainFrameProcedure = "Main";

// The frame's timer interval in hundredths of a second: one outside 1..100
// becomes 100 (one tick a second).
int frame_timer_interval(int defined);

struct FrameDefinition {
    int timer = 100;  // hundredths of a second, as the frame's definition gives it
};

class MainFrame {
  public:
    explicit MainFrame(FrameDefinition definition = {});
    ~MainFrame();

    // Opens FNM and the window as described above (false when FNM could not
    // be opened and the program did not end).
    bool open();
    // The event loop; returns when the frame has closed.
    void run();

    ui::Window& window() { return window_; }

  private:
    void write_status(bool full_name);
    void start_sign_in();

    FrameDefinition definition_;
    FnmAccess fnm_;
    ui::Window window_;
    int printer_ = 0, path_ = 0, exit_ = 0, start_ = 0;
};

// The frame's procedure: open, run, close.
void run_main_frame(const FrameDefinition& definition = {});

}  // namespace fb::app
