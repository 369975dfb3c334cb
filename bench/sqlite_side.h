// The benchmark's yardstick: the same JOP rows in an SQLite table with the
// same columns and the five equivalent indexes, in its durable default
// (rollback journal, synchronous=FULL).
#pragma once

#include <memory>
#include <string>

#include "bench/side.h"

namespace fb::bench {

std::unique_ptr<Side> make_sqlite_side(const std::string& folder);

}  // namespace fb::bench
