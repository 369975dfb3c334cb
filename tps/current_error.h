// The current error of the calling thread: the outcome of the last engine
// operation it ran (code 0 after a success), with the extended code and text
// that errors 47 and 90 carry. Each thread keeps its own, so operations of one
// thread never overwrite what another thread reads.
#pragma once

#include <string>

#include "tps/error.h"

namespace fb::tps {

struct CurrentError {
    int code = 0;
    int extended_code = 0;
    std::string extended_text;
};

// Records the outcome of an operation as the thread's current error.
void set_current_error(const Status& status);
const CurrentError& current_error();

}  // namespace fb::tps
