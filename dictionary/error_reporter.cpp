/*
 * Keeps the per-thread context that fills message placeholders, and turns a numbered table entry
 * into a message box. Every setter writes the calling thread's Context. expand_text reads that
 * context and replaces the placeholders one after another inside a bounded working text. raise
 * builds the box request from the entry's level, shows it through the current host and maps the
 * answer to a level. Fatal and program-error levels then go through end_program, which runs the
 * terminate hook (read under a mutex) or exits with status 1.
 */
#include "dictionary/error_reporter.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "dictionary/message_box.h"

namespace fb::dict {

namespace {

// Everything a placeholder can show. clear_context resets all of it at once, including the
// procedure stack.
struct Context {
    std::string file;
    std::string key;
    std::string field;
    std::string category;
    int error_code = 0;
    int driver_code = 0;
    std::string driver_text;
    int current_message = 0;
    std::vector<std::string> procedures;  // innermost window last
};

Context& context() {
    // thread_local: each thread creates its own Context on first use. All reporter objects on one
    // thread share it, and no thread sees another thread's values.
    thread_local Context c;
    return c;
}

// The hook is process-wide, unlike the context, so every read and write of terminate_hook takes
// this mutex.
std::mutex hook_mutex;
ErrorReporter::TerminateHook terminate_hook;

// Replaces every occurrence of name in a working text of at most
// kWorkingTextSize bytes; the inserted value is not searched again.
void replace_all(std::string& work, std::string_view name, std::string_view value) {
    std::size_t pos = 0;
    while ((pos = work.find(name, pos)) != std::string::npos) {
        work.replace(pos, name.size(), value);
        // Skipping past the inserted value keeps a value that contains the name from being
        // expanded again.
        pos += value.size();
        // The text is cut after every replacement, so it never grows past the bound while the loop
        // runs. If pos ends up past the new end, the next find returns npos and the loop stops.
        if (work.size() > kWorkingTextSize) work.resize(kWorkingTextSize);
    }
}

}  // namespace

ErrorReporter& ErrorReporter::instance() {
    static ErrorReporter reporter(MessageTable::standard());
    return reporter;
}

ErrorReporter::ErrorReporter(const MessageTable& table) : table_(table) {}

void ErrorReporter::name_file(std::string_view full_name) {
    context().file = full_name;
}
void ErrorReporter::name_key(std::string_view key_name) {
    context().key = key_name;
}
void ErrorReporter::name_field(std::string_view field_name) {
    context().field = field_name;
}
void ErrorReporter::set_category(std::string_view category) {
    context().category = category;
}

// The driver fields default to 0 and empty. So set_error(35) also clears the driver code and text
// of an earlier error, and %FileErrorCode then shows "0".
void ErrorReporter::set_error(int code, int driver_code, std::string_view driver_text) {
    Context& c = context();
    c.error_code = code;
    c.driver_code = driver_code;
    c.driver_text = driver_text;
}

void ErrorReporter::set_error(const tps::Status& status) {
    set_error(static_cast<int>(status.code), status.extended_code, status.extended_text);
}

int ErrorReporter::error_code() const {
    return context().error_code;
}

void ErrorReporter::set_current_message(int number) {
    context().current_message = number;
}
int ErrorReporter::current_message() const {
    return context().current_message;
}

void ErrorReporter::clear_context() {
    context() = Context{};
}

void ErrorReporter::register_procedure(std::string_view name) {
    context().procedures.emplace_back(name);
}

// Popping an empty stack does nothing, so an extra clear after clear_context is harmless.
void ErrorReporter::clear_procedure() {
    auto& procedures = context().procedures;
    if (!procedures.empty()) procedures.pop_back();
}

std::string ErrorReporter::procedure() const {
    const auto& procedures = context().procedures;
    return procedures.empty() ? std::string() : procedures.back();
}

std::string ErrorReporter::expand_text(std::string_view text, std::string_view message_text) const {
    const Context& c = context();
    // The input is cut to the working size before any replacement is made.
    std::string work(text.substr(0, kWorkingTextSize));
    std::string error_text;
    // For codes 90 and 100, %ErrorText uses the driver's own text and code: a check status 1163
    // gives "Possible data corruption in file (1163)". Any other code pairs tps::error_text with
    // the code, such as "Record Not Found (35)".
    if (c.error_code == 90 || c.error_code == 100)
        error_text = c.driver_text + " (" + std::to_string(c.driver_code) + ")";
    else
        error_text =
            std::string(tps::error_text(c.error_code)) + " (" + std::to_string(c.error_code) + ")";
    // The order matters. A placeholder that is a prefix of another is replaced after the longer
    // one (%FileErrorCode and %FileError before %File, %ErrorCode and %ErrorText before %Error);
    // otherwise "%File" would consume the start of "%FileError".
    replace_all(work, "%FileErrorCode", std::to_string(c.driver_code));
    replace_all(work, "%FileError", c.driver_text);
    replace_all(work, "%File", c.file);
    replace_all(work, "%Key", c.key);
    replace_all(work, "%ErrorCode", std::to_string(c.error_code));
    replace_all(work, "%ErrorText", error_text);
    replace_all(work, "%Error", tps::error_text(c.error_code));
    replace_all(work, "%Message", message_text);
    replace_all(work, "%Field", c.field);
    replace_all(work, "%Procedure", c.procedures.empty() ? std::string() : c.procedures.back());
    replace_all(work, "%Category", c.category);
    return work;
}

std::string ErrorReporter::expand(int number, std::string_view message_text) const {
    const MessageEntry* entry = table_.find(number);
    // An unknown number expands to an empty string instead of failing.
    return entry ? expand_text(entry->text, message_text) : std::string();
}

MessageLevel ErrorReporter::raise(int number, std::string_view message_text) {
    const MessageEntry* entry = table_.find(number);
    // An unknown number shows no box and does not end the program.
    if (!entry) return MessageLevel::Notice;

    MessageBoxRequest request;
    request.title = entry->title;
    request.text = expand_text(entry->text, message_text);
    const bool ends_program =
        entry->level == MessageLevel::Fatal || entry->level == MessageLevel::ProgramError;
    // The suffix is added after expansion, so the working-text cut does not apply to it. It is
    // added before the bars become line breaks.
    if (ends_program) request.text += kFatalSuffix;
    for (char& ch : request.text)
        if (ch == '|') ch = '\n';
    if (entry->level == MessageLevel::Question) {
        request.icon = MessageIcon::Exclamation;
        request.buttons =
            static_cast<unsigned>(MessageButton::Yes) | static_cast<unsigned>(MessageButton::No);
        request.default_button = MessageButton::Yes;
    } else {
        request.icon = MessageIcon::Information;
        request.buttons = static_cast<unsigned>(MessageButton::Ok);
        request.default_button = MessageButton::Ok;
    }

    // Without a host nobody can answer: a question counts as answered No.
    MessageBoxHost* host = message_box_host();
    MessageButton answer = host ? host->show(request) : MessageButton::No;

    // Only an explicit Yes means go on. No, or any other answer the host returns, gives Cancelled.
    if (entry->level == MessageLevel::Question)
        return answer == MessageButton::Yes ? MessageLevel::None : MessageLevel::Cancelled;
    // The program ends only after show has returned. If a hook returns, raise still returns the
    // entry's level.
    if (ends_program) end_program();
    return entry->level;
}

MessageLevel ErrorReporter::raise_current() {
    return raise(context().current_message);
}

ErrorReporter::TerminateHook ErrorReporter::set_terminate_hook(TerminateHook hook) {
    std::lock_guard lock(hook_mutex);
    TerminateHook previous = std::move(terminate_hook);
    terminate_hook = std::move(hook);
    return previous;
}

void ErrorReporter::end_program() {
    // The hook is copied under the lock and called after the lock is released. A hook may
    // therefore call set_terminate_hook itself without blocking on the non-recursive mutex.
    TerminateHook hook;
    {
        std::lock_guard lock(hook_mutex);
        hook = terminate_hook;
    }
    if (hook) {
        hook();
        return;
    }
    std::exit(1);
}

// Pushes on construction and pops on destruction. Nested scopes therefore restore the outer name
// in reverse order of opening.
ProcedureName::ProcedureName(std::string_view name, ErrorReporter& reporter) : reporter_(reporter) {
    reporter_.register_procedure(name);
}

ProcedureName::~ProcedureName() {
    reporter_.clear_procedure();
}

}  // namespace fb::dict
