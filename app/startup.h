// The program's run from start to exit, as one plain sequence:
//
//   1. the program-wide variables are cleared (P_BAZA and the file names to
//      spaces); record buffers are per thread from the start;
//   2. the error reporter starts with a clear status on this thread;
//   3. the fuzzy matcher gets its options;
//   4. the settings file "tamr.INI" is opened;
//   5. this thread's dictionary objects are built, and every procedure thread
//      the desktop starts builds its own;
//   6. when the system shows window contents while dragging, that is
//      switched off, and remembered;
//   7. the main frame runs until it is closed;
//   8. the settings file is updated, dragging is switched back on if step 6
//      switched it off, the settings file is closed, the fuzzy matcher freed;
//   9. every procedure thread is ended (closing its files) and this thread's
//      objects are freed.
//
// An abnormal end after step 6 leaves dragging off: step 8 is the only place
// that restores it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/environment.h"
#include "app/fuzzy_matcher.h"
#include "platform/drag_setting.h"

namespace fb::app {

struct StartupOptions {
    Environment environment;                    // files and working folder
    platform::DragSetting* drag = nullptr;      // nullptr: the system's setting
    std::function<int()> run_frame;             // step 7; returns the exit status
    std::vector<std::string>* trace = nullptr;  // when given, receives one line per step
};

// Runs steps 1 to 9; returns what run_frame returned.
int run_program(const StartupOptions& options);

// The fuzzy matcher's options while the program runs (step 3 to step 8);
// nothing before or after.
const FuzzyMatcherOptions* fuzzy_matcher();

}  // namespace fb::app
