// The participant form "Updatestr" ("Ввод-корретировка данных о
// сотрудниках(участниках)"), called by str_tab with a request: the code
// (typed only when adding), the name, the position or the firm's details,
// the additional information, and a picture (a photo or any image) kept in
// the blob STR:FOT with the flag STR:R_LONG1.
//
// The picture box "?STR:FOT" shows the picture fitted and centred in its
// 309 x 279 place (lists/photo_fit.h), with the message line "?MESSAGE1"
// beside it ("Нет изображения" while there is none). "Ввести изображение"
// asks for a file ("Выбор графического изображения", eight filters) and
// shows it; "Удалить изображение" takes the picture away ("Нет
// изображения(картинки)"). The picture reaches the record only when "&OK"
// saves it, as the bytes of the chosen file unchanged; cancelling the form
// leaves the stored record as it was.
//
// Kept sound: the flag is 1 exactly when the blob holds a picture (a record
// read with the flag but no picture shows none and saves flag 0); a file
// that is not a picture, cannot be read or is larger than a blob holds is
// refused with its reason in MESSAGE1, keeping the picture shown before; a
// cancelled chooser changes nothing. A view disables both picture buttons.
#pragma once

namespace fb::lists {

inline constexpr const char* kUpdateStrProcedure = "Updatestr";

// The chooser's title and filters, as the form asks them (UTF-8).
inline constexpr const char* kPhotoChooserTitle = "Выбор графического изображения";
inline constexpr const char* kPhotoChooserFilter =
    "All Files|*.*|Изображения ..BMP |*.bmp|Изображения.. JPG|*.jpg|"
    "Изображения..GIF - *.gif|*.gif|Изображения..JPEG|*.jpeg|Изображения..PNG|*.png|"
    "Изображения.. -* .tif|*.tif|Изображения..-*.ICO|*.ico";

void run_update_str();

}  // namespace fb::lists
