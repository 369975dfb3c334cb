/*
 * Checks icon_resource against a table of names: the result is lowered, loses its "~", swaps its
 * extension for ".png", and a name without an extension still gets one.
 */
#include "ui/qt/artwork.h"

#include <gtest/gtest.h>

namespace fb::uiqt {
namespace {

TEST(Artwork, AnIconNamesItsDrawingByItsFileNameWithoutTheMarkOfTheProgramsOwn) {
    struct Case {
        const char* name;
        const char* resource;
    };
    const Case cases[] = {
        {"DOOR2.ICO", ":/art/door2.png"},    {"~CHECK1.ICO", ":/art/check1.png"},
        {"~IMINUS.ICO", ":/art/iminus.png"}, {"karti.ico", ":/art/karti.png"},
        {"noext", ":/art/noext.png"},
    };
    for (const Case& c : cases) {
        // Marks a failure with the case's name, so the table row that broke is named in the
        // output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(icon_resource(c.name), QString::fromUtf8(c.resource));
    }
}

}  // namespace
}  // namespace fb::uiqt
