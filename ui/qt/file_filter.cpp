/*
 * Converts the chooser filter of procedures into Qt's name-filter string. qt_file_filter splits on
 * '|' and walks description/pattern pairs, and patterns rewrites each pattern list with single
 * blanks.
 */
#include "ui/qt/file_filter.h"

#include <QStringList>

#include "ui/qt/text.h"

namespace fb::uiqt {
namespace {

// "*.jpg;*.bmp" as Qt lists patterns: "*.jpg *.bmp".
QString patterns(QString list) {
    QStringList out;
    // SkipEmptyParts collapses repeated or trailing separators, so "*.jpg;;*.bmp;" still gives
    // "*.jpg *.bmp".
    for (const QString& p : list.replace(';', ' ').split(' ', Qt::SkipEmptyParts))
        out << p;
    return out.join(' ');
}

}  // namespace

QString qt_file_filter(std::string_view filter) {
    const QStringList parts = to_qt(filter).split('|');
    if (parts.size() == 1) return patterns(parts.front());
    QStringList pairs;
    // The loop needs both halves of a pair: in "Text|*.txt|Left over" the third part has no
    // patterns and is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString list = patterns(parts[i + 1]);
        if (list.isEmpty()) continue;
        pairs << parts[i] + QStringLiteral(" (") + list + QStringLiteral(")");
    }
    return pairs.join(QStringLiteral(";;"));
}

}  // namespace fb::uiqt
