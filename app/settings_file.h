// The settings-file object: the INI file "tamr.INI" in the working folder.
// The program keeps none of its own keys there; the object opens the file
// (creating it empty when missing), keeps what it holds, writes that back
// unchanged only if something had changed it, and closes it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace fb::app {

inline constexpr std::string_view kSettingsFileName = "tamr.INI";

class SettingsFile {
  public:
    // folder "" is the working folder.
    SettingsFile(platform::FileSystem& fs, std::string folder,
                 std::string_view name = kSettingsFileName);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // Opens the file, creating it empty when missing, and reads what it holds;
    // the engine's error code (0 success).
    int open();
    // Writes the file's text back when it was changed since it was read.
    int update();
    void close();

    bool is_open() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    const std::string& text() const { return text_; }

  private:
    platform::FileSystem& fs_;
    std::string path_;
    std::unique_ptr<platform::File> file_;
    std::string text_;
    bool changed_ = false;
};

}  // namespace fb::app
