#include "tps/page_codec.h"

#include <algorithm>
#include <cstring>

#include "tps/rle.h"

namespace fb::tps {

namespace {

constexpr std::uint8_t kFill = 0xB0;
constexpr std::uint8_t kHasLength = 0x80;
constexpr std::uint8_t kHasKeyLength = 0x40;
constexpr std::size_t kMaxShared = 63;

std::size_t round_unit(std::size_t n) {
    return (n + kUnit - 1) / kUnit * kUnit;
}

void put16(std::uint8_t* p, std::size_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t get16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}
std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Bytes that a and b share at their start, at most limit.
std::size_t shared_length(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t n = 0;
    while (n + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) break;
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

// Packs the records into out (grown as needed, never shrunk); returns the
// bytes used.
std::size_t pack_records(const Page& page, std::vector<std::uint8_t>& out) {
    // Each record takes at most 5 bytes besides its own.
    std::size_t bound = 0;
    for (std::size_t i = 0; i < page.count(); ++i)
        bound += page.record(i).size() + 5;
    if (out.size() < bound) out.resize(bound);
    std::uint8_t* o = out.data();
    Bytes prev;
    for (std::size_t i = 0; i < page.count(); ++i) {
        Bytes rec = page.record(i);
        const std::size_t len = rec.size();
        const std::size_t key_len = page.key_length(i);
        std::uint8_t flag = 0;
        std::size_t shared = 0;
        if (i == 0) {
            flag = kHasLength | kHasKeyLength;
        } else {
            if (len != prev.size()) flag |= kHasLength;
            if (key_len != page.key_length(i - 1)) flag |= kHasKeyLength;
            shared =
                shared_length(rec.data(), prev.data(), std::min({kMaxShared, len, prev.size()}));
        }
        *o++ = static_cast<std::uint8_t>(flag | shared);
        if (flag & kHasLength) {
            put16(o, len);
            o += 2;
        }
        if (flag & kHasKeyLength) {
            put16(o, key_len);
            o += 2;
        }
        if (len > shared) std::memcpy(o, rec.data() + shared, len - shared);
        o += len - shared;
        prev = rec;
    }
    return static_cast<std::size_t>(o - out.data());
}

// Reads the head of the record at pos of a stream of size bytes (its flag and
// the lengths it changes; length and key_length carry over from the record
// before, whose length is previous) and leaves pos at the record's own bytes.
// False when the head or those bytes run past the stream or the lengths do
// not fit together.
bool read_record_head(const std::uint8_t* in, std::size_t size, std::size_t& pos,
                      std::size_t previous, std::size_t& length, std::size_t& key_length,
                      std::size_t& shared) {
    if (pos >= size) return false;
    const std::uint8_t flag = in[pos++];
    shared = flag & 0x3F;
    if (flag & kHasLength) {
        if (size - pos < 2) return false;
        length = get16(in + pos);
        pos += 2;
    }
    if (flag & kHasKeyLength) {
        if (size - pos < 2) return false;
        key_length = get16(in + pos);
        pos += 2;
    }
    return shared <= previous && shared <= length && key_length <= length &&
           length <= kMaxRecordLength && size - pos >= length - shared;
}

}  // namespace

Status encode_page(const Page& page, std::vector<std::uint8_t>& image) {
    thread_local std::vector<std::uint8_t> buffer;
    thread_local std::vector<std::uint8_t> packed;
    // Packing may grow the buffer: its data pointer is taken only after.
    const std::size_t stream_size = pack_records(page, buffer);
    const Bytes stream(buffer.data(), stream_size);
    const std::size_t head = kPageHeaderBytes + (page.is_leaf() ? 0 : 4 * page.count());
    const std::size_t unpacked = head + stream.size();
    if (static_cast<std::int64_t>(unpacked) > page.estimate) return Status::check(1659);

    bool compressed = false;
    if (rle::compress(stream, packed) && round_unit(head + packed.size()) < round_unit(unpacked)) {
        compressed = true;
    }
    const std::size_t stored = compressed ? head + packed.size() : unpacked;
    const std::size_t length = round_unit(stored);
    if (length > kMaxPageBytes || unpacked > 0xFFFF) return Status::check(1678);

    // Header, body, then the fill up to the unit (each byte written once).
    image.resize(length);
    std::uint8_t* p = image.data();
    std::memset(p, 0, head);
    put16(p + 4, stored);
    put16(p + 6, unpacked);
    put16(p + 8, static_cast<std::size_t>(std::clamp<std::int64_t>(page.estimate, 0, 0xFFFF)));
    put16(p + 10, page.count());
    p[12] = page.level;
    const Bytes body = compressed ? Bytes(packed) : stream;
    if (!body.empty()) std::memcpy(p + head, body.data(), body.size());
    std::memset(p + head + body.size(), kFill, length - head - body.size());
    return Status::success();
}

void finish_image(const Page& page, std::span<std::uint8_t> image) {
    const std::uint64_t address = page_offset(page.number);
    for (int i = 0; i < 4; ++i)
        image[i] = static_cast<std::uint8_t>(address >> (8 * i));
    if (page.is_leaf()) return;
    std::uint8_t* p = image.data() + kPageHeaderBytes;
    for (std::size_t i = 0; i < page.count(); ++i, p += 4) {
        const std::uint32_t child = static_cast<std::uint32_t>(page.child(i));
        for (int b = 0; b < 4; ++b)
            p[b] = static_cast<std::uint8_t>(child >> (8 * b));
    }
}

Bytes image_content(Bytes image) {
    if (image.size() < kPageHeaderBytes) return image;
    const std::size_t stored = get16(image.data() + 4);
    return image.first(std::min(std::max(stored, kPageHeaderBytes), image.size()));
}

Status decode_page(Bytes image, PageNo number, Page& out) {
    return decode_page(image, image.size(), number, out);
}

Status decode_page(Bytes image, std::size_t page_length, PageNo number, Page& out) {
    const std::uint8_t* p = image.data();
    if (page_length < kUnit || image.size() < kPageHeaderBytes) return Status::check(1477);
    const std::size_t stored = get16(p + 4);
    const std::size_t unpacked = get16(p + 6);
    const std::size_t estimate = get16(p + 8);
    const std::size_t count = get16(p + 10);
    const std::uint8_t level = p[12];
    if (round_unit(stored) != page_length || stored > image.size()) return Status::check(1477);
    const std::size_t head = kPageHeaderBytes + (level == 0 ? 0 : 4 * count);
    if (head > unpacked || head > stored) return Status::check(1602);

    thread_local std::vector<std::uint8_t> expanded;
    Bytes stream;
    if (stored < unpacked) {
        expanded.resize(unpacked - head);
        FB_TRY(rle::decompress(image.subspan(head, stored - head), expanded));
        stream = Bytes(expanded.data(), expanded.size());
    } else {
        stream = image.subspan(head, unpacked - head);
    }

    out.clear_records();
    out.number = number;
    out.level = level;
    out.estimate = static_cast<std::int64_t>(estimate);
    out.dirty = false;
    out.image_valid = false;
    // The records' bytes: the estimate counts them (plus a little per record)
    // when it is sound; the stream's size bounds them from below.
    out.reserve(count, std::max(estimate, stream.size()));

    // Each record is built in place in the page: its first P bytes from the
    // record before it, the rest from the stream.
    std::size_t length = 0;
    std::size_t key_length = 0;
    std::size_t previous = 0;  // length of the record before
    std::size_t pos = 0;
    const std::uint8_t* in = stream.data();
    const std::size_t size = stream.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t shared = 0;
        if (!read_record_head(in, size, pos, previous, length, key_length, shared))
            return Status::check(1602);
        PageNo child = 0;
        if (level != 0) child = get32(p + kPageHeaderBytes + 4 * i);
        out.append_shared(shared, Bytes(in + pos, length - shared),
                          static_cast<std::uint16_t>(key_length), child);
        pos += length - shared;
        if (i > 0 && compare_keys(out.key(i - 1), out.key(i)) >= 0) {
            return Status::check(kPageOrderCheck);
        }
        previous = length;
    }
    if (pos != stream.size()) return Status::check(1602);
    return Status::success();
}

namespace {

// The sign of (a - b) in key order, where a is split in two: its first
// head.size() bytes, then rest.
int compare_split(Bytes head, Bytes rest, Bytes b) {
    const std::size_t n = std::min(head.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (head[i] != b[i]) return head[i] < b[i] ? -1 : 1;
    }
    if (b.size() <= head.size()) return head.size() + rest.size() == b.size() ? 0 : 1;
    const Bytes tail = b.subspan(head.size());
    return compare_keys(rest, tail);
}

}  // namespace

Status find_in_image(Bytes image, Bytes key, ImageRecord& out) {
    return find_in_image(image, image.size(), key, out);
}

Status find_in_image(Bytes image, std::size_t page_length, Bytes key, ImageRecord& out) {
    out.found = false;
    out.index = 0;
    out.key_length = 0;
    const std::uint8_t* p = image.data();
    if (page_length < kUnit || image.size() < kPageHeaderBytes) return Status::check(1477);
    const std::size_t stored = get16(p + 4);
    const std::size_t unpacked = get16(p + 6);
    const std::size_t count = get16(p + 10);
    const std::uint8_t level = p[12];
    out.level = level;
    if (round_unit(stored) != page_length || stored > image.size()) return Status::check(1477);
    const std::size_t head = kPageHeaderBytes + (level == 0 ? 0 : 4 * count);
    if (head > unpacked || head > stored) return Status::check(1602);

    // The stream, expanded only as far as the scan needs it.
    thread_local std::vector<std::uint8_t> expanded;
    const bool compressed = stored < unpacked;
    const std::size_t size = unpacked - head;
    const Bytes packed = compressed ? image.subspan(head, stored - head) : Bytes();
    const std::uint8_t* in = p + head;
    rle::Expansion expansion;
    if (compressed) {
        if (expanded.size() < size) expanded.resize(size);
        in = expanded.data();
    }
    auto have = [&](std::size_t n) -> Status {
        if (!compressed || n <= expansion.written) return Status::success();
        return rle::expand(packed, std::span<std::uint8_t>(expanded.data(), size), expansion, n);
    };

    // The first bytes of the current record that the next one borrows (at
    // most 63).
    std::uint8_t first[64];
    std::size_t length = 0;
    std::size_t key_length = 0;
    std::size_t previous = 0;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The flag and both lengths take at most 5 bytes.
        FB_TRY(have(std::min(size, pos + 5)));
        std::size_t shared = 0;
        if (!read_record_head(in, size, pos, previous, length, key_length, shared))
            return Status::check(1602);
        const std::size_t own = length - shared;
        FB_TRY(have(pos + own));
        const std::uint8_t* rest = in + pos;
        // The key part: what it shares with the record before (kept in
        // `first`), then its own bytes here.
        const std::size_t borrowed = std::min(shared, key_length);
        const int c =
            compare_split(Bytes(first, borrowed), Bytes(rest, key_length - borrowed), key);
        if (c >= 0) {
            // Keys ascend: nothing further on can match. The empty record is
            // never found.
            if (c > 0 || key_length == 0) return Status::success();
            out.found = true;
            out.index = i;
            out.key_length = key_length;
            out.record.resize(length);
            if (shared > 0) std::memcpy(out.record.data(), first, shared);
            if (own > 0) std::memcpy(out.record.data() + shared, rest, own);
            return Status::success();
        }
        // `first` must hold what the next record borrows (its flag says how
        // much); this record's first `shared` bytes are there already.
        const std::size_t next = pos + own;
        if (i + 1 < count) {
            FB_TRY(have(std::min(size, next + 1)));
            if (next < size) {
                const std::size_t lend = std::min<std::size_t>(in[next] & 0x3F, length);
                if (lend > shared) std::memcpy(first + shared, rest, lend - shared);
            }
        }
        pos += own;
        previous = length;
    }
    return Status::success();
}

}  // namespace fb::tps
