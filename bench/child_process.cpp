/*
 * Runs a second copy of the running executable with the given arguments and collects its standard
 * output. start_copy forks and execs the copy, and finish_copy drains the pipe and then waits for
 * the child, so each started copy needs exactly one finish_copy.
 */
#include "bench/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include "bench/program.h"

namespace fb::bench {

ChildProcess start_copy(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) die("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) die("fork failed");
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // On Linux, /proc/self/exe re-runs this same binary. If execv returns, the child exits
        // with 127, which finish_copy reports as false.
        execv("/proc/self/exe", args.data());
        _exit(127);
    }
    close(out[1]);
    return {pid, out[0]};
}

bool finish_copy(const ChildProcess& child, std::string& output) {
    output.clear();
    char buffer[256];
    ssize_t n;
    // End of file comes only after every write end is closed, which is why the parent closed its
    // own copy in start_copy before returning.
    while ((n = read(child.out, buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(n));
    close(child.out);
    int status = 0;
    return waitpid(child.pid, &status, 0) == child.pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace fb::bench
