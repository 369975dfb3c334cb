// Descent and ordered search in the record tree.
//
// From the root, each index page is left through the last separator that is
// not greater than the sought key (separators are never greater than the
// first key under their child); the leaf is then searched the same way.
// Stepping past the end of a leaf climbs the path to the nearest index page
// with a further child and descends its leftmost (rightmost) edge. Child
// levels must be exactly one below their parent, which keeps a damaged file
// from looping (check 1894).
#include "tps/pager.h"

namespace fb::tps {

namespace {
constexpr int kBrokenTree = 1894;

bool is_empty_record(const Page& leaf, std::size_t i) {
    return leaf.key_length(i) == 0;
}
}  // namespace

Status Pager::descend(Bytes key, std::vector<Step>& path) {
    path.clear();
    FB_TRY(ensure_tree());
    Page* page = nullptr;
    FB_TRY(fetch(header_.root_page, page));
    for (;;) {
        if (page->is_leaf()) {
            path.push_back({page, 0});
            return Status::success();
        }
        if (page->count() == 0) return Status::check(kBrokenTree);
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
}

Status Pager::seek(Bytes key, Seek how, Cursor& at, bool& found) {
    found = false;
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

Status Pager::find_exact(Bytes key, Cursor& at, bool& found) {
    return seek(key, Seek::Exact, at, found);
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

Status Pager::next(Cursor& at, bool& found) {
    found = false;
    if (!at.valid_) return Status::success();
    if (at.generation_ == generation_) {
        cache_.begin_operation();
        Page* leaf = nullptr;
        FB_TRY(fetch(at.page_, leaf));
        if (at.index_ + 1 < leaf->count()) {
            set_cursor(at, leaf, at.index_ + 1);
            found = true;
            return Status::success();
        }
    }
    Cursor probe;
    FB_TRY(seek(at.key(), Seek::After, probe, found));
    if (found) at = std::move(probe);
    return Status::success();
}

Status Pager::previous(Cursor& at, bool& found) {
    found = false;
    if (!at.valid_) return Status::success();
    if (at.generation_ == generation_) {
        cache_.begin_operation();
        Page* leaf = nullptr;
        FB_TRY(fetch(at.page_, leaf));
        if (at.index_ > 0 && at.index_ <= leaf->count()) {
            if (is_empty_record(*leaf, at.index_ - 1)) return Status::success();
            set_cursor(at, leaf, at.index_ - 1);
            found = true;
            return Status::success();
        }
    }
    Cursor probe;
    FB_TRY(seek(at.key(), Seek::Before, probe, found));
    if (found) at = std::move(probe);
    return Status::success();
}

}  // namespace fb::tps
