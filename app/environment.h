// Where the program keeps its own settings files: the file system and the
// working folder in which FNM.DAT and tamr.INI lie. Start-up sets it once;
// tests put an in-memory file system and a folder of their own there.
#pragma once

#include <string>

#include "platform/file.h"

namespace fb::app {

struct Environment {
    platform::FileSystem* fs = nullptr;  // nullptr: the operating system's files
    std::string folder;                  // "" : the working folder

    platform::FileSystem& files() const { return fs ? *fs : platform::os_file_system(); }
};

void set_environment(Environment environment);
Environment environment();

// Sets an environment for the lifetime of the object, then restores the one before.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(Environment environment);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    Environment previous_;
};

}  // namespace fb::app
