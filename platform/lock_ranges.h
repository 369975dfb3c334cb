// The byte ranges one open file holds locked. Locks follow the rules the
// engine was written for: a range overlapping one already held is refused
// even when the same open file holds it, and an unlock names exactly a range
// that was locked (no splitting or merging of ranges).
#pragma once

#include <cstdint>
#include <vector>

namespace fb::platform {

struct LockRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    bool overlaps(std::uint64_t other_offset, std::uint64_t other_length) const {
        if (length == 0 || other_length == 0) return false;
        return offset < other_offset + other_length && other_offset < offset + length;
    }
};

class LockRanges {
  public:
    bool overlaps(std::uint64_t offset, std::uint64_t length) const {
        for (const auto& r : ranges_)
            if (r.overlaps(offset, length)) return true;
        return false;
    }
    void add(std::uint64_t offset, std::uint64_t length) { ranges_.push_back({offset, length}); }
    // Removes the range locked exactly so; false when there is none.
    bool remove(std::uint64_t offset, std::uint64_t length) {
        for (auto it = ranges_.begin(); it != ranges_.end(); ++it) {
            if (it->offset == offset && it->length == length) {
                ranges_.erase(it);
                return true;
            }
        }
        return false;
    }
    const std::vector<LockRange>& ranges() const { return ranges_; }
    void clear() { ranges_.clear(); }

  private:
    std::vector<LockRange> ranges_;
};

}  // namespace fb::platform
