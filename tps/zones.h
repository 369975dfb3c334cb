// Size zones: the page units after the file header are divided into zones
// 1..59; zone k runs from start[k] up to (not including) end[k] and holds only
// pages of exactly k units, packed without holes (every k-unit slot holds a
// live page). Zones lie in increasing order of k and never overlap
// (end[k] <= start[k + 1]); zone 1 begins at unit 0; entry 0 is unused and 0.
// A page number's zone, and so its length, is the zone whose range holds it.
//
// Allocation and release keep the zones dense by moving pages (renumbering
// them) through a PageMover; the moves follow fixed rules so that the layout
// of a file depends only on the order of its changes.
#pragma once

#include <array>
#include <cstdint>

#include "tps/error.h"
#include "tps/page.h"

namespace fb::tps {

inline constexpr int kZones = 60;  // entries 0..59; zone 0 is never used

// Renumbers a live page: its content stays, its reference in the tree (the
// parent's child number or the root number) follows it.
class PageMover {
  public:
    virtual ~PageMover() = default;
    virtual Status move_page(PageNo from, PageNo to) = 0;
};

struct Zones {
    std::array<std::uint32_t, kZones> start{};
    std::array<std::uint32_t, kZones> end{};

    // The zone holding page n, or 0 when none does.
    int zone_of(PageNo n) const;
    std::uint32_t pages_in(int k) const { return (end[k] - start[k]) / static_cast<unsigned>(k); }
    bool empty(int k) const { return start[k] == end[k]; }
    // One past the last used unit: end[k] of the highest non-empty zone, or 0.
    std::uint32_t end_unit() const;
    // File offset just past the live data.
    std::uint64_t file_end() const { return kHeaderBytes + kUnit * std::uint64_t{end_unit()}; }
    // Whether the invariants above hold (for the integrity check).
    bool valid() const;

    // Frees the slot of page n (check 1735 when n lies in no zone): the last
    // page of its zone moves into the slot and the zone shrinks by one slot.
    Status release(PageNo n, PageMover& mover);
    // Gives a new k-unit slot in zone k: the zone grows downward when the gap
    // below it can be made wide enough by moving lower zones down, otherwise
    // upward after moving higher zones up. The slot is unoccupied.
    Status allocate(int k, PageMover& mover, PageNo& slot);
    // Closes the gaps: for k = 2..59 each zone moves down towards zone k - 1.
    Status compact(PageMover& mover);

  private:
    // Makes end[k - 1] .. start[k] at least g units by moving zones below k
    // down; false (nothing moved) when zone 1 would have to move.
    Status gap_below(int k, std::uint32_t g, PageMover& mover, bool& made);
    // Makes end[d] .. start[d + 1] at least g units by moving zones above d
    // up; asking for more than d units is check 1781.
    Status gap_above(int d, std::uint32_t g, PageMover& mover);
    std::uint32_t gap_after(int j) const {
        return j + 1 < kZones ? start[j + 1] - end[j] : UINT32_MAX;
    }
};

}  // namespace fb::tps
