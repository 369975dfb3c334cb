/*
 * Keeps copies of page images under a byte budget. put copies content into a recycled or new entry
 * and indexes it by page number. drop frees an entry's memory and queues the slot for reuse.
 * shrink_to evicts by a clock sweep whose hand_ persists across calls.
 */
#include "tps/packed_pages.h"

namespace fb::tps {

void PackedPages::put(PageNo n, Bytes content, std::size_t length) {
    // Drops any earlier image of n first, so its bytes are not counted twice.
    erase(n);
    const std::uint64_t w = content.size() + kEntryOverhead;
    // An image heavier than the whole budget is not kept.
    if (w > budget_) return;
    // Shrinking before inserting keeps the new entry out of this sweep. For example, with a budget
    // of 1000 and 400 content bytes, w is 496 and the others shrink to 504.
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
    entry.image.content.assign(content.begin(), content.end());
    entry.image.length = length;
    entry.live = true;
    entry.used = false;
    index_.insert(n, e);
    ++count_;
    bytes_ += w;
}

void PackedPages::erase(PageNo n) {
    const std::uint32_t e = lookup(n);
    if (e != kNone) drop(e);
}

void PackedPages::drop(std::uint32_t e) {
    Entry& entry = entries_[e];
    index_.erase(entry.number);
    bytes_ -= weight(entry);
    // Swapping with an empty vector releases the capacity, which clear() would keep.
    std::vector<std::uint8_t>().swap(entry.image.content);
    entry.live = false;
    entry.used = false;
    free_.push_back(e);
    --count_;
}

void PackedPages::clear() {
    entries_.clear();
    free_.clear();
    index_.clear();
    count_ = 0;
    // budget_ is left as set.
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

}  // namespace fb::tps
