#include "documents/update_fbd.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "dictionary/apply_case_table.h"
#include "dictionary/day_number.h"
#include "dictionary/thread_records.h"
#include "ui/dialog.h"
#include "ui/form_window.h"
#include "ui/layout.h"
#include "ui/procedure.h"
#include "ui/request.h"
#include "ui/text.h"

namespace fb::documents {
namespace {

using dict::field;
namespace fld = dict::fld;

constexpr int kBodyChars = 64000;
constexpr const char* kArrowPicture = "strelrka_r.png";

// A day number as the calendar procedure takes it: "D.M.Y", "0" for no date.
std::string calendar_argument(std::int32_t day) {
    const auto d = dict::calendar_date(day);
    if (!d) return "0";
    return std::to_string(d->day) + "." + std::to_string(d->month) + "." + std::to_string(d->year);
}

// The date the calendar left, "D.M.Y"; nothing for anything else.
std::optional<std::int32_t> picked_day(std::string_view text) {
    int parts[3] = {0, 0, 0};
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        const auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc()) return std::nullopt;
        p = next;
        if (i < 2) {
            if (p == end || *p != '.') return std::nullopt;
            ++p;
        }
    }
    if (p != end) return std::nullopt;
    return dict::day_number(parts[2], parts[1], parts[0]);
}

}  // namespace

void run_update_fbd() {
    dict::apply_case_table();
    ui::FormWindow f(ui::FormSpec{
        .procedure = kUpdateFbdProcedure,
        .caption = "Ввод-редактирование документа",
        .icon = "pisma.ICO",
        .file = dict::FileId::FBD,
        .tab = "Документ",
        .fields = {{.prompt = {"Вн.№:"}, .field = &field(fld::FBD::KOD)},
                   {.prompt = {"Дата документа:"},
                    .field = &field(fld::FBD::DATE1),
                    .picture = "d6b",
                    .buttons = {{.use = "?Calendar",
                                 .caption = "...",
                                 .tip = {"Выбор даты из календаря,", "будет вставлена",
                                         " автоматически"}}}},
                   {.prompt = {"Краткое наименование документа:"},
                    .field = &field(fld::FBD::NAME),
                    .kind = ui::FieldKind::Text,
                    .picture = "s255",
                    .width = 560,
                    .lines = 3},
                   {.prompt = {"Текст документа"},
                    .kind = ui::FieldKind::Memo,
                    .width = 560,
                    .lines = 16,
                    .max_chars = kBodyChars}},
        .ok_tip = {"Записать документ", "в базу"},
        .help_title = "Деловая переписка",
        .help_text = "Номер, дата, краткое наименование и текст документа (не более 64000 "
                     "знаков).\n"
                     "\n"
                     "Дату можно набрать или выбрать в календаре кнопкой рядом с ней. "
                     "\"&OK\" записывает документ в базу, \"&Закрыть\" закрывает форму без "
                     "записи.",
        .prompt_width = 230,
    });
    ui::Window& w = f.window();
    const int first = f.control("?FBD:KOD");
    const int date = f.control("?FBD:DATE1");
    const int calendar = f.control("?Calendar");

    // The arrow beside the body's label, pointing at the text.
    const ui::Rect label = w[f.control("?FBD:TDK:Prompt")].at;
    const int arrow = w.add(
        ui::ControlKind::Image, "?Arrow", {},
        ui::Rect{label.x +
                     static_cast<int>(ui::ansi("Текст документа").size()) * ui::layout::kCharWidth +
                     ui::layout::kGap,
                 label.y - 3, 24, 24});
    w[arrow].image_file = kArrowPicture;

    dict::FbdRecord& record = dict::thread_records().FBD;
    auto pick_date = [&] {
        w.update();  // what the fields show, as far as it reads
        const std::string argument =
            calendar_argument(record.DATE1()) + " " + ui::ansi("Выбрать дату");
        if (!ui::call(ui::kCalendarWindowProcedure, argument)) return;
        if (ui::response() == ui::Response::Completed) {
            if (const auto day = picked_day(ui::result())) record.set_DATE1(*day);
        }
        // The calendar's outcome was the button's; the form leaves its own when it ends.
        ui::set_response(ui::Response::None);
        ui::set_result({});
        w.display(date);
        f.form().refresh();
    };

    f.on_event([&](const ui::Event& e) {
        if (e.kind == ui::EventKind::Accepted && e.control == calendar) {
            pick_date();
            return true;
        }
        const bool cancelling = (e.kind == ui::EventKind::Accepted && e.control == f.cancel()) ||
                                e.kind == ui::EventKind::CloseRequest;
        if (!cancelling) return false;
        if (!f.form().cancel()) {
            // Not confirmed: the form stays, back on its first field.
            if (e.kind == ui::EventKind::CloseRequest) w.refuse_close();
            w.select(first);
        }
        return true;
    });
    f.run();
}

}  // namespace fb::documents
