// The benchmark's work on the engine: the JOP table opened as the program
// opens it (its own declaration, shared deny-none), rows added, read, changed
// and deleted through the open-table operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/side.h"

namespace fb::bench {

std::unique_ptr<Side> make_engine_side(const std::string& folder);

}  // namespace fb::bench
