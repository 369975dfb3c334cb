/*
 * Checks the participant form's picture handling through the test driver over the parties fixture.
 * Each test stores STR records with add_str, opens the form from the list or directly, and answers
 * the picture chooser with a file written to the test folder or with cancel. It then reads back
 * the box, the message line and the stored flag and blob. choose also checks the chooser's title
 * and filter each time it opens, and the test images from ui::test_images are built at given sizes
 * so that fitting and byte identity can be compared.
 */
#include "lists/update_str.h"

#include <filesystem>

#include "lists/parties_fixture.h"
#include "lists/photo_file.h"
#include "lists/photo_fit.h"
#include "ui/test_images.h"

namespace fb::lists {
namespace {

using dict::FileId;
namespace ti = ui::test_images;

class UpdateStr : public PartiesTest {
  protected:
    UpdateStr() { dict::globals().LIST_MODE_STR = 1; }

    // Opens the list and the form on row `row` ("&Изменить"), or a new record (row 0).
    void open_form(int row) {
        ASSERT_EQ(driver_.call(kStrTabProcedure), "");
        if (row == 0) {
            ASSERT_EQ(driver_.press("&Добавить"), "");
        } else {
            ASSERT_EQ(driver_.select(row), "");
            ASSERT_EQ(driver_.press("&Изменить"), "");
        }
        ASSERT_EQ(procedure(), kUpdateStrProcedure);
    }
    // Presses "Ввести изображение" and answers the chooser with `path` ("" cancels it).
    void choose(const std::string& path) {
        ASSERT_EQ(driver_.press("Ввести изображение"), "");
        const auto d = driver_.dialog();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->kind, ui::DialogKind::OpenFile);
        EXPECT_EQ(utf8(d->title), "Выбор графического изображения");
        EXPECT_EQ(utf8(d->filter),
                  "All Files|*.*|Изображения ..BMP |*.bmp|Изображения.. JPG|*.jpg|"
                  "Изображения..GIF - *.gif|*.gif|Изображения..JPEG|*.jpeg|"
                  "Изображения..PNG|*.png|Изображения.. -* .tif|*.tif|"
                  "Изображения..-*.ICO|*.ico");
        // An empty path cancels the chooser, and either answer must leave the form on top.
        ASSERT_EQ(path.empty() ? driver_.cancel() : driver_.file(path), "");
        ASSERT_EQ(procedure(), kUpdateStrProcedure);
    }
    const ui::ControlView& box() { return *driver_.find("?STR:FOT"); }
    // Gives an empty string when the box holds no bytes, so a box showing nothing compares equal
    // to an empty picture.
    std::string shown() { return box().image_data ? *box().image_data : std::string(); }
};

TEST_F(UpdateStr, APictureAddedComesBackTheSameFittedAndCentred) {
    const std::string picture = ti::bmp(1000, 1000, 1);
    const std::string path = write_file("портрет.bmp", picture);
    open_form(0);
    EXPECT_EQ(utf8(driver_.current()->caption), "Запись будет добавлена");
    EXPECT_TRUE(driver_.enabled("?STR:KOD"));
    // Before a picture is chosen the box is hidden and the message line says there is none.
    EXPECT_FALSE(driver_.visible("?STR:FOT"));
    EXPECT_EQ(driver_.text("?MESSAGE1"), "Нет изображения");
    EXPECT_EQ(driver_.text("?STR:FOT:Prompt"), "Фото(другая графическая информация-изображения)");
    EXPECT_EQ(driver_.find("&OK")->tooltip, std::vector<std::string>{ansi("Запись в Базу")});
    EXPECT_EQ(driver_.text("?Tab:1"), "Сотрудник(фирма)");
    // The box's own place, 309 x 279, while it shows nothing.
    const ui::Rect place = box().at;
    EXPECT_EQ(place.w, kPhotoBoxWidth);
    EXPECT_EQ(place.h, kPhotoBoxHeight);

    ASSERT_EQ(driver_.type("?STR:NAME1", "Петров Петр"), "");
    choose(path);
    EXPECT_TRUE(driver_.visible("?STR:FOT"));
    EXPECT_EQ(driver_.text("?MESSAGE1"), "");
    EXPECT_EQ(shown(), picture);
    // A 1000 x 1000 picture shrinks to a square that fits, centred in the box.
    const ui::Rect fitted = box().at;
    EXPECT_EQ(fitted, fit_photo(1000, 1000, place));
    EXPECT_EQ(fitted.w, fitted.h);
    EXPECT_LE(fitted.h, place.h);
    // Centring means equal margins: on each axis the offset is half the space the fitted picture
    // leaves free, rounded down by integer division.
    EXPECT_EQ(fitted.x - place.x, (place.w - fitted.w) / 2);
    EXPECT_EQ(fitted.y - place.y, (place.h - fitted.h) / 2);
    expect_no_buttons_overlap();
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), kStrTabProcedure);

    // stored_str reads the saved record from the file, so this checks what OK wrote rather than
    // what the screen shows.
    const Stored s = stored_str(1);
    EXPECT_EQ(s.flag, 1);
    EXPECT_EQ(s.photo, picture);  // the file's bytes, unchanged
    EXPECT_EQ(s.name, "Петров Петр");

    // Reopening with the same row selected shows the stored bytes fitted to the same rectangle,
    // and the code can no longer be edited.
    ASSERT_EQ(driver_.press("&Изменить"), "");
    EXPECT_FALSE(driver_.enabled("?STR:KOD"));
    EXPECT_TRUE(driver_.visible("?STR:FOT"));
    EXPECT_EQ(shown(), picture);
    EXPECT_EQ(box().at, fitted);
    EXPECT_EQ(driver_.text("?MESSAGE1"), "");
}

TEST_F(UpdateStr, DeletingThePictureSavesFlagZeroAndNoPicture) {
    add_str("Сидоров", "", 1, ti::bmp(40, 30));
    open_form(1);
    ASSERT_TRUE(driver_.visible("?STR:FOT"));
    // Deleting hides the box at once, but the blob is empty in the file only after &OK.
    ASSERT_EQ(driver_.press("Удалить изображение"), "");
    EXPECT_FALSE(driver_.visible("?STR:FOT"));
    EXPECT_EQ(driver_.text("?MESSAGE1"), "Нет изображения(картинки)");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(stored_str(1).flag, 0);
    EXPECT_EQ(stored_str(1).photo, "");

    // Reopened with flag 0, the record shows the plain no-picture message set by the refresh hook,
    // not the deleted one.
    ASSERT_EQ(driver_.press("&Изменить"), "");
    EXPECT_FALSE(driver_.visible("?STR:FOT"));
    EXPECT_EQ(driver_.text("?MESSAGE1"), "Нет изображения");
}

TEST_F(UpdateStr, ChoosingThenCancellingTheFormLeavesTheRecordAsStored) {
    const std::string before = ti::bmp(40, 30);
    add_str("Сидоров", "", 1, before);
    const std::string other = write_file("b.bmp", ti::bmp(300, 200, 24, 0x33));
    open_form(1);
    choose(other);
    EXPECT_EQ(shown(), ti::bmp(300, 200, 24, 0x33));
    // Closing discards the chosen picture, because only OK copies the box's bytes into the blob.
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    ASSERT_EQ(procedure(), kStrTabProcedure);
    EXPECT_EQ(stored_str(1).flag, 1);
    EXPECT_EQ(stored_str(1).photo, before);

    // A new record given a picture and cancelled is not added at all.
    ASSERT_EQ(driver_.press("&Добавить"), "");
    choose(other);
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_EQ(stored_str(2).flag, -1);
}

TEST_F(UpdateStr, ACancelledChooserKeepsWhatWasShown) {
    const std::string picture = ti::bmp(40, 30);
    add_str("С картинкой", "", 1, picture);
    add_str("Без картинки", "");
    open_form(1);
    const ui::Rect at = box().at;
    // A cancelled chooser leaves both the box's bytes and its fitted place unchanged.
    choose("");
    EXPECT_TRUE(driver_.visible("?STR:FOT"));
    EXPECT_EQ(shown(), picture);
    EXPECT_EQ(box().at, at);
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(stored_str(1).flag, 1);
    EXPECT_EQ(stored_str(1).photo, picture);

    // Without a picture the flag stays 0: no flag 1 with an empty blob.
    ASSERT_EQ(driver_.select(2), "");
    ASSERT_EQ(driver_.press("&Изменить"), "");
    // Cancelling on a record without a picture keeps the box hidden, so OK saves flag 0 with an
    // empty blob.
    choose("");
    EXPECT_FALSE(driver_.visible("?STR:FOT"));
    EXPECT_EQ(driver_.text("?MESSAGE1"), "Нет изображения");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(stored_str(2).flag, 0);
    EXPECT_EQ(stored_str(2).photo, "");
}

TEST_F(UpdateStr, FilesThatAreNotPicturesAreRefusedAndThePictureShownStays) {
    const std::string picture = ti::bmp(40, 30);
    add_str("Сидоров", "", 1, picture);
    const std::string bmp = ti::bmp(200, 100);
    const std::string png = ti::png_header(200, 100);
    const std::string too_large = folder_ + "/huge.tif";
    {
        // The TIFF header lets the file pass as a picture by its content, and resizing it one byte
        // past photo_limit() leaves its size as the only reason to refuse it.
        std::ofstream(too_large, std::ios::binary) << ti::tiff_header(10, 10, true, false);
        std::filesystem::resize_file(too_large, photo_limit() + 1);  // sparse: nothing written
    }
    struct Case {
        const char* what;
        std::string path;
        const char* message;
    };
    // All cases run over the same open form, so each refusal must keep the first picture and its
    // place intact for the next case.
    const Case cases[] = {
        {"text", write_file("notes.jpg", "Это текст, а не картинка"), kNotAPicture},
        {"bitmap cut short", write_file("cut.bmp", bmp.substr(0, bmp.size() / 2)), kNotAPicture},
        {"png header cut short", write_file("cut.png", png.substr(0, 20)), kNotAPicture},
        {"empty file", write_file("empty.png", ""), kNotAPicture},
        {"larger than a blob holds", too_large, kPictureTooLarge},
        {"no such file", folder_ + "/missing.bmp", kFileUnreadable},
        {"a folder", folder_, kFileUnreadable},
    };
    open_form(1);
    const ui::Rect at = box().at;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choose(c.path);
        EXPECT_EQ(driver_.text("?MESSAGE1"), c.message);
        EXPECT_TRUE(driver_.visible("?STR:FOT"));
        EXPECT_EQ(shown(), picture);
        EXPECT_EQ(box().at, at);
    }
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(stored_str(1).flag, 1);
    EXPECT_EQ(stored_str(1).photo, picture);
}

// Records another program left inconsistent: the flag follows the blob.
TEST_F(UpdateStr, TheFlagIsOneExactlyWhenThereIsAPicture) {
    // Record 1 has flag 1 without a blob, and record 2 has a blob without the flag; both open
    // without a picture and save flag 0.
    add_str("Флаг без картинки", "", 1);
    add_str("Картинка без флага", "", 0, ti::bmp(10, 10));
    open_form(1);
    EXPECT_FALSE(driver_.visible("?STR:FOT"));
    EXPECT_EQ(driver_.text("?MESSAGE1"), "Нет изображения");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(stored_str(1).flag, 0);

    ASSERT_EQ(driver_.select(2), "");
    ASSERT_EQ(driver_.press("&Изменить"), "");
    // Record 2's blob is in the buffer, yet the box ends up hidden because its flag is 0.
    EXPECT_FALSE(driver_.visible("?STR:FOT"));
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(stored_str(2).flag, 0);
    EXPECT_EQ(stored_str(2).photo, "");
}

TEST_F(UpdateStr, AViewDisablesThePictureButtonsAndSavesNothing) {
    const std::string picture = ti::bmp(40, 30);
    add_str("Сидоров", "", 1, picture);
    // The form is called directly on the record with a View request and no list under it, which is
    // why procedure() is empty after OK.
    ASSERT_EQ(call_form_on(FileId::STR, 1, ui::Request::View, kUpdateStrProcedure), "");
    EXPECT_EQ(utf8(driver_.current()->caption), "Просмотр записи");
    EXPECT_TRUE(driver_.visible("?STR:FOT"));
    EXPECT_EQ(shown(), picture);
    EXPECT_FALSE(driver_.enabled("?STR:KOD"));
    // In a view the code and both picture buttons are disabled and the text fields are read-only,
    // so nothing on the form can change the blob.
    for (const char* b : {"Ввести изображение", "Удалить изображение"})
        EXPECT_FALSE(driver_.enabled(b)) << b;
    for (const char* f : {"?STR:NAME1", "?STR:NAME2", "?STR:NAME3"})
        EXPECT_TRUE(driver_.find(f)->read_only) << f;
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(procedure(), "");
    EXPECT_EQ(stored_str(1).photo, picture);
}

}  // namespace
}  // namespace fb::lists
