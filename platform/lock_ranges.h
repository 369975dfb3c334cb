// The byte ranges one open file holds locked. Locks follow the rules the
// engine was written for: a range overlapping one already held is refused
// even when the same open file holds it, and an unlock names exactly a range
// that was locked (no splitting or merging of ranges).
#pragma once

#include <cstdint>
#include <map>

namespace fb::platform {

struct LockRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    bool overlaps(std::uint64_t other_offset, std::uint64_t other_length) const {
        if (length == 0 || other_length == 0) return false;
        return offset < other_offset + other_length && other_offset < offset + length;
    }
};

// Kept sorted by offset, so a test or a new lock costs a lookup however many
// ranges are held (a transaction over tables holds a byte for every row it
// changes). The ranges never overlap one another: add is called only for a
// range overlaps() refused, so the one range starting last before the end of
// a tested range is the only one that can reach into it.
class LockRanges {
  public:
    bool overlaps(std::uint64_t offset, std::uint64_t length) const {
        if (length == 0) return false;
        auto it = ranges_.lower_bound(offset + length);
        if (it == ranges_.begin()) return false;
        --it;
        return LockRange{it->first, it->second}.overlaps(offset, length);
    }
    void add(std::uint64_t offset, std::uint64_t length) { ranges_.emplace(offset, length); }
    // Removes the range locked exactly so; false when there is none.
    bool remove(std::uint64_t offset, std::uint64_t length) {
        auto it = ranges_.find(offset);
        if (it == ranges_.end() || it->second != length) return false;
        ranges_.erase(it);
        return true;
    }
    void clear() { ranges_.clear(); }

  private:
    std::map<std::uint64_t, std::uint64_t> ranges_;  // offset -> length
};

}  // namespace fb::platform
