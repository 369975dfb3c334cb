// A page of the record tree as the pager holds it in memory.
//
// Page number n names the page whose home slot starts at file offset
// 512 + 256 * n; its length (1 to 59 units of 256 bytes) follows from the size
// zone n lies in. Pages created or moved since the last commit carry negative
// temporary numbers until the commit gives them a slot.
//
// A page holds its records in ascending key order. Leaf pages (level 0) hold
// the records themselves; an index page at level h holds one separator per
// child (a copy of a key part, so its length equals its key length) and the
// child's page number at the same position. The record bytes live in one
// contiguous buffer; the ordered array of references points into it, so
// inserting or removing a record moves only the small references.
//
// The size estimate is 13 plus, per record, its length + 5 on a leaf or
// length + 9 on an index page; it is never below the page's unpacked image.
//
// Key heads (on request, keep_key_heads): the length of the prefix that all
// the page's keys share (at most 16 bytes), that prefix, and per record the 4
// key bytes after it (zero-padded, read big-endian), in a small array beside
// the references (4 bytes a record: a load of a million rows keeps about five
// million entries in changed leaves). Unequal heads order two keys as their bytes do, so the
// binary searches read a record's bytes only where heads are equal. Heads
// are kept through inserts, replacements and erases while the keys keep
// sharing the prefix, and forgotten on any other change; the searches give
// the same positions with or without them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace fb::tps {

using PageNo = std::int64_t;
using Bytes = std::span<const std::uint8_t>;

inline constexpr std::size_t kUnit = 256;                        // bytes in one page unit
inline constexpr std::size_t kHeaderBytes = 512;                 // the file header before page 0
inline constexpr std::size_t kPageHeaderBytes = 13;              // page image header
inline constexpr int kMaxUnits = 59;                             // largest page: 59 units
inline constexpr std::size_t kMaxPageBytes = kMaxUnits * kUnit;  // 0x3B00
inline constexpr std::size_t kMaxRecordLength = 15093;
inline constexpr std::int64_t kSplitAbove = 15094;     // estimate that always splits
inline constexpr std::int64_t kSplitManyAbove = 4096;  // estimate that splits a busy page
inline constexpr std::size_t kSplitManyRecords = 20;   // ... holding more than this many
inline constexpr std::int64_t kLeafOverhead = 5;
inline constexpr std::int64_t kIndexOverhead = 9;

inline std::uint64_t page_offset(PageNo n) {
    return kHeaderBytes + kUnit * static_cast<std::uint64_t>(n);
}

// Key order: unsigned bytes over the common length, then the shorter first.
// Keys are short and share long starts: they are compared eight bytes at a
// time in place (read as big-endian numbers), the rest byte by byte.
inline int compare_keys(Bytes a, Bytes b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    const std::uint8_t* x = a.data();
    const std::uint8_t* y = b.data();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t u = 0;
        std::uint64_t v = 0;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        if (u != v) return __builtin_bswap64(u) < __builtin_bswap64(v) ? -1 : 1;
    }
    for (; i < n; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

struct RecordRef {
    std::uint32_t offset = 0;  // into Page::bytes
    std::uint16_t length = 0;
    std::uint16_t key_length = 0;
};

class Page {
  public:
    PageNo number = 0;
    std::uint8_t level = 0;
    std::int64_t estimate = static_cast<std::int64_t>(kPageHeaderBytes);
    bool dirty = false;

    // Cache bookkeeping (page_cache.h).
    std::uint64_t last_use = 0;
    std::uint64_t listed_at = 0;  // last_use when it joined the end of its list
    Page* chain_next = nullptr;
    Page* chain_prev = nullptr;
    Page* lru_prev = nullptr;
    Page* lru_next = nullptr;
    bool in_lru = false;
    std::uint64_t weight = 0;  // the estimate the cache counted for it while clean

    // The last encoded image (header, room for child numbers, record stream),
    // valid until the records or the level change; address and child numbers
    // are filled in when it is written.
    std::vector<std::uint8_t> image;
    bool image_valid = false;

    bool is_leaf() const { return level == 0; }
    std::size_t count() const { return refs_.size(); }
    Bytes record(std::size_t i) const {
        const RecordRef& r = refs_[i];
        return Bytes(bytes_.data() + r.offset, r.length);
    }
    Bytes key(std::size_t i) const {
        const RecordRef& r = refs_[i];
        return Bytes(bytes_.data() + r.offset, r.key_length);
    }
    std::uint16_t key_length(std::size_t i) const { return refs_[i].key_length; }
    PageNo child(std::size_t i) const { return children_[i]; }
    void set_child(std::size_t i, PageNo n) { children_[i] = n; }
    std::int64_t overhead() const { return is_leaf() ? kLeafOverhead : kIndexOverhead; }

    // First position whose key is >= key / > key.
    std::size_t lower_bound(Bytes key) const;
    // lower_bound, and whether the record there has exactly this key.
    std::size_t lower_bound(Bytes key, bool& equal) const;
    std::size_t upper_bound(Bytes key) const;

    void insert(std::size_t pos, Bytes record, std::uint16_t key_length, PageNo child = 0);
    // Adds a record after the last one (the record must not lie in this page).
    void append(Bytes record, std::uint16_t key_length, PageNo child = 0) {
        RecordRef r;
        r.offset = static_cast<std::uint32_t>(bytes_.size());
        r.length = static_cast<std::uint16_t>(record.size());
        r.key_length = key_length;
        bytes_.insert(bytes_.end(), record.begin(), record.end());
        refs_.push_back(r);
        if (!is_leaf()) children_.push_back(child);
        image_valid = false;
        forget_key_heads();
    }
    // Adds a record after the last one: the last record's first `shared`
    // bytes (at most 63, and at most its length), then `rest`.
    void append_shared(std::size_t shared, Bytes rest, std::uint16_t key_length, PageNo child = 0) {
        std::uint8_t head[64];
        if (shared > 0) std::memcpy(head, bytes_.data() + refs_.back().offset, shared);
        RecordRef r;
        r.offset = static_cast<std::uint32_t>(bytes_.size());
        r.length = static_cast<std::uint16_t>(shared + rest.size());
        r.key_length = key_length;
        bytes_.insert(bytes_.end(), head, head + shared);
        bytes_.insert(bytes_.end(), rest.begin(), rest.end());
        refs_.push_back(r);
        if (!is_leaf()) children_.push_back(child);
        image_valid = false;
        forget_key_heads();
    }
    // Puts record in place of the record at pos (same key part, so the order
    // holds): written over the old bytes when it is no longer, otherwise
    // appended with the old bytes left as garbage.
    void replace(std::size_t pos, Bytes record, std::uint16_t key_length);
    void erase(std::size_t pos);
    // Moves records [from, count()) to the end of other (same level).
    void move_tail(std::size_t from, Page& other);
    void clear_records();
    void reserve(std::size_t records, std::size_t bytes);

    std::int64_t computed_estimate() const;
    void recompute_estimate() { estimate = computed_estimate(); }
    void changed() { image_valid = false; }

    // Computes the key heads (see above) unless they are kept already.
    void keep_key_heads();
    bool has_key_heads() const { return heads_valid_; }

  private:
    void compact_bytes();
    void forget_key_heads() {
        if (heads_valid_) {
            heads_valid_ = false;
            heads_.clear();
        }
    }
    // The 4 key bytes after the shared prefix, zero-padded, big-endian.
    std::uint32_t head_of(Bytes key) const;
    // lower_bound (upper false) or upper_bound (upper true) through the heads;
    // equal tells whether a record with exactly this key was met.
    std::size_t search_heads(Bytes key, bool upper, bool& equal) const;

    std::vector<std::uint8_t> bytes_;
    std::vector<RecordRef> refs_;
    std::vector<PageNo> children_;  // index pages: parallel to refs_
    std::size_t garbage_ = 0;       // bytes of removed records still in bytes_
    // Key heads: parallel to refs_ while heads_valid_.
    std::vector<std::uint32_t> heads_;
    std::array<std::uint8_t, 16> prefix_{};
    std::uint8_t shared_ = 0;  // length of prefix_ in use
    bool heads_valid_ = false;
};

}  // namespace fb::tps
