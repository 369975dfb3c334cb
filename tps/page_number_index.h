// An open-addressed map from page number to a small value (a page pointer or
// an entry number), used by the page cache and its packed-image tier.
//
// The table is a power of two of (number, value) slots, at most half full,
// probed linearly from a multiplicative hash of the number; a slot is free
// when its value is kEmpty. Removal shifts the following entries of the run
// back into the hole, so no tombstones build up and a find stops at the
// first free slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tps/page.h"

namespace fb::tps {

template <typename V, V kEmpty>
class PageNumberIndex {
  public:
    // The value of page n, or kEmpty.
    V find(PageNo n) const {
        if (slots_.empty()) return kEmpty;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = slot_of(n);; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.value == kEmpty || s.number == n) return s.value;
        }
    }

    // Adds page n, which must not be in the index; value is not kEmpty.
    void insert(PageNo n, V value) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        place(n, value);
        ++count_;
    }

    // Removes page n if it is in the index.
    void erase(PageNo n) {
        if (slots_.empty()) return;
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot_of(n);
        while (slots_[i].value != kEmpty && slots_[i].number != n)
            i = (i + 1) & mask;
        if (slots_[i].value == kEmpty) return;
        // Backward shift: move up every later entry of the run that the hole
        // would otherwise cut off from its home slot.
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & mask; slots_[j].value != kEmpty; j = (j + 1) & mask) {
            const std::size_t home = slot_of(slots_[j].number);
            // j's entry may fill the hole unless its home lies in (hole, j].
            const bool home_between =
                hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (home_between) continue;
            slots_[hole] = slots_[j];
            hole = j;
        }
        slots_[hole] = Slot{};
        --count_;
    }

    void clear() {
        slots_.clear();
        shift_ = 64;
        count_ = 0;
    }

    std::size_t size() const { return count_; }

  private:
    struct Slot {
        PageNo number = 0;
        V value = kEmpty;
    };

    std::size_t slot_of(PageNo n) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ull) >>
                                        shift_);
    }

    void place(PageNo n, V value) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot_of(n);
        while (slots_[i].value != kEmpty)
            i = (i + 1) & mask;
        slots_[i] = Slot{n, value};
    }

    void grow() {
        const std::size_t capacity = slots_.empty() ? 64 : slots_.size() * 2;
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        int bits = 0;
        while ((std::size_t{1} << bits) < capacity)
            ++bits;
        shift_ = 64 - bits;
        for (const Slot& s : old) {
            if (s.value != kEmpty) place(s.number, s.value);
        }
    }

    std::vector<Slot> slots_;  // empty until the first insert
    int shift_ = 64;
    std::size_t count_ = 0;
};

}  // namespace fb::tps
