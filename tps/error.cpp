/*
 * Translates a numeric error code into the runtime's English message, with one fixed string per
 * listed code. It takes a plain int rather than Error, so it also covers codes that have no Error
 * enumerator, such as 7, 15 and 30.
 */
#include "tps/error.h"

namespace fb::tps {

std::string_view error_text(int code) {
    // The returned views point at string literals, so they stay valid for the life of the program.
    switch (code) {
        case 0: return "No Error";
        case 2: return "File Not Found";
        case 3: return "Path Not Found";
        case 4: return "Too Many Open Files";
        case 5: return "Access Denied";
        case 7: return "Memory Corrupted";
        case 8: return "Insufficient Memory";
        case 15: return "Bad drive";
        case 30: return "Entry Not Found";
        case 32: return "File Is Already Locked";
        case 33: return "Record Not Available";
        case 35: return "Record Not Found";
        // This is the code the encrypted-file test expects when a file is opened with the wrong
        // owner or with no decryption.
        case 36: return "Invalid Data File";
        case 37: return "File Not Open";
        case 38: return "Invalid Key File";
        case 40: return "Creates Duplicate Key";
        case 43: return "Record Is Already Held";
        case 45: return "Invalid Filename";
        case 46: return "Key File Must Be Rebuilt";
        case 47: return "Invalid Record Declaration";
        case 48: return "Unable To Log Transaction";
        case 52: return "File Already Open";
        case 53: return "Invalid File Format";
        case 54: return "No Create Attribute";
        case 55: return "File Must Be Shared";
        case 56: return "LOGOUT Already Active";
        case 57: return "Invalid Memo File";
        case 63: return "Exclusive Access Required";
        case 64: return "Sharing Violation";
        case 65: return "Unable To ROLLBACK Transaction";
        case 73: return "Memo File Missing";
        case 75: return "Invalid Field Type Descriptor";
        case 76: return "Invalid Index String";
        case 77: return "Unable To Access Index";
        case 78: return "Invalid Number Of Parameters";
        case 79: return "Unsupported Data Type In File";
        case 80: return "Unsupported File Driver Function";
        // Code 81 and every unlisted code, negative ones included, give this same text.
        case 81: return "Unknown Error Posted";
        case 88: return "Invalid Key Length";
        // This is the code Status::check produces; its extended_code carries the check number.
        case 89: return "Record Changed By Another Station";
        case 90: return "File System Error";
        case 91: return "LOGOUT Not Active";
        case 92: return "BUILD In Progress";
        case 93: return "BUILD Cancelled";
        case 94: return "Record Limit Exceeded";
        case 95: return "Server Not Found";
        case 96: return "Remote Object Not Found";
        case 97: return "Stream Error";
        default: return "Unknown Error Posted";
    }
}

}  // namespace fb::tps
