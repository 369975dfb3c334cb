// The open-file chooser's filter in Qt's form. Procedures give it as pairs of
// a description and its patterns, all separated by '|', the patterns of one
// pair by ';' ("Pictures|*.jpg;*.bmp|All|*.*"); Qt wants each pair as the
// description followed by its patterns in parentheses, separated by blanks,
// and the pairs separated by ";;" ("Pictures (*.jpg *.bmp);;All (*.*)"). A
// filter without '|' is one list of patterns. Descriptions stay as they are,
// blanks included; a description without patterns is left out.
#pragma once

#include <QString>
#include <string_view>

namespace fb::uiqt {

// `filter` is Windows-1251 text.
QString qt_file_filter(std::string_view filter);

}  // namespace fb::uiqt
