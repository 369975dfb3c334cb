/*
 * Keeps window procedures in a process-wide map from name to Procedure, guarded by one mutex, and
 * runs them either on the caller's thread or on a new desktop thread. Each lookup copies the
 * Procedure out under the lock and runs it only after the lock is released. A running procedure
 * can therefore register, look up or call other procedures without blocking on the same mutex.
 */
#include "ui/procedure.h"

#include <map>
#include <mutex>

#include "ui/desktop.h"
#include "ui/request.h"

namespace fb::ui {
namespace {

std::mutex g_mu;
std::map<std::string, Procedure>& table() {
    static std::map<std::string, Procedure> t;
    return t;
}

Procedure lookup(const std::string& name) {
    std::lock_guard lk(g_mu);
    auto it = table().find(name);
    // A missing name yields an empty Procedure, which has_procedure, call and start test for.
    return it == table().end() ? Procedure() : it->second;
}

}  // namespace

void register_procedure(const std::string& name, Procedure procedure) {
    std::lock_guard lk(g_mu);
    table()[name] = std::move(procedure);
}

void unregister_procedure(const std::string& name) {
    std::lock_guard lk(g_mu);
    table().erase(name);
}

bool has_procedure(const std::string& name) {
    return static_cast<bool>(lookup(name));
}

std::vector<std::string> procedure_names() {
    std::lock_guard lk(g_mu);
    std::vector<std::string> out;
    for (auto& [name, p] : table())
        out.push_back(name);
    return out;
}

bool call(const std::string& name, const std::string& argument) {
    Procedure p = lookup(name);
    if (!p) return false;
    p(argument);
    return true;
}

bool start(const std::string& name, const std::string& argument) {
    Procedure p = lookup(name);
    if (!p) return false;
    // The new thread takes the starter's request over (the starter's is cleared, as a
    // form clears it); what the procedure leaves is the last outcome.
    const Request r = request();
    set_request(Request::None);
    // The lambda captures the request by value, so the new thread keeps it after the starter's has
    // been cleared.
    desktop().start([p, argument, r] {
        set_request(r);
        p(argument);
        keep_outcome();
    });
    return true;
}

}  // namespace fb::ui
