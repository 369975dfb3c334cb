/*
 * Runs the program's steps in a fixed order around the main frame and undoes them afterwards,
 * writing one trace line per step when a trace vector is given. Only the drag change is
 * remembered, so only a switch made by this run gets undone.
 */
#include "app/startup.h"

#include <memory>

#include "app/settings_file.h"
#include "app/thread_objects.h"
#include "dictionary/error_reporter.h"
#include "dictionary/globals.h"
#include "ui/desktop.h"

namespace fb::app {
namespace {

// Non-null only from step 3 until the reset after the frame closes; this is what fuzzy_matcher()
// reports.
std::unique_ptr<FuzzyMatcherOptions> g_fuzzy;

void note(const StartupOptions& o, const std::string& line) {
    if (o.trace) o.trace->push_back(line);
}

}  // namespace

const FuzzyMatcherOptions* fuzzy_matcher() {
    return g_fuzzy.get();
}

int run_program(const StartupOptions& o) {
    platform::DragSetting& drag = o.drag ? *o.drag : platform::system_drag_setting();

    dict::globals().clear();
    note(o, "globals cleared");

    dict::ErrorReporter::instance().clear_context();
    note(o, "error reporter");

    g_fuzzy = std::make_unique<FuzzyMatcherOptions>();
    note(o, "fuzzy matcher");

    set_environment(o.environment);
    SettingsFile settings(o.environment.files(), o.environment.folder);
    settings.open();  // holds nothing of ours: a file that cannot be opened costs nothing
    note(o, "settings file");

    ui::desktop().set_thread_hooks(thread_object_hooks());
    build_thread_objects();
    note(o, "thread objects");

    bool drag_switched_off = false;
    // Only a switch that the setting reports as made is restored later.
    if (drag.full_window_drag()) drag_switched_off = drag.set_full_window_drag(false);
    note(o, drag_switched_off ? "drag switched off" : "drag left alone");

    const int status = o.run_frame ? o.run_frame() : 0;
    note(o, "frame closed");

    settings.update();
    if (drag_switched_off) drag.set_full_window_drag(true);
    settings.close();
    g_fuzzy.reset();
    note(o, drag_switched_off ? "drag restored, settings closed" : "settings closed");

    // Shutting the desktop down first ends the procedure threads while the hooks are still set, so
    // each thread frees its own objects. Only after that are the hooks removed and this thread's
    // objects freed.
    ui::desktop().shutdown();
    ui::desktop().set_thread_hooks({});
    free_thread_objects();
    note(o, "threads ended");
    return status;
}

}  // namespace fb::app
