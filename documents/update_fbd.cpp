/*
 * Builds and runs the document form over the FBD file. After apply_case_table, one FormWindow is
 * described by a FormSpec: the number, the date with a calendar button, a three-line short name
 * and a memo body limited to kBodyChars. An arrow image is then placed beside the body's label. A
 * single event handler consumes calendar presses: it reads what is typed into the thread's FBD
 * record, asks the calendar, stores a picked day and redisplays the date. Cancelling by the button
 * or by closing the window goes through form().cancel(), and a refusal keeps the window open on
 * the number field. All other events return false and are left to the form.
 */
#include "documents/update_fbd.h"

#include <optional>
#include <string>

#include "dictionary/apply_case_table.h"
#include "dictionary/day_number.h"
#include "dictionary/thread_records.h"
#include "ui/dialog.h"
#include "ui/form_window.h"
#include "ui/layout.h"
#include "ui/procedure.h"
#include "ui/request.h"
#include "ui/text.h"
#include "ui/tool_calls.h"

namespace fb::documents {
namespace {

using dict::field;
namespace fld = dict::fld;

// Upper bound on the memo body, passed as max_chars; the help text spells out the same 64000, so
// the two must change together.
constexpr int kBodyChars = 64000;
constexpr const char* kArrowPicture = "strelrka_r.png";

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
    // Control numbers looked up by use name: first gets the focus back when a cancel is not
    // confirmed, date is redisplayed after a pick, and calendar is matched against accepted
    // events.
    const int first = f.control("?FBD:KOD");
    const int date = f.control("?FBD:DATE1");
    const int calendar = f.control("?Calendar");

    // The arrow beside the body's label, pointing at the text.
    const ui::Rect label = w[f.control("?FBD:TDK:Prompt")].at;
    // x is the label's left edge plus the prompt's width plus kGap; the width is measured on the
    // ANSI form of the text, not its UTF-8 one, where each Cyrillic letter takes two bytes. y sits
    // 3 pixels above the label and the image is 24 by 24.
    const int arrow = w.add(
        ui::ControlKind::Image, "?Arrow", {},
        ui::Rect{label.x +
                     static_cast<int>(ui::ansi("Текст документа").size()) * ui::layout::kCharWidth +
                     ui::layout::kGap,
                 label.y - 3, 24, 24});
    w[arrow].image_file = kArrowPicture;

    // The thread's FBD record the fields are bound to; pick_date reads and writes DATE1 through it
    // directly.
    dict::FbdRecord& record = dict::thread_records().FBD;
    auto pick_date = [&] {
        w.update();  // what the fields show, as far as it reads
        // The calendar opens on the current DATE1 and yields a day only when one is picked; on
        // cancel the record keeps its date, as the test's second case checks.
        if (const auto day = ui::call_calendar(record.DATE1(), ui::ansi("Выбрать дату")))
            record.set_DATE1(*day);
        // Redisplay the date control and refresh the form so the picked day shows in the field.
        w.display(date);
        f.form().refresh();
    };

    f.on_event([&](const ui::Event& e) {
        // A calendar press is handled here and returns true, so the form takes no action of its
        // own for it.
        if (e.kind == ui::EventKind::Accepted && e.control == calendar) {
            pick_date();
            return true;
        }
        // The Закрыть button and a window close request share one path; any other event returns
        // false and is left to the form.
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
    // Runs the form until it ends; the handler and pick_date capture this function's locals by
    // reference, so they must not be kept past this call.
    f.run();
}

}  // namespace fb::documents
