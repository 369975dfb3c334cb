/*
 * Builds and frees the calling thread's dictionary objects and tracks them with a thread-local
 * flag; thread_object_hooks hands both functions to the desktop for its procedure threads.
 */
#include "app/thread_objects.h"

#include "app/environment.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"

namespace fb::app {
namespace {

thread_local bool t_built = false;

}  // namespace

void build_thread_objects() {
    dict::ThreadRecords& r = dict::thread_records();
    // Every file's buffer is cleared before the managers are built, so a rebuilt thread starts
    // from blank records.
    for (dict::FileId f : dict::kAllFiles) {
        std::span<char> bytes = r.bytes(f);
        dict::clear_record(f, bytes.data());
    }
    dict::build_thread_managers(environment().files(), environment().folder);
    t_built = true;
}

void free_thread_objects() {
    dict::free_thread_managers();
    t_built = false;
}

bool thread_objects_built() {
    return t_built;
}

ui::ThreadHooks thread_object_hooks() {
    return ui::ThreadHooks{build_thread_objects, free_thread_objects};
}

}  // namespace fb::app
