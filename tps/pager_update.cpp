// Changing the record tree: insert with the split rule, delete with
// separator upkeep and page release, and renumbering a page.
//
// Split rule: a page splits when its estimate exceeds 15094, or exceeds 4096
// while it holds more than 20 records. The upper half (from the middle record
// on) goes to a new page whose first key becomes its separator in the parent;
// a root that splits first hands all its records to a new child, so the root
// keeps its page number and the tree grows only at the root.
//
// Delete: a page left empty is released and its separator removed; a child
// whose first key grew gets a new separator equal to that key. Pages are
// never merged.
//
// Every change to an index page (split, separator upkeep, a moved page)
// forgets the remembered descents (pager_search.cpp); a change confined to a
// leaf keeps them.
#include "tps/pager.h"

#include <algorithm>
#include <cstring>

namespace fb::tps {

namespace {
constexpr int kBrokenTree = 1894;
// Leaves with fewer records are searched as quickly without key heads.
constexpr std::size_t kHeadsFrom = 32;
}  // namespace

bool Pager::needs_split(const Page& page) {
    return page.estimate > kSplitAbove ||
           (page.estimate > kSplitManyAbove && page.count() > kSplitManyRecords);
}

Status Pager::place(Bytes record, std::size_t key_length, Page*& leaf, std::size_t& index,
                    bool& exists) {
    cache_.begin_operation();
    if (!active_) return Status::check(1194);
    if (record.size() > kMaxRecordLength || key_length > record.size()) return Status::check(824);
    // A record that could not stay alone in a leaf, or whose key could not
    // share an index page with the empty separator of the leftmost path,
    // would make pages split without end; refuse it before anything changes.
    const auto length = static_cast<std::int64_t>(record.size());
    const auto key_len = static_cast<std::int64_t>(key_length);
    const auto head = static_cast<std::int64_t>(kPageHeaderBytes);
    if (head + length + kLeafOverhead > kSplitAbove ||
        head + kIndexOverhead + key_len + kIndexOverhead > kSplitAbove) {
        return Status::check(1364);
    }
    const Bytes key = record.first(key_length);
    FB_TRY(descend(key, path_));
    leaf = path_.back().page;
    // A leaf changed in this transaction is likely to take more records:
    // its key heads spare the search most record reads.
    if (leaf->dirty && leaf->count() >= kHeadsFrom) leaf->keep_key_heads();
    index = leaf->lower_bound(key, exists);
    return Status::success();
}

Status Pager::insert(Bytes record, std::size_t key_length) {
    Cursor unused;
    bool inserted = false;
    FB_TRY(insert_new(record, key_length, unused, inserted));
    return inserted ? Status::success() : Status::check(706);
}

Status Pager::insert_new(Bytes record, std::size_t key_length, Cursor& existing, bool& inserted) {
    inserted = false;
    Page* leaf = nullptr;
    std::size_t i = 0;
    bool exists = false;
    FB_TRY(place(record, key_length, leaf, i, exists));
    if (exists) {
        set_cursor(existing, leaf, i);
        return Status::success();
    }
    leaf->insert(i, record, static_cast<std::uint16_t>(key_length));
    leaf->estimate += static_cast<std::int64_t>(record.size()) + kLeafOverhead;
    touch_dirty(leaf);
    ++generation_;
    inserted = true;
    if (needs_split(*leaf)) FB_TRY(split(leaf));
    return Status::success();
}

Status Pager::store(Bytes record, std::size_t key_length) {
    std::size_t replaced = 0;
    return store_record(record, key_length, replaced);
}

Status Pager::store_record(Bytes record, std::size_t key_length, std::size_t& replaced_length) {
    replaced_length = 0;
    Page* leaf = nullptr;
    std::size_t i = 0;
    bool exists = false;
    FB_TRY(place(record, key_length, leaf, i, exists));
    if (!kept_aside_.empty()) end_kept_aside(record.first(key_length));
    if (exists) {
        // Same key part: the separators above stay as they are.
        replaced_length = leaf->record(i).size();
        leaf->estimate -= static_cast<std::int64_t>(replaced_length);
        leaf->replace(i, record, static_cast<std::uint16_t>(key_length));
    } else {
        leaf->estimate += kLeafOverhead;
        leaf->insert(i, record, static_cast<std::uint16_t>(key_length));
    }
    leaf->estimate += static_cast<std::int64_t>(record.size());
    touch_dirty(leaf);
    ++generation_;
    if (needs_split(*leaf)) FB_TRY(split(leaf));
    return Status::success();
}

namespace {
// Whether a kept-aside record has this key part. Kept-aside records are
// mostly counters whose keys differ only in their last byte: it is looked at
// first.
bool has_key(const std::vector<std::uint8_t>& record, std::size_t key_length, Bytes key) {
    if (key_length != key.size()) return false;
    if (key_length == 0) return true;
    if (record[key_length - 1] != key[key_length - 1]) return false;
    return std::memcmp(record.data(), key.data(), key_length - 1) == 0;
}
}  // namespace

Pager::KeptAside* Pager::kept_aside(Bytes key) {
    for (KeptAside& k : kept_aside_) {
        if (has_key(k.record, k.key_length, key)) return &k;
    }
    return nullptr;
}

void Pager::end_kept_aside(Bytes key) {
    // The record in its page is about to change by other means: what was
    // kept aside no longer applies.
    for (std::size_t n = 0; n < kept_aside_.size(); ++n) {
        const KeptAside& k = kept_aside_[n];
        if (has_key(k.record, k.key_length, key)) {
            kept_aside_.erase(kept_aside_.begin() + static_cast<std::ptrdiff_t>(n));
            return;
        }
    }
}

Status Pager::overwrite(Bytes record, std::size_t key_length) {
    constexpr std::size_t kKeptAsideAtMost = 16;
    if (active_ && key_length > 0 && key_length <= record.size()) {
        KeptAside* k = kept_aside(record.first(key_length));
        if (k != nullptr && k->record.size() == record.size()) {
            k->record.assign(record.begin(), record.end());
            k->changed = true;
            kept_aside_changed_ = true;
            return Status::success();
        }
    }
    std::size_t replaced = 0;
    FB_TRY(store_record(record, key_length, replaced));
    // Now in its page; the next overwrite of the same length can wait.
    if (keep_aside_ && replaced == record.size() && key_length > 0 &&
        kept_aside_.size() < kKeptAsideAtMost)
        kept_aside_.push_back(
            {std::vector<std::uint8_t>(record.begin(), record.end()), key_length, false});
    return Status::success();
}

Status Pager::write_kept_aside() {
    std::vector<KeptAside> pending;
    pending.swap(kept_aside_);
    kept_aside_changed_ = false;
    for (const KeptAside& k : pending) {
        if (!k.changed) continue;
        FB_TRY(store(Bytes(k.record), k.key_length));
    }
    return Status::success();
}

std::size_t Pager::split_point(const Page& page) {
    // The middle record, or one beside it when that balances the bytes of the
    // halves better: with long keys the exact middle can leave a half that
    // must split again and again.
    const std::size_t n = page.count();
    const std::size_t middle = n / 2;
    std::size_t best = middle;
    std::int64_t best_size = INT64_MAX;
    std::int64_t total = 0;
    std::vector<std::int64_t>& before = split_sizes_;
    before.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        total += static_cast<std::int64_t>(page.record(i).size()) + page.overhead();
        before[i + 1] = total;
    }
    for (std::size_t s : {middle, middle - 1, middle + 1}) {
        if (s < 1 || s >= n) continue;
        const std::int64_t larger = std::max(before[s], total - before[s]);
        if (larger < best_size) {
            best_size = larger;
            best = s;
        }
    }
    return best;
}

Status Pager::split(Page* page) {
    forget_paths();
    if (page->count() <= 1) return Status::check(1364);
    if (page->number == header_.root_page) {
        if (page->level == 0xFF) return Status::check(1364);
        Page* below = new_page(page->level);
        page->move_tail(0, *below);
        below->recompute_estimate();
        page->clear_records();
        page->level = static_cast<std::uint8_t>(page->level + 1);
        page->insert(0, below->key(0), static_cast<std::uint16_t>(below->key(0).size()),
                     below->number);
        page->recompute_estimate();
        touch_dirty(page);
        touch_dirty(below);
        page = below;
    }
    Page* upper = new_page(page->level);
    page->move_tail(split_point(*page), *upper);
    page->recompute_estimate();
    upper->recompute_estimate();
    touch_dirty(page);
    touch_dirty(upper);

    const Bytes separator = upper->key(0);
    Page* parent = nullptr;
    FB_TRY(find_level(separator, static_cast<std::uint8_t>(page->level + 1), parent));
    parent->insert(parent->upper_bound(separator), separator,
                   static_cast<std::uint16_t>(separator.size()), upper->number);
    parent->estimate += static_cast<std::int64_t>(separator.size()) + kIndexOverhead;
    touch_dirty(parent);

    if (needs_split(*page)) FB_TRY(split(page));
    if (needs_split(*upper)) FB_TRY(split(upper));
    if (needs_split(*parent)) FB_TRY(split(parent));
    return Status::success();
}

Status Pager::find_level(Bytes key, std::uint8_t level, Page*& out) {
    Page* page = nullptr;
    FB_TRY(fetch(header_.root_page, page));
    while (page->level > level) {
        if (page->count() == 0) return Status::check(kBrokenTree);
        std::size_t i = page->upper_bound(key);
        i = i == 0 ? 0 : i - 1;
        Page* child = nullptr;
        FB_TRY(fetch(page->child(i), child));
        if (child->level + 1 != page->level) return Status::check(kBrokenTree);
        page = child;
    }
    if (page->level != level) return Status::check(kBrokenTree);
    out = page;
    return Status::success();
}

Status Pager::erase(Bytes key) {
    cache_.begin_operation();
    if (!active_) return Status::check(1203);
    if (key.empty()) return Status::check(780);  // the empty record stays
    FB_TRY(descend(key, path_));
    Page* leaf = path_.back().page;
    const std::size_t i = leaf->lower_bound(key);
    if (i >= leaf->count() || compare_keys(leaf->key(i), key) != 0) return Status::check(780);
    if (!kept_aside_.empty()) end_kept_aside(key);
    leaf->estimate -= static_cast<std::int64_t>(leaf->record(i).size()) + kLeafOverhead;
    leaf->erase(i);
    touch_dirty(leaf);
    ++generation_;

    // Upkeep of the separators on the way back up.
    std::vector<PageNo> released;
    std::vector<Page*> grown;
    for (std::size_t d = path_.size() - 1; d >= 1; --d) {
        Page* child = path_[d].page;
        Page* parent = path_[d - 1].page;
        const std::size_t at = path_[d - 1].index;
        const auto old_size = static_cast<std::int64_t>(parent->key(at).size());
        if (child->count() == 0) {
            forget_paths();
            if (child->number >= 0) released.push_back(child->number);
            cache_.remove(child->number);
            parent->erase(at);
            parent->estimate -= old_size + kIndexOverhead;
            touch_dirty(parent);
        } else if (compare_keys(child->key(0), parent->key(at)) > 0) {
            forget_paths();
            const Bytes first = child->key(0);
            parent->erase(at);
            parent->insert(at, first, static_cast<std::uint16_t>(first.size()), child->number);
            parent->estimate += static_cast<std::int64_t>(first.size()) - old_size;
            touch_dirty(parent);
            if (static_cast<std::int64_t>(first.size()) > old_size) grown.push_back(parent);
        }
    }

    // Free the slots of released pages, highest first, so that a released page
    // is never the one moved into another's slot.
    if (!released.empty()) {
        std::sort(released.begin(), released.end(), std::greater<>());
        for (PageNo n : released)
            FB_TRY(header_.zones.release(n, *this));
        header_dirty_ = true;
    }
    // Longer separators may push an index page over the split rule.
    for (Page* page : grown) {
        if (needs_split(*page)) FB_TRY(split(page));
    }
    return Status::success();
}

Status Pager::repoint(Bytes key, PageNo from, PageNo to) {
    if (header_.root_page == from) {
        header_.root_page = to;
        return Status::success();
    }
    Page* parent = nullptr;
    FB_TRY(fetch(header_.root_page, parent));
    for (;;) {
        if (parent->is_leaf() || parent->count() == 0) return Status::check(kBrokenTree);
        std::size_t i = parent->upper_bound(key);
        i = i == 0 ? 0 : i - 1;
        if (parent->child(i) == from) {
            parent->set_child(i, to);
            cache_.mark_dirty(parent);
            return Status::success();
        }
        Page* child = nullptr;
        FB_TRY(fetch(parent->child(i), child));
        if (child->level + 1 != parent->level) return Status::check(kBrokenTree);
        parent = child;
    }
}

Status Pager::move_page(PageNo from, PageNo to) {
    forget_paths();
    Page* page = nullptr;
    FB_TRY(fetch(from, page));
    if (page->count() == 0) return Status::check(1891);
    FB_TRY(repoint(page->key(0), from, to));
    cache_.renumber(page, to);
    cache_.mark_dirty(page);
    header_dirty_ = true;
    ++generation_;
    return Status::success();
}

}  // namespace fb::tps
