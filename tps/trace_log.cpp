// The trace log's one process-wide sink; see trace_log.h.
#include "tps/trace_log.h"

#include <atomic>
#include <mutex>

namespace fb::tps {

namespace {

std::mutex g_mutex;
TraceSink g_sink;
std::atomic<bool> g_on{false};

}  // namespace

void set_trace_sink(TraceSink sink) {
    std::lock_guard lock(g_mutex);
    g_on = static_cast<bool>(sink);
    g_sink = std::move(sink);
}

bool tracing() {
    return g_on.load();
}

void trace(std::string_view line) {
    if (!g_on.load()) return;
    std::lock_guard lock(g_mutex);
    if (g_sink) g_sink(line);
}

}  // namespace fb::tps
