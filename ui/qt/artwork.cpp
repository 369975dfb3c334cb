/*
 * Finds the program's drawings for window models. icon_resource turns an icon's file name into the
 * path of its PNG resource, and icon_for tries that resource first and then the name as a file.
 * picture_for reads bytes from the resource under the name as given, or else from the file, and
 * hands them to picture_from_bytes. picture_from_bytes sends JPEG data to the libjpeg decoder and
 * everything else to Qt.
 */
#include "ui/qt/artwork.h"

#include <QFile>

#include "ui/qt/jpeg_image.h"
#include "ui/qt/text.h"

namespace fb::uiqt {
QString icon_resource(const std::string& name) {
    QString base = to_qt(name).toLower();
    // "~" marks an icon the program carries itself rather than a file beside it.
    if (base.startsWith(QLatin1Char('~'))) base.remove(0, 1);
    const qsizetype dot = base.lastIndexOf('.');
    // Only the last dot counts, and only past the first character: "~CHECK1.ICO" becomes
    // "check1.ico", the dot at 6 cuts it to "check1", and the result is ":/art/check1.png";
    // "noext" has no dot (-1) and stays whole.
    if (dot > 0) base.truncate(dot);
    return QStringLiteral(":/art/") + base + QStringLiteral(".png");
}

namespace {

QByteArray read_all(const QString& path) {
    QFile f(path);
    // An unopenable path gives an empty array, which picture_for takes as "not here".
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace

QIcon icon_for(const std::string& name) {
    if (name.empty()) return {};
    const QString resource = icon_resource(name);
    // The resource wins over a file of the same name; a name with no drawing in either place gives
    // a null icon.
    if (QFile::exists(resource)) return QIcon(resource);
    if (QFile::exists(to_qt(name))) return QIcon(to_qt(name));
    return {};
}

QImage picture_from_bytes(const std::string& bytes) {
    if (bytes.empty()) return {};
    if (looks_like_jpeg(bytes)) return decode_jpeg(bytes);
    QImage img;
    img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    return img;
}

QImage picture_for(const std::string& name) {
    if (name.empty()) return {};
    // Unlike an icon's name, a picture's resource name keeps its case and extension.
    QByteArray bytes = read_all(QStringLiteral(":/art/") + to_qt(name));
    if (bytes.isEmpty()) bytes = read_all(to_qt(name));
    if (bytes.isEmpty()) return {};
    return picture_from_bytes(bytes.toStdString());
}

}  // namespace fb::uiqt
