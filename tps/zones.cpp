/*
 * Keeps each zone of k-unit pages dense by renumbering pages through a PageMover. release fills a
 * freed slot with its zone's last page. allocate first tries to widen the gap below a zone with
 * gap_below, which slides lower zones down and never moves zone 1; failing that, it opens room
 * above with gap_above, which pushes higher zones up. compact slides zones 2..59 down onto their
 * lower neighbour in increasing order of k.
 */
#include "tps/zones.h"

namespace fb::tps {

// Empty zones never match, because start equals end.
int Zones::zone_of(PageNo n) const {
    if (n < 0) return 0;
    for (int k = 1; k < kZones; ++k) {
        if (start[k] <= n && n < end[k]) return k;
    }
    return 0;
}

std::uint32_t Zones::end_unit() const {
    // Zones lie in increasing order, so the highest non-empty zone ends last. end[0] is 0 whenever
    // valid() holds.
    for (int k = kZones - 1; k >= 1; --k) {
        if (!empty(k)) return end[k];
    }
    return end[0];
}

bool Zones::valid() const {
    if (start[0] != 0 || end[0] != 0 || start[1] != 0) return false;
    for (int k = 1; k < kZones; ++k) {
        if (start[k] > end[k]) return false;
        if ((end[k] - start[k]) % static_cast<unsigned>(k) != 0) return false;
        if (k + 1 < kZones && end[k] > start[k + 1]) return false;
    }
    return true;
}

Status Zones::release(PageNo n, PageMover& mover) {
    const int k = zone_of(n);
    if (k == 0) return Status::check(1735);
    // Example: zone 2 covering 4..12 holds pages 4, 6, 8 and 10. Releasing 6 moves page 10 to 6,
    // and end becomes 10.
    const PageNo last = PageNo{end[k]} - k;
    if (last != n) FB_TRY(mover.move_page(last, n));
    end[k] -= k;
    return Status::success();
}

Status Zones::allocate(int k, PageMover& mover, PageNo& slot) {
    bool made = false;
    FB_TRY(gap_below(k, static_cast<std::uint32_t>(k), mover, made));
    // The zone grew downward, so the new slot is its new first one. Otherwise room was made above,
    // and the slot is the old end.
    if (made) {
        start[k] -= k;
        slot = start[k];
        return Status::success();
    }
    FB_TRY(gap_above(k, static_cast<std::uint32_t>(k), mover));
    slot = end[k];
    end[k] += k;
    return Status::success();
}

Status Zones::gap_below(int k, std::uint32_t g, PageMover& mover, bool& made) {
    made = false;
    const int j = k - 1;
    // k is 1: zone 1 starts at unit 0 and cannot move, so no gap is made.
    if (j == 0) return Status::success();
    std::uint32_t gap = start[k] - end[j];
    if (gap >= g) {
        made = true;
        return Status::success();
    }
    const std::uint32_t uj = static_cast<std::uint32_t>(j);
    // Rounds the missing units up to whole j-unit slots, because zone j moves in steps of j units.
    // Example: g = 3, gap 0, j = 2 gives need = 4.
    const std::uint32_t need = (g - gap + uj - 1) / uj * uj;
    bool below = false;
    FB_TRY(gap_below(j, need, mover, below));
    if (!below) return Status::success();
    while (start[k] - end[j] < g) {
        // Each step moves zone j's last page into the slot just below its start, so the zone
        // shifts down by j with one move.
        if (!empty(j)) FB_TRY(mover.move_page(PageNo{end[j]} - j, PageNo{start[j]} - j));
        start[j] -= uj;
        end[j] -= uj;
    }
    made = true;
    return Status::success();
}

Status Zones::gap_above(int d, std::uint32_t g, PageMover& mover) {
    if (g > static_cast<std::uint32_t>(d)) return Status::check(1781);
    if (d == kZones - 1) return Status::success();
    const std::uint32_t gap = start[d + 1] - end[d];
    if (gap >= g) return Status::success();
    const int e = d + 1;
    const std::uint32_t ue = static_cast<std::uint32_t>(e);
    // With two or more pages, the first page moves to the end, which shifts the zone up by e. e is
    // larger than d, which is at least g, so one shift is enough.
    if (pages_in(e) >= 2) {
        FB_TRY(gap_above(e, ue, mover));
        FB_TRY(mover.move_page(start[e], end[e]));
        start[e] += ue;
        end[e] += ue;
    } else {
        // With one page or none, the zone shifts by exactly the missing units, which is less than
        // e, so the recursive call cannot fail check 1781.
        const std::uint32_t shift = g - gap;
        FB_TRY(gap_above(e, shift, mover));
        if (!empty(e)) FB_TRY(mover.move_page(start[e], PageNo{start[e]} + shift));
        start[e] += shift;
        end[e] += shift;
    }
    return Status::success();
}

Status Zones::compact(PageMover& mover) {
    // Zones are compacted upward, so each one closes onto a lower zone that is already in place.
    for (int k = 2; k < kZones; ++k) {
        const std::uint32_t uk = static_cast<std::uint32_t>(k);
        const std::uint32_t pages = pages_in(k);
        if (pages >= 2) {
            // Example: zone 3 at 12..18 above end[2] = 5 moves its last page 15 to 9, becomes
            // 9..15, and stops when the remaining gap of 4 units... no further step fits.
            while (start[k] - end[k - 1] >= uk) {
                FB_TRY(mover.move_page(PageNo{end[k]} - k, PageNo{start[k]} - k));
                start[k] -= uk;
                end[k] -= uk;
            }
        } else {
            // A zone of one page or none sits exactly at end[k - 1], leaving no gap.
            const std::uint32_t target = end[k - 1];
            if (pages == 1 && start[k] != target) FB_TRY(mover.move_page(start[k], target));
            start[k] = target;
            end[k] = target + pages * uk;
        }
    }
    return Status::success();
}

}  // namespace fb::tps
