// How the statement's scans show their progress on the request window: the
// request window runs on the same thread and waits for the statement it
// called, so it puts its redraw of N_W in force around the call, and the
// statement asks for it as its scans move on and once more when they end.
//
//   StatementProgressScope scope([&](bool final) { ... redraw N_W ... });
//   ui::call("wip_tab");
#pragma once

#include <functional>

namespace fb::reports {

// The calling thread's redraw while the scope lives (the one before it again
// afterwards).
class StatementProgressScope {
  public:
    explicit StatementProgressScope(std::function<void(bool final)> redraw);
    ~StatementProgressScope();
    StatementProgressScope(const StatementProgressScope&) = delete;
    StatementProgressScope& operator=(const StatementProgressScope&) = delete;

  private:
    std::function<void(bool)> redraw_;
    std::function<void(bool)>* previous_;
};

// Runs the calling thread's redraw, if any: `final` once a scan has ended.
void show_statement_progress(bool final);

}  // namespace fb::reports
