// The blocking dialogs a procedure asks the person: a message box, the
// open-file chooser, the printer set-up and a calendar date. The asking thread
// waits; the renderer (or a test through the headless driver) answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dictionary/message_box.h"

namespace fb::ui {

enum class DialogKind { MessageBox, OpenFile, PrinterSetup, Date };

struct CalendarDay {
    int year = 0, month = 0, day = 0;
    friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

// A calendar drawn as a window of its own (rather than as the Date dialog)
// runs under this procedure name; it takes the date a script's `date` gives
// as the key kPickDateKey followed by "DAY.MONTH.YEAR".
inline constexpr const char* kCalendarWindowProcedure = "Calendar";
inline constexpr const char* kPickDateKey = "PickDate ";

struct Dialog {
    std::uint64_t id = 0;
    int thread = 0;
    std::uint64_t window = 0;  // the top window of the asking thread, 0 none
    DialogKind kind = DialogKind::MessageBox;
    dict::MessageBoxRequest box;  // MessageBox
    std::string title;            // OpenFile, Date (Windows-1251)
    std::string filter;           // OpenFile: "Pictures|*.jpg;*.bmp|All|*.*"
    std::string path;             // OpenFile: starting folder or file
    CalendarDay date;             // Date: the date shown first (0s: today)
};

struct DialogAnswer {
    dict::MessageButton button = dict::MessageButton::Cancel;  // MessageBox
    bool ok = false;   // OpenFile, PrinterSetup, Date: confirmed
    std::string path;  // OpenFile (UTF-8 file name as the system gives it)
    CalendarDay date;  // Date
};

}  // namespace fb::ui
