/*
 * Hands out the calling thread's single ThreadRecords, made on its first call, and maps a FileId
 * to the raw bytes of that file's buffer in it.
 */
#include "dictionary/thread_records.h"

namespace fb::dict {

std::span<char> ThreadRecords::bytes(FileId file) {
    switch (file) {
        case FileId::SEC:
            return SEC.bytes();
        case FileId::SBY:
            return SBY.bytes();
        case FileId::JOP:
            return JOP.bytes();
        case FileId::GTV:
            return GTV.bytes();
        case FileId::TVR:
            return TVR.bytes();
        case FileId::PRD:
            return PRD.bytes();
        case FileId::STR:
            return STR.bytes();
        case FileId::FBD:
            return FBD.bytes();
        case FileId::BAL:
            return BAL.bytes();
        // FNM leaves the switch, so it and any value outside the listed cases get the FNM buffer
        // below.
        case FileId::FNM:
            break;
    }
    return FNM.bytes();
}

ThreadRecords& thread_records() {
    // Constructed on each thread's first call and destroyed when that thread ends.
    thread_local ThreadRecords records;
    return records;
}

}  // namespace fb::dict
