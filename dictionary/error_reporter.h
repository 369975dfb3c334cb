// The error reporter: raises a numbered message of the message table, shows it
// through the process-wide message box host and returns the level or the
// person's answer.
//
// One reporter serves the process; what its placeholders show is per thread
// (and shared by every reporter object on that thread)
// (the file and key named last, the field, the last file error with the
// driver's own code and text, the window's procedure name), since every
// thread keeps its own files and windows.
//
// Placeholders are replaced in this order, each everywhere in the text, in a
// working text of kWorkingTextSize bytes (longer results are cut there):
// %FileErrorCode, %FileError, %File, %Key, %ErrorCode, %ErrorText, %Error,
// %Message, %Field, %Procedure, %Category. Text put in by one step is seen by
// the later steps only. '|' then becomes a line break.
//
// A fatal or program-error message ends the program when its box is closed,
// through the one exit path end_program(); tests replace it with
// set_terminate_hook().
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "dictionary/message_table.h"
#include "tps/error.h"

namespace fb::dict {

inline constexpr std::size_t kWorkingTextSize = 2000;
inline constexpr std::string_view kFatalSuffix = "  Press OK to end this application";

class ErrorReporter {
  public:
    // The process-wide reporter, over the standard message table.
    static ErrorReporter& instance();

    explicit ErrorReporter(const MessageTable& table);

    // Context of the calling thread.
    void name_file(std::string_view full_name);    // %File
    void name_key(std::string_view key_name);      // %Key
    void name_field(std::string_view field_name);  // %Field
    void set_category(std::string_view category);  // %Category
    // The last file error: its number, and the driver's own code and text
    // (the check number and text of error 90, the text of error 47).
    void set_error(int code, int driver_code = 0, std::string_view driver_text = {});
    void set_error(const tps::Status& status);
    int error_code() const;
    // The message raise_current() shows; a file manager sets it when it
    // meets a failure.
    void set_current_message(int number);
    int current_message() const;
    // Forgets everything this thread named or set.
    void clear_context();

    // The procedure name of the window that is open on this thread. Windows
    // nest on a thread (a list opens a form): clearing restores the name of
    // the window below.
    void register_procedure(std::string_view name);
    void clear_procedure();
    std::string procedure() const;

    // Shows message number (with extra text for %Message) and returns the
    // level, or for a question the answer: None for Yes, Cancelled for No.
    // A fatal message ends the program after OK. A number the table does not
    // hold shows nothing and returns Notice.
    MessageLevel raise(int number, std::string_view message_text = {});
    // Raises the message set by set_current_message().
    MessageLevel raise_current();

    // The text of message number with its placeholders replaced, as the box
    // would show it before the fatal suffix and line breaks.
    std::string expand(int number, std::string_view message_text = {}) const;
    // Placeholder replacement of any text with this thread's context.
    std::string expand_text(std::string_view text, std::string_view message_text) const;

    // The program's one exit after a fatal message. The default hook ends the
    // process with exit status 1 (static objects are destroyed, streams
    // flushed). set_terminate_hook returns the hook it replaces; an empty
    // function restores the default.
    using TerminateHook = std::function<void()>;
    static TerminateHook set_terminate_hook(TerminateHook hook);
    static void end_program();

  private:
    const MessageTable& table_;
};

// Registers a window's procedure name for the lifetime of the object.
class ProcedureName {
  public:
    explicit ProcedureName(std::string_view name,
                           ErrorReporter& reporter = ErrorReporter::instance());
    ~ProcedureName();
    ProcedureName(const ProcedureName&) = delete;
    ProcedureName& operator=(const ProcedureName&) = delete;

  private:
    ErrorReporter& reporter_;
};

}  // namespace fb::dict
