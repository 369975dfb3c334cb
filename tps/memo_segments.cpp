// Memo and blob segments; see memo_segments.h for the byte format.
#include "tps/memo_segments.h"

#include <algorithm>

#include "platform/codepage.h"
#include "tps/record_kinds.h"

namespace fb::tps {

// Text is converted only when the table has its OEM flag and the memo is not binary; binary
// contents pass byte for byte.
bool memo_converts_text(const MemoDecl& memo, bool table_oem) {
    return table_oem && !memo.is_binary();
}

// The limit is inclusive. The 64-bit parameter means sizes above 32 bits are compared whole, so
// 0x100000000 is rejected, not wrapped.
Status check_blob_size(std::uint64_t size) {
    if (size > kBlobSizeLimit) return Status::error(Error::Unsupported);
    return Status::success();
}

std::vector<std::string> cut_memo(std::string_view buffer, bool convert) {
    // find_last_not_of gives the index of the last non-space, or npos for an empty or all-space
    // buffer. "a b" plus 300 spaces gives index 2, so length 3; npos gives 0 and no segments.
    std::size_t length = buffer.find_last_not_of(' ');
    length = (length == std::string_view::npos) ? 0 : length + 1;
    std::vector<std::string> segments;
    // Ceiling division: 257 bytes reserve 2 segments.
    segments.reserve((length + kMemoSegmentSize - 1) / kMemoSegmentSize);
    for (std::size_t at = 0; at < length; at += kMemoSegmentSize) {
        // Every segment is 256 bytes except possibly the last; each is converted on its own copy,
        // leaving the buffer untouched.
        std::string segment(buffer.substr(at, std::min(kMemoSegmentSize, length - at)));
        if (convert) platform::ansi_to_oem(segment.data(), segment.size());
        segments.push_back(std::move(segment));
    }
    return segments;
}

Status cut_blob(std::string_view contents, bool convert, std::vector<std::string>& segments) {
    // Cleared first, so a size error leaves no segments.
    segments.clear();
    FB_TRY(check_blob_size(contents.size()));
    segments.reserve((contents.size() + kBlobSegmentSize - 1) / kBlobSegmentSize);
    for (std::size_t at = 0; at < contents.size(); at += kBlobSegmentSize) {
        std::string segment;
        // Only segment 0 gets the size prefix; after the size check the size fits in 32 bits. For
        // 10241 bytes, segment 0 is 4 + 10240 = 10244 bytes and segment 1 is 1 byte.
        if (at == 0) put_le32(segment, static_cast<std::uint32_t>(contents.size()));
        // text_at skips the prefix, so conversion never touches the size bytes.
        std::size_t text_at = segment.size();
        segment.append(contents.substr(at, std::min(kBlobSegmentSize, contents.size() - at)));
        if (convert) platform::ansi_to_oem(segment.data() + text_at, segment.size() - text_at);
        segments.push_back(std::move(segment));
    }
    return Status::success();
}

std::string read_memo(const std::vector<StoredSegment>& stored, std::size_t declared_size,
                      bool convert) {
    // Starting from all spaces means a short or missing tail reads as spaces. Segment numbers are
    // not consulted: bytes go back to back in vector order. Only the copied bytes are converted,
    // never the padding.
    std::string buffer(declared_size, ' ');
    std::size_t at = 0;
    for (const StoredSegment& s : stored) {
        if (at >= declared_size) break;  // more than the declared size: the rest is dropped
        std::size_t n = std::min(s.bytes.size(), declared_size - at);
        buffer.replace(at, n, s.bytes, 0, n);
        if (convert) platform::oem_to_ansi(buffer.data() + at, n);
        at += n;
    }
    return buffer;
}

Status read_blob(const std::vector<StoredSegment>& stored, bool convert, std::string& contents) {
    contents.clear();
    // Any of these cases returns an empty blob with success.
    if (stored.empty() || stored.front().number != 0 ||
        stored.front().bytes.size() < kBlobSizePrefix)
        return Status::success();
    std::uint32_t size = get_le32(stored.front().bytes, 0);
    if (size > kBlobSizeLimit) return Status::error(Error::InvalidDataFile);
    // Zero-filled, so bytes no segment supplies read as zero.
    contents.assign(size, '\0');
    std::size_t at = 0;
    for (const StoredSegment& s : stored) {
        std::string_view bytes = s.bytes;
        // The prefix is stripped only from the front element, found by address; later segments
        // hold text only.
        if (&s == &stored.front()) bytes.remove_prefix(kBlobSizePrefix);
        if (at >= size) break;
        std::size_t n = std::min(bytes.size(), size - at);
        contents.replace(at, n, bytes.data(), n);
        if (convert) platform::oem_to_ansi(contents.data() + at, n);
        at += n;
    }
    return Status::success();
}

std::vector<SegmentChange> plan_rewrite(const std::vector<StoredSegment>& stored,
                                        const std::vector<std::string>& fresh) {
    std::vector<SegmentChange> changes;
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const auto number = static_cast<std::uint16_t>(i);
        // A stored segment is kept only if it sits at the cursor with the same number and the same
        // bytes.
        if (cursor < stored.size() && stored[cursor].number == number &&
            stored[cursor].bytes == fresh[i]) {
            ++cursor;
            continue;
        }
        // Otherwise every stored segment numbered up to i is deleted before i is inserted. The
        // stale segment of the same number is therefore gone before the insert, so applying the
        // changes in order never inserts over an existing segment. With stored numbers {0, 2}, a
        // differing segment 1 deletes nothing and inserts 1.
        while (cursor < stored.size() && stored[cursor].number <= number) {
            changes.push_back({SegmentChange::Kind::Delete, stored[cursor].number, {}});
            ++cursor;
        }
        changes.push_back({SegmentChange::Kind::Insert, number, fresh[i]});
    }
    // Stored segments past the last new one are deleted.
    for (; cursor < stored.size(); ++cursor)
        changes.push_back({SegmentChange::Kind::Delete, stored[cursor].number, {}});
    return changes;
}

std::string stored_bytes(const std::vector<StoredSegment>& stored) {
    std::string out;
    for (const StoredSegment& s : stored)
        out += s.bytes;
    return out;
}

bool stored_memo_changed(const std::vector<StoredSegment>& stored, std::string_view copy) {
    std::size_t at = 0;
    for (const StoredSegment& s : stored) {
        // substr clamps at the end of the copy, so a segment running past it compares unequal. A
        // segment only advances at after a match, which keeps at within the copy's length.
        if (copy.substr(at, s.bytes.size()) != s.bytes) return true;
        at += s.bytes.size();
    }
    // Catches a copy longer than the stored segments, such as a segment that was removed.
    return at != copy.size();
}

}  // namespace fb::tps
