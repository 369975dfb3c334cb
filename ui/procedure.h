// Window procedures by name, and the two ways of running one: a call on the
// caller's thread (modal: the caller's windows wait until it returns) and a
// start on a new thread of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fb::ui {

// A procedure's body: init, event loop, kill. The argument is optional text
// (most procedures take none).
using Procedure = std::function<void(const std::string& argument)>;

// Registers (or replaces) a procedure under its name ("sby_tab", "Updatejop").
void register_procedure(const std::string& name, Procedure procedure);
void unregister_procedure(const std::string& name);
bool has_procedure(const std::string& name);
std::vector<std::string> procedure_names();

// Runs the procedure on the calling thread and returns when it has ended;
// false when no procedure has that name.
bool call(const std::string& name, const std::string& argument = {});
// Runs the procedure on a new thread (with its own per-thread state); false
// when no procedure has that name.
bool start(const std::string& name, const std::string& argument = {});

}  // namespace fb::ui
