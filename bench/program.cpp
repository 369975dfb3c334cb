/*
 * Shared helpers for the benchmark programs: wall-time measurement, a fatal exit, and a small
 * command-line parser. The CommandLine constructor records the program's name, which die then
 * prints before each message, so a CommandLine is best built before anything can die.
 */
#include "bench/program.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace fb::bench {

namespace {

// A function-local static, so die has a name ("bench") even before any CommandLine sets one.
std::string& program_name() {
    static std::string name = "bench";
    return name;
}

}  // namespace

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void die(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", program_name().c_str(), what.c_str());
    // Exit status 2, the same code the posting children return when they fail.
    std::exit(2);
}

CommandLine::CommandLine(std::string program, std::string usage)
    : usage_("usage: " + program + " " + usage) {
    program_name() = std::move(program);
}

void CommandLine::flag(std::string name, bool& on) {
    option(std::move(name), 0, [&on](char**) { on = true; });
}

void CommandLine::option(std::string name, int count, std::function<void(char**)> take) {
    options_.push_back({std::move(name), count, std::move(take)});
}

void CommandLine::number(std::string name, std::uint32_t& value) {
    option(std::move(name), 1, [&value](char** v) {
        value = static_cast<std::uint32_t>(std::strtoul(v[0], nullptr, 10));
    });
}

void CommandLine::integer(std::string name, int& value) {
    option(std::move(name), 1, [&value](char** v) { value = std::atoi(v[0]); });
}

void CommandLine::text(std::string name, std::string& value) {
    option(std::move(name), 1, [&value](char** v) { value = v[0]; });
}

bool CommandLine::parse(int argc, char** argv) const {
    for (int i = 1; i < argc; ++i) {
        const Option* found = nullptr;
        for (const Option& o : options_)
            if (argv[i] == o.name && i + o.count < argc) found = &o;
        if (found == nullptr) {
            std::fprintf(stderr, "%s\n", usage_.c_str());
            return false;
        }
        found->take(argv + i + 1);
        // Skips the values this option consumed, so they are not read as option names.
        i += found->count;
    }
    return true;
}

}  // namespace fb::bench
