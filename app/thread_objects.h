// The per-thread dictionary objects. Every thread that runs windows builds
// its own set when it starts and frees it when it ends: its record buffers
// (cleared) and the file and relation managers of each file
// (dictionary/thread_managers.h), built in the order SBY, FBD, BAL, FNM, JOP,
// SEC, STR, PRD, GTV, TVR; their files are closed when the set is freed.
#pragma once

#include "ui/desktop.h"

namespace fb::app {

// Builds (afresh) the calling thread's objects.
void build_thread_objects();
// Frees the calling thread's objects (closing its files).
void free_thread_objects();
// Whether the calling thread's objects are built.
bool thread_objects_built();

// The desktop's hooks around every procedure thread it starts.
ui::ThreadHooks thread_object_hooks();

}  // namespace fb::app
