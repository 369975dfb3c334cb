// Memo and blob contents cut into segment records and put back together.
//
// Each segment is one record (T FC R memo segment, see record_kinds.h); its data is:
//   memo   up to 256 bytes of text; the memo's length is its declared size less its trailing
//          spaces, so a memo of spaces only has no segments
//   blob   up to 10240 bytes; segment 0 starts with 4 more bytes, the blob's total size as a
//          u32 little-endian; a blob of size 0 has no segments
// Segments are numbered 0, 1, 2 ... from the start. With the table's OEM flag set, the text of
// a memo or blob that is not binary is stored in CP866 (the size prefix is a number and is
// never converted). A blob is at most 0x28000000 bytes: 65536 segments of 10240 bytes.
//
// Everything here works on segment byte strings; the table layer reads and writes the records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tps/error.h"
#include "tps/layout.h"

namespace fb::tps {

inline constexpr std::size_t kMemoSegmentSize = 256;
inline constexpr std::size_t kBlobSegmentSize = 10240;
inline constexpr std::size_t kBlobSizePrefix = 4;
inline constexpr std::uint32_t kBlobSizeLimit = 0x28000000;
inline constexpr std::size_t kMemoSizeLimit = 64000;

// A segment record as found in the file: its number and its data.
struct StoredSegment {
    std::uint16_t number = 0;
    std::string bytes;

    bool operator==(const StoredSegment&) const = default;
};

// Whether a memo's text is converted between the code pages on the way to and from the file.
bool memo_converts_text(const MemoDecl& memo, bool table_oem);

// Error 80 when a blob of this size cannot be kept.
Status check_blob_size(std::uint64_t size);

// The segments of a memo whose buffer (declared size, Windows-1251) is `buffer`.
std::vector<std::string> cut_memo(std::string_view buffer, bool convert);
// The segments of a blob; error 80 (and no segments) above the blob limit.
Status cut_blob(std::string_view contents, bool convert, std::vector<std::string>& segments);

// The memo buffer (declared size) from its stored segments, taken in order: their bytes from
// the start (cut to the declared size), the rest spaces. No segments reads as all spaces.
std::string read_memo(const std::vector<StoredSegment>& stored, std::size_t declared_size,
                      bool convert);
// The blob from its stored segments: the size from segment 0's prefix, then the segments'
// bytes in order; bytes the segments do not hold read as zero. Without a segment 0 (or with
// one too short to hold the prefix) the blob is empty; a prefix above the blob limit is
// error 36 (the file is damaged).
Status read_blob(const std::vector<StoredSegment>& stored, bool convert, std::string& contents);

// One step of bringing a memo's stored segments in line with its new segments.
struct SegmentChange {
    enum class Kind { Delete, Insert };
    Kind kind = Kind::Insert;
    std::uint16_t number = 0;
    std::string bytes;  // Insert only

    bool operator==(const SegmentChange&) const = default;
};

// The changes, in order, that turn `stored` (ascending segment numbers) into `fresh`
// (segments 0, 1, ...): a new segment equal to the stored one of the same number is left
// alone; otherwise the stored segments not yet passed, up to its number, are deleted and it is
// inserted; stored segments beyond the last new one are deleted.
std::vector<SegmentChange> plan_rewrite(const std::vector<StoredSegment>& stored,
                                        const std::vector<std::string>& fresh);

// The stored bytes of a memo, in segment order: the copy a watched read keeps.
std::string stored_bytes(const std::vector<StoredSegment>& stored);
// Whether the memo's stored segments now differ from the copy kept when the row was read.
bool stored_memo_changed(const std::vector<StoredSegment>& stored, std::string_view copy);

}  // namespace fb::tps
