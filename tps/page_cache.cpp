/*
 * Keeps the page cache's structures in step: the number chains and index used for finds, and the
 * clean and dirty least-recently-used lists with their byte weights. lru_push_back and lru_unlink
 * are the only places that change list weights, and they pick the list by the page's dirty flag,
 * so that flag is flipped only while the page is off its list. trim drops clean pages from the
 * front of the clean list, giving a page used since it was listed a second chance instead.
 */
#include "tps/page_cache.h"

namespace fb::tps {

void PageCache::trim() {
    // Each page goes back to the end at most once: it is stamped when it does.
    while (clean_ >= kKeepClean && lru_head_ != nullptr && clean_bytes_ > budget_) {
        Page* p = lru_head_;
        // requeue restamps listed_at with last_use, so a page is sent back at most once before it
        // can be dropped.
        if (p->last_use != p->listed_at) {
            requeue(p);
            continue;
        }
        // A front page used in the current operation ends the whole trim rather than being
        // skipped.
        if (p->last_use >= operation_start_) return;
        // The returned page is a discarded temporary, so it is freed; its packed image is left in
        // images_.
        remove(p->number);
    }
}

Page* PageCache::add(std::unique_ptr<Page> page) {
    Page* p = page.release();
    p->chain_next = p->chain_prev = nullptr;
    p->lru_prev = p->lru_next = nullptr;
    p->in_lru = false;
    link_chain(p);
    ++size_;
    // The stamp must come before listing, because lru_push_back copies last_use into listed_at.
    p->last_use = ++clock_;
    if (!p->dirty) ++clean_;
    lru_push_back(p);
    return p;
}

std::unique_ptr<Page> PageCache::remove(PageNo n) {
    Page* p = lookup(n);
    if (p == nullptr) return nullptr;
    ++removals_;
    unlink_chain(p);
    --size_;
    if (!p->dirty) --clean_;
    lru_unlink(p);
    return std::unique_ptr<Page>(p);
}

void PageCache::renumber(Page* page, PageNo to) {
    images_.erase(page->number);
    images_.erase(to);
    unlink_chain(page);
    page->number = to;
    link_chain(page);
}

// Unsigned arithmetic makes w - weight correct whether the page grew or shrank: 1000 to 2500 adds
// 1500.
void PageCache::mark_dirty(Page* page) {
    if (page->dirty) {
        const std::uint64_t w = page->estimate > 0 ? static_cast<std::uint64_t>(page->estimate) : 0;
        dirty_bytes_ += w - page->weight;
        page->weight = w;
        return;
    }
    images_.erase(page->number);
    // Unlinked while still clean so the clean list and weight lose it, then pushed onto the dirty
    // list.
    lru_unlink(page);
    page->dirty = true;
    --clean_;
    lru_push_back(page);
}

void PageCache::mark_clean(Page* page) {
    if (!page->dirty) return;
    lru_unlink(page);
    page->dirty = false;
    ++clean_;
    lru_push_back(page);
}

void PageCache::clear() {
    ++removals_;
    images_.clear();
    for (Page*& head : chains_) {
        while (head != nullptr) {
            Page* next = head->chain_next;
            delete head;
            head = next;
        }
    }
    index_.clear();
    lru_head_ = lru_tail_ = nullptr;
    dirty_head_ = dirty_tail_ = nullptr;
    size_ = 0;
    clean_ = 0;
    clean_bytes_ = 0;
    dirty_bytes_ = 0;
}

void PageCache::unlink_chain(Page* page) {
    if (page->chain_prev != nullptr)
        page->chain_prev->chain_next = page->chain_next;
    else if (chains_[chain_of(page->number)] == page)
        chains_[chain_of(page->number)] = page->chain_next;
    if (page->chain_next != nullptr) page->chain_next->chain_prev = page->chain_prev;
    page->chain_next = page->chain_prev = nullptr;
    index_.erase(page->number);
}

void PageCache::link_chain(Page* page) {
    Page*& head = chains_[chain_of(page->number)];
    page->chain_prev = nullptr;
    page->chain_next = head;
    if (head != nullptr) head->chain_prev = page;
    head = page;
    index_.insert(page->number, page);
}

void PageCache::lru_push_back(Page* page) {
    Page*& head = page->dirty ? dirty_head_ : lru_head_;
    Page*& tail = page->dirty ? dirty_tail_ : lru_tail_;
    page->lru_prev = tail;
    page->lru_next = nullptr;
    if (tail != nullptr)
        tail->lru_next = page;
    else
        head = page;
    tail = page;
    page->in_lru = true;
    page->listed_at = page->last_use;
    // The weight is taken from the estimate at listing, so a page changed while dirty weighs its
    // new estimate once clean again. lru_unlink subtracts this stored weight, not the current
    // estimate.
    page->weight = page->estimate > 0 ? static_cast<std::uint64_t>(page->estimate) : 0;
    (page->dirty ? dirty_bytes_ : clean_bytes_) += page->weight;
}

void PageCache::lru_unlink(Page* page) {
    if (!page->in_lru) return;
    Page*& head = page->dirty ? dirty_head_ : lru_head_;
    Page*& tail = page->dirty ? dirty_tail_ : lru_tail_;
    if (page->lru_prev != nullptr)
        page->lru_prev->lru_next = page->lru_next;
    else
        head = page->lru_next;
    if (page->lru_next != nullptr)
        page->lru_next->lru_prev = page->lru_prev;
    else
        tail = page->lru_prev;
    page->lru_prev = page->lru_next = nullptr;
    page->in_lru = false;
    (page->dirty ? dirty_bytes_ : clean_bytes_) -= page->weight;
}

}  // namespace fb::tps
