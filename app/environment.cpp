/*
 * Keeps one process-wide Environment behind a mutex: readers get a copy, and writers replace it.
 * ScopedEnvironment saves the current value and restores it on destruction, so scopes must end in
 * reverse order.
 */
#include "app/environment.h"

#include <mutex>

namespace fb::app {
namespace {

std::mutex g_mu;
Environment& current() {
    static Environment e;
    return e;
}

}  // namespace

void set_environment(Environment environment) {
    std::lock_guard lk(g_mu);
    current() = std::move(environment);
}

Environment environment() {
    std::lock_guard lk(g_mu);
    return current();
}

ScopedEnvironment::ScopedEnvironment(Environment environment) : previous_(app::environment()) {
    set_environment(std::move(environment));
}

ScopedEnvironment::~ScopedEnvironment() {
    set_environment(std::move(previous_));
}

}  // namespace fb::app
