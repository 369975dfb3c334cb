// The one crossing between the program's Windows-1251 text and Qt's Unicode.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace fb::uiqt {

QString to_qt(std::string_view ansi_text);
std::string from_qt(const QString& text);

}  // namespace fb::uiqt
