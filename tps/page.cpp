/*
 * Implements the in-memory page: ordered record references over one byte buffer, with binary
 * searches that go through the key heads when they are kept and through full key comparisons
 * otherwise. Inserts and growing replacements append bytes to the buffer and leave the old ones as
 * garbage, which compact_bytes squeezes out once garbage passes 4096 bytes and half the buffer.
 * Every record change clears image_valid so the encoded image is rebuilt. Each change either keeps
 * heads_ parallel to refs_ or forgets them, and keep_key_heads must be called again to restore
 * them.
 */
#include "tps/page.h"

#include <algorithm>
#include <bit>

namespace fb::tps {

// Four or more bytes past the prefix are loaded at once and byte-swapped on little-endian hosts,
// so the result reads big-endian; a shorter tail is zero-padded byte by byte. With shared_ 3 and
// key "abcx1", n is 2 and the loop packs 'x', '1', 0, 0. The key must be at least shared_ bytes
// long, which search_heads checks before calling.
std::uint32_t Page::head_of(Bytes key) const {
    const std::size_t n = key.size() - shared_;
    std::uint32_t h = 0;
    if (n >= 4) {
        std::memcpy(&h, key.data() + shared_, 4);
        if constexpr (std::endian::native == std::endian::little) h = __builtin_bswap32(h);
        return h;
    }
    for (std::size_t i = 0; i < 4; ++i)
        h = (h << 8) | (i < n ? key[shared_ + i] : 0u);
    return h;
}

// For keys "abcx" through "abcz", shared_ is 3 and prefix_ holds "abc"; the cap is the 16 bytes of
// prefix_. Room for a quarter more heads is reserved for later inserts.
void Page::keep_key_heads() {
    if (heads_valid_) return;
    heads_.clear();
    shared_ = 0;
    if (!refs_.empty()) {
        // Keys are in order: what the first and the last share, all share.
        const Bytes first = key(0), last = key(refs_.size() - 1);
        std::size_t n = std::min({first.size(), last.size(), prefix_.size()});
        std::size_t s = 0;
        while (s < n && first[s] == last[s])
            ++s;
        shared_ = static_cast<std::uint8_t>(s);
        if (s > 0) std::memcpy(prefix_.data(), first.data(), s);
    }
    heads_.reserve(refs_.size() + refs_.size() / 4);
    for (std::size_t i = 0; i < refs_.size(); ++i)
        heads_.push_back(head_of(key(i)));
    heads_valid_ = true;
}

// A key below the shared prefix goes before all records and one above it goes after all, with no
// search. Otherwise heads alone order unequal entries, and the bytes after the prefix are compared
// only when heads are equal. With upper set, an equal key also moves right, so the result is the
// position after the match. equal is set only by such a byte comparison.
std::size_t Page::search_heads(Bytes key, bool upper, bool& equal) const {
    equal = false;
    if (shared_ > 0) {
        const std::size_t n = std::min<std::size_t>(shared_, key.size());
        const int c = n == 0 ? 0 : std::memcmp(key.data(), prefix_.data(), n);
        if (c < 0) return 0;
        if (c > 0) return refs_.size();
        // A key that is a proper prefix of the shared part lies before all.
        if (key.size() < shared_) return 0;
    }
    const std::uint32_t sought = head_of(key);
    const Bytes rest = key.subspan(shared_);
    std::size_t lo = 0, hi = refs_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::uint32_t h = heads_[mid];
        bool right;
        if (h != sought) {
            right = h < sought;
        } else {
            const int c = compare_keys(this->key(mid).subspan(shared_), rest);
            if (c == 0) equal = true;  // keys are unique within a page
            right = upper ? c <= 0 : c < 0;
        }
        if (right)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Without heads, the plain search runs and equality is checked on the record at the position it
// returns.
std::size_t Page::lower_bound(Bytes key, bool& equal) const {
    if (heads_valid_) return search_heads(key, false, equal);
    const std::size_t i = lower_bound(key);
    equal = i < refs_.size() && compare_keys(this->key(i), key) == 0;
    return i;
}

std::size_t Page::lower_bound(Bytes key) const {
    bool equal = false;
    if (heads_valid_) return search_heads(key, false, equal);
    std::size_t lo = 0, hi = refs_.size();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (compare_keys(this->key(mid), key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::size_t Page::upper_bound(Bytes key) const {
    bool equal = false;
    if (heads_valid_) return search_heads(key, true, equal);
    std::size_t lo = 0, hi = refs_.size();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (compare_keys(this->key(mid), key) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// record may point into bytes_, which the append below can reallocate, so such a record is first
// copied out and inserted from the copy.
void Page::insert(std::size_t pos, Bytes record, std::uint16_t key_length, PageNo child) {
    if (!record.empty() && record.data() >= bytes_.data() &&
        record.data() < bytes_.data() + bytes_.size()) {
        std::vector<std::uint8_t> copy(record.begin(), record.end());
        insert(pos, Bytes(copy), key_length, child);
        return;
    }
    // With 10000 buffered bytes of which 6000 are garbage, the buffer shrinks to 4000 before the
    // append; below 4096 bytes of garbage nothing is compacted.
    if (garbage_ > 4096 && garbage_ * 2 > bytes_.size()) compact_bytes();
    RecordRef r;
    r.offset = static_cast<std::uint32_t>(bytes_.size());
    r.length = static_cast<std::uint16_t>(record.size());
    r.key_length = key_length;
    bytes_.insert(bytes_.end(), record.begin(), record.end());
    refs_.insert(refs_.begin() + static_cast<std::ptrdiff_t>(pos), r);
    if (!is_leaf()) children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(pos), child);
    image_valid = false;
    // The heads stay valid only if the new key still starts with the shared prefix; otherwise they
    // are forgotten and the searches fall back to full comparisons.
    if (heads_valid_) {
        const Bytes k = record.first(key_length);
        if (k.size() >= shared_ &&
            (shared_ == 0 || std::memcmp(k.data(), prefix_.data(), shared_) == 0))
            heads_.insert(heads_.begin() + static_cast<std::ptrdiff_t>(pos), head_of(k));
        else
            forget_key_heads();
    }
}

// heads_ is not touched here, which keeps it correct only while the key part stays the same, as
// the declaration requires.
void Page::replace(std::size_t pos, Bytes record, std::uint16_t key_length) {
    RecordRef& r = refs_[pos];
    // A record no longer than the old one overwrites it in place, and the shortfall counts as
    // garbage.
    if (record.size() <= r.length) {
        // memmove: record may be the old bytes themselves.
        if (!record.empty()) std::memmove(bytes_.data() + r.offset, record.data(), record.size());
        garbage_ += r.length - record.size();
        r.length = static_cast<std::uint16_t>(record.size());
        r.key_length = key_length;
        image_valid = false;
        return;
    }
    // As in insert: appending can reallocate bytes_ under a record that points into it.
    if (record.data() >= bytes_.data() && record.data() < bytes_.data() + bytes_.size()) {
        std::vector<std::uint8_t> copy(record.begin(), record.end());
        replace(pos, Bytes(copy), key_length);
        return;
    }
    // The length is zeroed so a compaction here does not copy the old bytes. The offset is set
    // only afterwards because compact_bytes rewrites offsets.
    garbage_ += r.length;
    r.length = 0;  // no bytes of its own while compacting
    if (garbage_ > 4096 && garbage_ * 2 > bytes_.size()) compact_bytes();
    RecordRef& moved = refs_[pos];
    moved.offset = static_cast<std::uint32_t>(bytes_.size());
    moved.length = static_cast<std::uint16_t>(record.size());
    moved.key_length = key_length;
    bytes_.insert(bytes_.end(), record.begin(), record.end());
    image_valid = false;
}

// When the last record goes, the buffer is emptied outright, so garbage restarts at zero, and the
// heads are forgotten.
void Page::erase(std::size_t pos) {
    garbage_ += refs_[pos].length;
    refs_.erase(refs_.begin() + static_cast<std::ptrdiff_t>(pos));
    if (!children_.empty()) children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(pos));
    if (heads_valid_) heads_.erase(heads_.begin() + static_cast<std::ptrdiff_t>(pos));
    if (refs_.empty()) {
        bytes_.clear();
        garbage_ = 0;
        forget_key_heads();
    }
    image_valid = false;
}

// Each moved record is appended to other, which forgets other's heads, and counted as garbage
// here. The closing compaction leaves this buffer holding only the records that stay.
void Page::move_tail(std::size_t from, Page& other) {
    for (std::size_t i = from; i < refs_.size(); ++i) {
        other.append(record(i), refs_[i].key_length, is_leaf() ? 0 : children_[i]);
        garbage_ += refs_[i].length;
    }
    refs_.resize(from);
    if (!is_leaf()) children_.resize(from);
    // The keys left still share the prefix.
    if (heads_valid_) heads_.resize(from);
    compact_bytes();
    image_valid = false;
}

void Page::clear_records() {
    bytes_.clear();
    refs_.clear();
    children_.clear();
    garbage_ = 0;
    image_valid = false;
    forget_key_heads();
}

void Page::reserve(std::size_t records, std::size_t bytes) {
    refs_.reserve(records);
    bytes_.reserve(bytes);
    if (!is_leaf()) children_.reserve(records);
}

// A leaf with records of 20 and 30 bytes gives 13 + 25 + 35 = 73.
std::int64_t Page::computed_estimate() const {
    std::int64_t e = static_cast<std::int64_t>(kPageHeaderBytes);
    const std::int64_t extra = overhead();
    for (const RecordRef& r : refs_)
        e += r.length + extra;
    return e;
}

// Copies live records in reference order into a fresh buffer, so their bytes end up in key order
// and garbage_ returns to zero.
void Page::compact_bytes() {
    std::vector<std::uint8_t> packed;
    packed.reserve(bytes_.size() - garbage_);
    for (RecordRef& r : refs_) {
        std::uint32_t at = static_cast<std::uint32_t>(packed.size());
        packed.insert(packed.end(), bytes_.begin() + r.offset,
                      bytes_.begin() + r.offset + r.length);
        r.offset = at;
    }
    bytes_.swap(packed);
    garbage_ = 0;
}

}  // namespace fb::tps
