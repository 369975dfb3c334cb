/*
 * Turns paths into one "/" spelling and takes their folder part, so the file systems compare and
 * look up paths alike.
 */
#include "platform/file_path.h"

namespace fb::platform {

std::string normalize_path(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\') c = '/';
        // Skipped when the output already ends in a separator, so "a//b\c" becomes "a/b/c".
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string parent_folder(std::string_view normalized_path) {
    auto slash = normalized_path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(normalized_path.substr(0, slash));
}

}  // namespace fb::platform
