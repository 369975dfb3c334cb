// Path spelling shared by the file systems: both "\" and "/" separate folders
// (stored paths written with "\" keep working), so every path is turned into
// the "/" form before it reaches the operating system.
#pragma once

#include <string>
#include <string_view>

namespace fb::platform {

// "\" becomes "/", runs of separators become one, a trailing separator is
// dropped (except for the root "/"). Nothing else changes: no case folding,
// no resolution of "." or "..".
std::string normalize_path(std::string_view path);

// The folder part of a normalized path: "" for a bare name (the working
// folder), "/" for a name directly under the root.
std::string parent_folder(std::string_view normalized_path);

}  // namespace fb::platform
