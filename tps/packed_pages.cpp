#include "tps/packed_pages.h"

namespace fb::tps {

void PackedPages::put(PageNo n, Bytes image) {
    erase(n);
    const std::uint64_t w = image.size() + kEntryOverhead;
    if (w > budget_) return;
    shrink_to(budget_ - w);
    std::uint32_t e = 0;
    if (!free_.empty()) {
        e = free_.back();
        free_.pop_back();
    } else {
        e = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& entry = entries_[e];
    entry.number = n;
    entry.image.assign(image.begin(), image.end());
    entry.live = true;
    entry.used = false;
    if ((count_ + 1) * 2 > slots_.size()) grow_index();
    index_insert(n, e);
    ++count_;
    bytes_ += w;
}

void PackedPages::erase(PageNo n) {
    const std::uint32_t e = lookup(n);
    if (e != kNone) drop(e);
}

void PackedPages::drop(std::uint32_t e) {
    Entry& entry = entries_[e];
    index_erase(entry.number);
    bytes_ -= weight(entry);
    std::vector<std::uint8_t>().swap(entry.image);
    entry.live = false;
    entry.used = false;
    free_.push_back(e);
    --count_;
}

void PackedPages::clear() {
    entries_.clear();
    free_.clear();
    slots_.clear();
    shift_ = 64;
    count_ = 0;
    hand_ = 0;
    bytes_ = 0;
}

void PackedPages::set_budget(std::uint64_t bytes) {
    budget_ = bytes;
    shrink_to(bytes);
}

void PackedPages::shrink_to(std::uint64_t bytes) {
    // Each sweep clears every use mark it passes, so two sweeps always find
    // an image to drop.
    while (bytes_ > bytes && count_ > 0) {
        if (hand_ >= entries_.size()) hand_ = 0;
        Entry& entry = entries_[hand_];
        if (entry.live) {
            if (entry.used) {
                entry.used = false;
            } else {
                drop(static_cast<std::uint32_t>(hand_));
            }
        }
        ++hand_;
    }
}

void PackedPages::grow_index() {
    const std::size_t capacity = slots_.empty() ? 64 : slots_.size() * 2;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    int bits = 0;
    while ((std::size_t{1} << bits) < capacity)
        ++bits;
    shift_ = 64 - bits;
    for (const Slot& s : old) {
        if (s.entry != kNone) index_insert(s.number, s.entry);
    }
}

void PackedPages::index_insert(PageNo n, std::uint32_t entry) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = slot_of(n);
    while (slots_[i].entry != kNone)
        i = (i + 1) & mask;
    slots_[i] = Slot{n, entry};
}

void PackedPages::index_erase(PageNo n) {
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = slot_of(n);
    while (slots_[i].entry != kNone && slots_[i].number != n)
        i = (i + 1) & mask;
    if (slots_[i].entry == kNone) return;
    // Backward shift: move up every later entry of the run that the hole
    // would otherwise cut off from its home slot.
    std::size_t hole = i;
    for (std::size_t j = (i + 1) & mask; slots_[j].entry != kNone; j = (j + 1) & mask) {
        const std::size_t home = slot_of(slots_[j].number);
        const bool home_between =
            hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (home_between) continue;
        slots_[hole] = slots_[j];
        hole = j;
    }
    slots_[hole] = Slot{};
}

}  // namespace fb::tps
