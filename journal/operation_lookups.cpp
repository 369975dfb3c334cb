/*
 * Reads into the calling thread's record buffers the records the operation form looks up. An
 * account is read by its number through SBY's second key; a GTV, STR, PRD or TVR record is read by
 * its code through the file's first key. fetch_code puts the code into the right buffer before the
 * read. code_name builds on it and takes NAME1 from that same buffer, so a name is only read after
 * its own fetch succeeded. first_chars cuts a text to a display width.
 */
#include "journal/operation_lookups.h"

#include <limits>

#include "dictionary/fixed_text.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"

namespace fb::journal {

bool fetch_account(std::string_view number) {
    // The key read takes its value from the buffer, so the number must be in SBY:NOM first.
    dict::thread_records().SBY.set_NOM(number);
    return dict::file_manager(dict::FileId::SBY).fetch(dict::key_number(dict::keys::SBY::KEY2));
}

bool fetch_code(dict::FileId file, std::int64_t code) {
    // Every one of these codes is a LONG.
    if (code == 0 || code < std::numeric_limits<std::int32_t>::min() ||
        code > std::numeric_limits<std::int32_t>::max())
        return false;
    const auto kod = static_cast<std::int32_t>(code);
    dict::ThreadRecords& r = dict::thread_records();
    switch (file) {
        case dict::FileId::GTV:
            r.GTV.set_KOD(kod);
            break;
        case dict::FileId::STR:
            r.STR.set_KOD(kod);
            break;
        case dict::FileId::PRD:
            r.PRD.set_KOD(kod);
            break;
        case dict::FileId::TVR:
            r.TVR.set_KOD(kod);
            break;
        // Any other file gets no code set and nothing is read.
        default:
            return false;
    }
    // Key 0 is the file's first key, the code key whose value was just set.
    return dict::file_manager(file).fetch(0);
}

std::string code_name(dict::FileId file, std::int64_t code) {
    if (!fetch_code(file, code)) return {};
    dict::ThreadRecords& r = dict::thread_records();
    switch (file) {
        case dict::FileId::GTV:
            return std::string(dict::trim_right(r.GTV.NAME1()));
        case dict::FileId::STR:
            return std::string(dict::trim_right(r.STR.NAME1()));
        case dict::FileId::PRD:
            return std::string(dict::trim_right(r.PRD.NAME1()));
        case dict::FileId::TVR:
            return std::string(dict::trim_right(r.TVR.NAME1()));
        default:
            return {};
    }
}

// substr stops at the text's end, so a width of 100 on a 40-character text keeps all 40. Blanks
// are trimmed only after the cut: "Касса    " with width 9 gives "Касса".
std::string first_chars(std::string_view text, std::size_t width) {
    return std::string(dict::trim_right(text.substr(0, width)));
}

}  // namespace fb::journal
