/*
 * Runs the participant form over the STR file together with a picture. A FormWindow built from a
 * FormSpec handles the fields and the save, and hooks on refresh and on events keep the blob
 * STR:FOT, the flag R_LONG1 and the picture box in step. PhotoBox holds the bytes on screen.
 * Loading or deleting a picture changes only the box, the flag and the record buffer, and the OK
 * handler copies the box's bytes into the blob before the form goes on with OK. Records opened for
 * anything but insert load their blob into the box first, and the refresh hook then clears any
 * picture whose flag is 0.
 */
#include "lists/update_str.h"

#include <memory>
#include <string>

#include "dictionary/thread_records.h"
#include "lists/photo_file.h"
#include "lists/photo_fit.h"
#include "ui/ask.h"
#include "ui/form_window.h"
#include "ui/image_header.h"
#include "ui/text.h"

namespace fb::lists {

using dict::field;
namespace fld = dict::fld;

namespace {

constexpr const char* kNoPicture = "Нет изображения";
constexpr const char* kPictureDeleted = "Нет изображения(картинки)";

// The picture box and what it shows: the bytes, fitted into the box's own place.
class PhotoBox {
  public:
    // box_ keeps the control's place as the form laid it out, so each new picture is fitted into
    // the full place and not into the previous picture's fitted rectangle.
    PhotoBox(ui::Window& w, int control) : w_(w), id_(control), box_(w.control(control).at) {}

    const std::shared_ptr<const std::string>& bytes() const { return bytes_; }

    // The control and this object share one buffer through the shared pointer, so bytes() returns
    // exactly what the box displays.
    void show(std::shared_ptr<const std::string> bytes) {
        ui::ControlView& c = w_.control(id_);
        // Bytes the header reader does not know fill the box, as the display shows them.
        const auto header = ui::read_image_header(*bytes);
        c.at = header ? fit_photo(header->width, header->height, box_) : box_;
        c.image_data = bytes;
        bytes_ = std::move(bytes);
        w_.unhide(id_);
    }
    // Restores the full place before hiding, so a later show starts from the same geometry.
    void clear() {
        ui::ControlView& c = w_.control(id_);
        c.image_data.reset();
        c.at = box_;
        bytes_.reset();
        w_.hide(id_);
    }

  private:
    ui::Window& w_;
    int id_;
    ui::Rect box_;
    std::shared_ptr<const std::string> bytes_;
};

}  // namespace

void run_update_str() {
    std::string message1;
    ui::FormWindow f(ui::FormSpec{
        .procedure = kUpdateStrProcedure,
        .caption = "Ввод-корретировка данных о сотрудниках(участниках)",
        .file = dict::FileId::STR,
        .tab = "Сотрудник(фирма)",
        .fields = {{.prompt = {"Вн.№:"}, .field = &field(fld::STR::KOD), .picture = "n-14b"},
                   {.prompt = {"ФИО:"},
                    .field = &field(fld::STR::NAME1),
                    .kind = ui::FieldKind::Text,
                    .picture = "s255",
                    .lines = 2},
                   {.prompt = {"Должность:", "(реквизиты фирмы)"},
                    .field = &field(fld::STR::NAME2),
                    .kind = ui::FieldKind::Text,
                    .picture = "s255",
                    .lines = 2},
                   {.prompt = {"Дополнительная:", "информация"},
                    .field = &field(fld::STR::NAME3),
                    .kind = ui::FieldKind::Text,
                    .picture = "s255",
                    .lines = 2},
                   {.prompt = {"Фото(другая графическая информация-изображения)"},
                    .variable = "STR:FOT",
                    .kind = ui::FieldKind::Picture,
                    .width = kPhotoBoxWidth,
                    .lines = kPhotoBoxHeight,
                    .history = false,
                    .prompt_above = true},
                   {.variable = "MESSAGE1",
                    .value = ui::bind(message1),
                    .kind = ui::FieldKind::Display,
                    .picture = "s25",
                    .buttons = {{.use = "?LoadPicture", .caption = "Ввести изображение"},
                                {.use = "?DeletePicture", .caption = "Удалить изображение"}},
                    .history = false,
                    .beside = true,
                    .buttons_below = true}},
        .ok_tip = {"Запись в Базу"},
        .help_title = "Участник",
        .help_text = "Член семьи, сотрудник или фирма: имя, должность или реквизиты фирмы, "
                     "дополнительная информация и изображение (фотография или любая "
                     "картинка).\n"
                     "\n"
                     "\"Ввести изображение\" выбирает файл BMP, JPG, GIF, PNG, TIF или ICO, "
                     "\"Удалить изображение\" убирает картинку. Изображение записывается в "
                     "базу вместе с записью по кнопке OK.",
    });
    ui::Window& w = f.window();
    dict::StrRecord& r = dict::thread_records().STR;
    // The blob as the record buffer holds it (asked each time: the file's first
    // physical open sets its memos up anew).
    auto fot = [&f]() -> std::string& { return f.file().memo(0); };
    const int message = f.control("?MESSAGE1");
    const int load = f.control("?LoadPicture");
    const int remove = f.control("?DeletePicture");
    PhotoBox box(w, f.control("?STR:FOT"));
    auto say = [&](const char* text) {
        message1 = ui::ansi(text);
        w.display(message);
    };

    // The record a change, view or delete opens: its picture, if it has one.
    if (f.request() != ui::Request::Insert) {
        w.disable(f.control("?STR:KOD"));
        // An empty blob sets the flag to 0, so a record read with flag 1 but no picture saves flag
        // 0.
        if (fot().empty()) {
            box.clear();
            r.set_R_LONG1(0);
        } else {
            box.show(std::make_shared<const std::string>(fot()));
        }
    }
    // Runs on each refresh, so while the flag is 0 the blob and the box are cleared and the
    // message is reset to the no-picture text every time.
    f.on_refresh([&] {
        if (r.R_LONG1() != 0) return;
        fot().clear();
        box.clear();
        say(kNoPicture);
    });
    f.on_event([&](const ui::Event& e) {
        if (e.kind != ui::EventKind::Accepted || e.control == 0) return false;
        // A cancelled chooser returns before anything changes. A refused file writes its reason to
        // MESSAGE1 and leaves the flag and the box as they were.
        if (e.control == load) {
            w.update();
            const auto path =
                ui::ask_open_file(ui::ansi(kPhotoChooserTitle), ui::ansi(kPhotoChooserFilter));
            if (!path) return true;  // everything stays as it was
            PhotoFile chosen = read_photo_file(*path);
            if (!chosen.bytes) {
                message1 = ui::ansi(chosen.refusal);
                w.display(message);
                return true;
            }
            say("");
            r.set_R_LONG1(1);
            box.show(std::move(chosen.bytes));
            return true;
        }
        if (e.control == remove) {
            w.update();
            // Only the record buffer's blob is cleared here; the stored record changes only if OK
            // saves it.
            fot().clear();
            r.set_R_LONG1(0);
            box.clear();
            say(kPictureDeleted);
            return true;
        }
        // View and delete never rewrite the blob. For insert and change the blob gets the box's
        // bytes only when the flag is 1 and bytes are shown, and is emptied otherwise, so the flag
        // and the blob agree after this step.
        if (e.control == f.ok() &&
            (f.request() == ui::Request::Insert || f.request() == ui::Request::Change)) {
            // The picture on screen is the one the record keeps.
            const bool picture = r.R_LONG1() == 1 && box.bytes();
            r.set_R_LONG1(picture ? 1 : 0);
            if (picture)
                fot() = *box.bytes();
            else
                fot().clear();
        }
        // Returning false leaves the event to the form's own handling, which for OK saves the
        // record with the blob already set.
        return false;
    });
    f.run();
}

}  // namespace fb::lists
