/*
 * Each blocking question is packed into a Dialog of one kind and handed to desktop().ask. The
 * DialogAnswer that comes back is mapped to what the caller expects: a button, an optional path or
 * date, or a plain flag.
 */
#include "ui/ask.h"

#include "ui/desktop.h"

namespace fb::ui {

dict::MessageButton DesktopMessageBoxHost::show(const dict::MessageBoxRequest& request) {
    return ask_message(request);
}

dict::MessageButton ask_message(const dict::MessageBoxRequest& request) {
    Dialog d;
    d.kind = DialogKind::MessageBox;
    d.box = request;
    DialogAnswer a = desktop().ask(d);
    // A None button is reported as Cancel, so callers of ask_message never get None back.
    if (a.button == dict::MessageButton::None) return dict::MessageButton::Cancel;
    return a.button;
}

std::optional<std::string> ask_open_file(const std::string& title, const std::string& filter,
                                         const std::string& start) {
    Dialog d;
    d.kind = DialogKind::OpenFile;
    d.title = title;
    d.filter = filter;
    d.path = start;
    DialogAnswer a = desktop().ask(d);
    // When ok is false the path in the answer is ignored and the caller gets nothing.
    if (!a.ok) return std::nullopt;
    return a.path;
}

bool ask_printer_setup() {
    Dialog d;
    d.kind = DialogKind::PrinterSetup;
    // Only the ok flag is kept; the rest of the answer is dropped.
    return desktop().ask(d).ok;
}

std::optional<CalendarDay> ask_date(const std::string& title, CalendarDay shown) {
    Dialog d;
    d.kind = DialogKind::Date;
    d.title = title;
    d.date = shown;
    DialogAnswer a = desktop().ask(d);
    if (!a.ok) return std::nullopt;
    return a.date;
}

}  // namespace fb::ui
