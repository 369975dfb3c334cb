/*
 * Converts text between the program's ANSI code page and Qt strings, going through UTF-8.
 */
#include "ui/qt/text.h"

#include "platform/codepage.h"

namespace fb::uiqt {

QString to_qt(std::string_view ansi_text) {
    return QString::fromStdString(platform::ansi_to_utf8(ansi_text));
}

std::string from_qt(const QString& text) {
    return platform::utf8_to_ansi(text.toStdString());
}

}  // namespace fb::uiqt
