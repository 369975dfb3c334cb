// The record buffers of one thread: one buffer per file. A thread gets its
// own set, cleared, the first time it asks for it and loses it when it ends;
// no two threads ever share a buffer.
#pragma once

#include "dictionary/records.h"

#include <span>

namespace fb::dict {

struct ThreadRecords {
    SecRecord SEC;
    SbyRecord SBY;
    JopRecord JOP;
    GtvRecord GTV;
    TvrRecord TVR;
    PrdRecord PRD;
    StrRecord STR;
    FbdRecord FBD;
    BalRecord BAL;
    FnmSettingsRecord FNM;

    // The raw bytes of a file's buffer, for the engine and the file managers.
    std::span<char> bytes(FileId file);
};

// The calling thread's buffers.
ThreadRecords& thread_records();

}  // namespace fb::dict
