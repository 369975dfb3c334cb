// Another copy of the benchmark program, started with its own arguments,
// whose standard output comes back through a pipe: for work that wants a
// fresh process (its own peak memory) or a second program on the same files.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace fb::bench {

struct ChildProcess {
    pid_t pid = -1;
    int out = -1;  // the reading end of its standard output
};

// Starts this program again with `argv` (its name first); it inherits the
// open file descriptors that are not close-on-exec. A failed pipe or fork
// ends the run (die()).
ChildProcess start_copy(const std::vector<std::string>& argv);

// Waits for the copy to end, with what it printed in `output`; false unless
// it ended with exit code 0.
bool finish_copy(const ChildProcess& child, std::string& output);

}  // namespace fb::bench
