/*
 * Checks qt_file_filter on its own, and then through a real Qt file chooser. The texts pass
 * through ui::ansi, as procedures give them.
 */
#include "ui/qt/file_filter.h"

#include <gtest/gtest.h>

#include <QFileDialog>

#include "ui/qt/qt_test_support.h"
#include "ui/text.h"

namespace fb::uiqt {
namespace {

TEST(FileFilter, PairsBecomeDescriptionsWithTheirPatterns) {
    struct Case {
        const char* given;
        const char* qt;
    };
    // The cases cover a filter with no '|', an empty filter, a pair with empty patterns and a
    // leftover description. The last case has descriptions with trailing blanks and a pattern-like
    // text inside them, which must pass through untouched.
    const Case cases[] = {
        {"Pictures|*.jpg;*.bmp|All|*.*", "Pictures (*.jpg *.bmp);;All (*.*)"},
        {"*.jpg", "*.jpg"},
        {"*.jpg;*.png", "*.jpg *.png"},
        {"", ""},
        {"Only a description|", ""},
        {"Text|*.txt|Left over", "Text (*.txt)"},
        // Descriptions keep their blanks and may hold a pattern of their own.
        {"Изображения ..BMP |*.bmp|Изображения..GIF - *.gif|*.gif",
         "Изображения ..BMP  (*.bmp);;Изображения..GIF - *.gif (*.gif)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(qt_file_filter(ui::ansi(c.given)), QString::fromUtf8(c.qt));
    }
}

TEST(FileFilter, TheChooserListsEveryPairInOrderAndStartsOnTheFirst) {
    // A QFileDialog cannot be built until a QApplication exists.
    test_support::application();
    QFileDialog f(nullptr, {}, {},
                  qt_file_filter(ui::ansi("All Files|*.*|Изображения..PNG|*.png")));
    // The Qt-drawn chooser is asked for here, so nameFilters reports what Qt itself parsed from
    // the ";;"-joined string.
    f.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(f.nameFilters(),
              (QStringList{"All Files (*.*)", QString::fromUtf8("Изображения..PNG (*.png)")}));
    // The first pair is the one selected when the chooser opens.
    EXPECT_EQ(f.selectedNameFilter(), "All Files (*.*)");
}

}  // namespace
}  // namespace fb::uiqt
