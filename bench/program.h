// What every benchmark program shares: its command line of "--name value"
// options, its name at the head of the message that ends a failed run, and
// the time since a start.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fb::bench {

using Clock = std::chrono::steady_clock;

// Seconds from `start` until now.
double seconds_since(Clock::time_point start);

// Prints "<program>: <what>" on standard error and ends the run with exit code 2.
[[noreturn]] void die(const std::string& what);

// The options a program takes, each given by its name ("--rows") and where
// its value goes. Making one names the program in die()'s messages.
class CommandLine {
  public:
    // `usage` is what follows the program's name in its usage line.
    CommandLine(std::string program, std::string usage);

    // An option with no value.
    void flag(std::string name, bool& on);
    // An option followed by `count` values, handed to `take` as they stand.
    void option(std::string name, int count, std::function<void(char** values)> take);
    // An option followed by one whole number (decimal; what is not one reads as 0).
    void number(std::string name, std::uint32_t& value);
    void integer(std::string name, int& value);
    void text(std::string name, std::string& value);

    // Takes argv's options in order. An unknown one, or one whose values are
    // missing, prints the usage line on standard error and returns false.
    bool parse(int argc, char** argv) const;

  private:
    struct Option {
        std::string name;
        int count = 0;
        std::function<void(char**)> take;
    };
    std::string usage_;
    std::vector<Option> options_;
};

}  // namespace fb::bench
