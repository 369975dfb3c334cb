// Descent and ordered search in the record tree.
//
// From the root, each index page is left through the last separator that is
// not greater than the sought key (separators are never greater than the
// first key under their child); the leaf is then searched the same way.
// Stepping past the end of a leaf climbs the path to the nearest index page
// with a further child and descends its leftmost (rightmost) edge. Child
// levels must be exactly one below their parent, which keeps a damaged file
// from looping (check 1894).
//
// Descend remembers the last few paths it took. A later key takes a
// remembered path when, at every index page of it, the key lies between the
// separator taken and the next one, which is exactly where the descent from
// the root would go; the leaf is then searched as usual. A remembered path
// holds plain page pointers, so it is forgotten whenever an index page changes
// (a split, a separator changed or removed on a delete, a page moved) and
// whenever any page leaves the cache; leaf records may change freely under it.
//
// An exact find (seek_exact) descends the same way, but when the leaf it
// arrives at is neither decoded in the cache nor spilled and the cache keeps
// the leaf's packed image (packed_pages.h), it reads the record from the image
// (find_in_image) and decodes nothing. The image is the committed leaf, and a
// leaf this pager changed is always found decoded or spilled first, so the
// record is the one a decoded leaf would give; the cursor names the leaf and
// the record's position as for any find.
#include "tps/pager.h"

#include <atomic>
#include <utility>

#include "tps/page_codec.h"

namespace fb::tps {

namespace {
constexpr int kBrokenTree = 1894;

bool is_empty_record(const Page& leaf, std::size_t i) {
    return leaf.key_length(i) == 0;
}
}  // namespace

void Pager::forget_paths() {
    for (RememberedPath& r : remembered_)
        r.steps.clear();
}

bool Pager::recall_path(Bytes key, std::vector<Step>& path) {
    if (!remember_paths_) return false;
    if (remembered_removals_ != cache_.removals()) {
        forget_paths();
        remembered_removals_ = cache_.removals();
        return false;
    }
    for (RememberedPath& r : remembered_) {
        const std::vector<Step>& steps = r.steps;
        if (steps.empty() || steps.front().page->number != header_.root_page) continue;
        bool fits = true;
        // The lowest index page first: it separates the nearest keys.
        for (std::size_t d = steps.size() - 1; fits && d-- > 0;) {
            const Page& page = *steps[d].page;
            const std::size_t i = steps[d].index;
            if (i >= page.count() || page.child(i) != steps[d + 1].page->number ||
                (i > 0 && compare_keys(page.key(i), key) > 0) ||
                (i + 1 < page.count() && compare_keys(key, page.key(i + 1)) >= 0)) {
                fits = false;
            }
        }
        if (!fits) continue;
        path = steps;
        for (const Step& s : path)
            cache_.use(s.page);
        r.used = ++remembered_clock_;
        ++recalled_paths_;
        return true;
    }
    return false;
}

void Pager::remember_path(const std::vector<Step>& path) {
    if (!remember_paths_) return;
    // The pages of this path were all used by the current operation; those of
    // older paths may have left the cache since.
    if (remembered_removals_ != cache_.removals()) {
        forget_paths();
        remembered_removals_ = cache_.removals();
    }
    RememberedPath* oldest = &remembered_[0];
    for (RememberedPath& r : remembered_) {
        if (r.steps.empty()) {
            oldest = &r;
            break;
        }
        if (r.used < oldest->used) oldest = &r;
    }
    oldest->steps = path;
    oldest->used = ++remembered_clock_;
}

Status Pager::descend(Bytes key, std::vector<Step>& path) {
    // Refreshing the header may recover an interrupted commit, which reads
    // records itself (through this same path) and drops the cache: the path
    // starts empty only after it.
    FB_TRY(ensure_tree());
    path.clear();
    if (recall_path(key, path)) return Status::success();
    Page* page = nullptr;
    FB_TRY(fetch(header_.root_page, page));
    for (;;) {
        if (page->is_leaf()) {
            path.push_back({page, 0});
            remember_path(path);
            return Status::success();
        }
        if (page->count() == 0) return Status::check(kBrokenTree);
        // Index pages are few and searched by every descent: their key heads
        // are worth keeping.
        page->keep_key_heads();
        std::size_t i = page->upper_bound(key);
        i = i == 0 ? 0 : i - 1;
        path.push_back({page, i});
        Page* child = nullptr;
        FB_TRY(fetch(page->child(i), child));
        if (child->level + 1 != page->level) return Status::check(kBrokenTree);
        page = child;
    }
}

Status Pager::step_leaf(std::vector<Step>& path, bool forward, bool& moved) {
    moved = false;
    for (;;) {
        // Climb to the nearest index page with a further child.
        std::size_t d = path.size() - 1;
        for (;;) {
            if (d == 0) return Status::success();
            --d;
            const Step& s = path[d];
            if (forward ? s.index + 1 < s.page->count() : s.index > 0) break;
        }
        path.resize(d + 1);
        path[d].index += forward ? 1 : static_cast<std::size_t>(-1);
        Page* page = path[d].page;
        // Descend the near edge.
        for (;;) {
            Page* child = nullptr;
            FB_TRY(fetch(page->child(path.back().index), child));
            if (child->level + 1 != page->level) return Status::check(kBrokenTree);
            page = child;
            if (page->is_leaf()) {
                path.push_back({page, 0});
                break;
            }
            if (page->count() == 0) return Status::check(kBrokenTree);
            path.push_back({page, forward ? 0 : page->count() - 1});
        }
        if (page->count() > 0) {
            moved = true;
            return Status::success();
        }
    }
}

void Pager::set_cursor(Cursor& at, const Page* leaf, std::size_t index) {
    Bytes rec = leaf->record(index);
    at.record_.assign(rec.begin(), rec.end());
    at.key_length_ = leaf->key_length(index);
    at.page_ = leaf->number;
    at.index_ = index;
    at.generation_ = generation_;
    at.valid_ = true;
    if (!kept_aside_.empty()) {
        if (const KeptAside* k = kept_aside(at.key())) at.record_ = k->record;
    }
}

Status Pager::seek(Bytes key, Seek how, Cursor& at, bool& found) {
    found = false;
    at.valid_ = false;
    cache_.begin_operation();
    FB_TRY(descend(key, path_));
    const Page* leaf = path_.back().page;
    std::size_t i = 0;
    switch (how) {
        case Seek::Exact:
            i = leaf->lower_bound(key);
            if (i < leaf->count() && compare_keys(leaf->key(i), key) == 0 &&
                !is_empty_record(*leaf, i)) {
                set_cursor(at, leaf, i);
                found = true;
            }
            return Status::success();
        case Seek::AtOrAfter:
        case Seek::After:
            i = how == Seek::After ? leaf->upper_bound(key) : leaf->lower_bound(key);
            for (;;) {
                if (i < leaf->count()) {
                    if (!is_empty_record(*leaf, i)) break;
                    ++i;
                    continue;
                }
                bool moved = false;
                FB_TRY(step_leaf(path_, true, moved));
                if (!moved) return Status::success();
                leaf = path_.back().page;
                i = 0;
            }
            break;
        case Seek::Before:
            i = leaf->lower_bound(key);
            while (i == 0) {
                bool moved = false;
                FB_TRY(step_leaf(path_, false, moved));
                if (!moved) return Status::success();
                leaf = path_.back().page;
                i = leaf->count();
            }
            --i;
            if (is_empty_record(*leaf, i)) return Status::success();
            break;
    }
    set_cursor(at, leaf, i);
    found = true;
    return Status::success();
}

// The exact find: a descent like descend's that, when the leaf is neither
// decoded in the cache nor spilled, looks the record up in the leaf's packed
// image (packed_pages.h) without decoding the leaf.
Status Pager::seek_exact(Bytes key, Cursor& at, bool& found) {
    found = false;
    at.valid_ = false;
    cache_.begin_operation();
    FB_TRY(ensure_tree());
    path_.clear();
    const Page* leaf = nullptr;
    if (recall_path(key, path_)) {
        leaf = path_.back().page;
    } else {
        Page* page = nullptr;
        FB_TRY(fetch(header_.root_page, page));
        while (!page->is_leaf()) {
            if (page->count() == 0) return Status::check(kBrokenTree);
            page->keep_key_heads();
            std::size_t i = page->upper_bound(key);
            i = i == 0 ? 0 : i - 1;
            path_.push_back({page, i});
            const PageNo n = page->child(i);
            Page* child = page->level == 1 ? cache_.find(n) : nullptr;
            if (child == nullptr && page->level == 1 && (spill_.empty() || !spill_.find(n))) {
                if (const PackedImage* image = cache_.images().find(n)) {
                    FB_TRY(find_in_image(image->bytes(), image->length, key, image_record_));
                    if (image_record_.level != 0) return Status::check(kBrokenTree);
                    path_.clear();
                    ++image_finds_;
                    if (!image_record_.found) return Status::success();
                    std::swap(at.record_, image_record_.record);
                    at.key_length_ = image_record_.key_length;
                    at.page_ = n;
                    at.index_ = image_record_.index;
                    at.generation_ = generation_;
                    at.valid_ = true;
                    if (!kept_aside_.empty()) {
                        if (const KeptAside* k = kept_aside(at.key())) at.record_ = k->record;
                    }
                    found = true;
                    return Status::success();
                }
            }
            if (child == nullptr) FB_TRY(fetch(n, child));
            if (child->level + 1 != page->level) return Status::check(kBrokenTree);
            page = child;
        }
        path_.push_back({page, 0});
        remember_path(path_);
        leaf = page;
    }
    const std::size_t i = leaf->lower_bound(key);
    if (i < leaf->count() && compare_keys(leaf->key(i), key) == 0 && !is_empty_record(*leaf, i)) {
        set_cursor(at, leaf, i);
        found = true;
    }
    return Status::success();
}

Status Pager::find_exact(Bytes key, Cursor& at, bool& found) {
    if (active_ && !kept_aside_.empty()) {
        // An overwrite kept aside is the record itself (pager_update.cpp).
        FB_TRY(ensure_tree());
        if (const KeptAside* k = kept_aside(key)) {
            at.record_ = k->record;
            at.key_length_ = k->key_length;
            at.page_ = 0;
            at.index_ = 0;
            at.generation_ = 0;  // a step from it seeks by key
            at.valid_ = true;
            found = true;
            return Status::success();
        }
    }
    return seek_exact(key, at, found);
}
Status Pager::find_at_or_after(Bytes key, Cursor& at, bool& found) {
    return seek(key, Seek::AtOrAfter, at, found);
}
Status Pager::find_after(Bytes key, Cursor& at, bool& found) {
    return seek(key, Seek::After, at, found);
}
Status Pager::find_before(Bytes key, Cursor& at, bool& found) {
    return seek(key, Seek::Before, at, found);
}

Status Pager::first(Cursor& at, bool& found) {
    return seek(Bytes(), Seek::After, at, found);
}

Status Pager::last(Cursor& at, bool& found) {
    found = false;
    at.valid_ = false;
    cache_.begin_operation();
    FB_TRY(ensure_tree());
    path_.clear();
    Page* page = nullptr;
    FB_TRY(fetch(header_.root_page, page));
    for (;;) {
        if (page->count() == 0) {
            if (!page->is_leaf()) return Status::check(kBrokenTree);
            return Status::success();
        }
        path_.push_back({page, page->count() - 1});
        if (page->is_leaf()) break;
        Page* child = nullptr;
        FB_TRY(fetch(page->child(page->count() - 1), child));
        if (child->level + 1 != page->level) return Status::check(kBrokenTree);
        page = child;
    }
    // A rightmost leaf is never empty (empty pages are released), so this is
    // the last record unless it is the empty record.
    if (is_empty_record(*page, page->count() - 1)) return Status::success();
    set_cursor(at, page, page->count() - 1);
    found = true;
    return Status::success();
}

std::uint64_t Pager::generation_base() {
    static std::atomic<std::uint64_t> pagers{0};
    return (pagers.fetch_add(1, std::memory_order_relaxed) + 1) << 32;
}

// The cursor's record is still where the cursor says while the tree is the
// one it was found in: the generation moves with every change, every drop of
// the cache (another program's commit seen by a refresh) and every commit, and
// its high half is the pager's own (generation_base), so a cursor of another
// pager never matches. The record is compared all the same, which costs one
// short compare and keeps a step from ever trusting a stale index.
const Page* Pager::cursor_leaf(const Cursor& at, Status& s) {
    s = Status::success();
    if (at.generation_ != generation_) return nullptr;
    Page* leaf = nullptr;
    s = fetch(at.page_, leaf);
    if (!s.ok()) return nullptr;
    if (!leaf->is_leaf() || at.index_ >= leaf->count() ||
        compare_keys(leaf->key(at.index_), at.key()) != 0)
        return nullptr;
    return leaf;
}

Status Pager::next(Cursor& at, bool& found) {
    found = false;
    if (!at.valid_) return Status::success();
    cache_.begin_operation();
    // An idle reader sees the latest commit: the refresh drops the cache (and
    // moves the generation) when another program changed the file.
    FB_TRY(ensure_tree());
    Status s;
    if (const Page* leaf = cursor_leaf(at, s); leaf != nullptr) {
        if (at.index_ + 1 < leaf->count()) {
            set_cursor(at, leaf, at.index_ + 1);
            found = true;
            return Status::success();
        }
    }
    FB_TRY(s);
    Cursor probe;
    FB_TRY(seek(at.key(), Seek::After, probe, found));
    if (found) at = std::move(probe);
    return Status::success();
}

Status Pager::previous(Cursor& at, bool& found) {
    found = false;
    if (!at.valid_) return Status::success();
    cache_.begin_operation();
    FB_TRY(ensure_tree());
    Status s;
    if (const Page* leaf = cursor_leaf(at, s); leaf != nullptr) {
        if (at.index_ > 0) {
            if (is_empty_record(*leaf, at.index_ - 1)) return Status::success();
            set_cursor(at, leaf, at.index_ - 1);
            found = true;
            return Status::success();
        }
    }
    FB_TRY(s);
    Cursor probe;
    FB_TRY(seek(at.key(), Seek::Before, probe, found));
    if (found) at = std::move(probe);
    return Status::success();
}

}  // namespace fb::tps
