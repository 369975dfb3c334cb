// The program's own artwork as the window models name it. A model names an
// icon or picture by its file name ("DOOR2.ICO", "menu_back.jpg"); the program
// carries its drawings as Qt resources under ":/art/" (icons as PNG files named
// in lower case: "door2.png"; a leading "~" is not part of the file name). A
// name that is no resource is taken as a file name. JPEG pictures are decoded
// with libjpeg.
#pragma once

#include <QIcon>
#include <QImage>
#include <string>

namespace fb::uiqt {

// The resource of an icon's drawing: ":/art/door2.png" for "DOOR2.ICO", and
// ":/art/check1.png" for "~CHECK1.ICO" ("~" names one of the program's own).
QString icon_resource(const std::string& name);
// A null icon when there is no such drawing or file.
QIcon icon_for(const std::string& name);
// A null image when there is no such picture or it cannot be read.
QImage picture_for(const std::string& name);
// A picture from raw bytes (JPEG through libjpeg, other formats through Qt).
QImage picture_from_bytes(const std::string& bytes);

}  // namespace fb::uiqt
