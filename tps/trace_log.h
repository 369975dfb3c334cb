// The engine's trace log: lines about retried locks, off unless the program
// names where they go. Nothing is kept: each line goes to the sink at once.
#pragma once

#include <functional>
#include <string_view>

namespace fb::tps {

using TraceSink = std::function<void(std::string_view line)>;

// Turns tracing on (a sink) or off (an empty function); off at start.
void set_trace_sink(TraceSink sink);
bool tracing();
// Writes one line when tracing is on.
void trace(std::string_view line);

}  // namespace fb::tps
