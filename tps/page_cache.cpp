#include "tps/page_cache.h"

namespace fb::tps {

void PageCache::trim() {
    while (clean_ >= kKeepClean && lru_head_ != nullptr) {
        Page* p = lru_head_;
        if (p->last_use >= operation_start_ || clean_bytes_ <= budget_) return;
        remove(p->number);
    }
}

Page* PageCache::find(PageNo n) {
    const auto it = index_.find(n);
    if (it == index_.end()) return nullptr;
    touch(it->second);
    return it->second;
}

Page* PageCache::add(std::unique_ptr<Page> page) {
    Page* p = page.release();
    p->chain_next = p->chain_prev = nullptr;
    p->lru_prev = p->lru_next = nullptr;
    p->in_lru = false;
    link_chain(p);
    ++size_;
    p->loaded_at = ++clock_;
    p->last_use = clock_;
    if (!p->dirty) {
        ++clean_;
        lru_push_back(p);
    }
    return p;
}

std::unique_ptr<Page> PageCache::remove(PageNo n) {
    const auto it = index_.find(n);
    if (it == index_.end()) return nullptr;
    Page* p = it->second;
    ++removals_;
    unlink_chain(p);
    --size_;
    if (!p->dirty) {
        --clean_;
        lru_unlink(p);
    }
    return std::unique_ptr<Page>(p);
}

void PageCache::renumber(Page* page, PageNo to) {
    unlink_chain(page);
    page->number = to;
    link_chain(page);
}

void PageCache::mark_dirty(Page* page) {
    if (page->dirty) return;
    page->dirty = true;
    --clean_;
    lru_unlink(page);
}

void PageCache::mark_clean(Page* page) {
    if (!page->dirty) return;
    page->dirty = false;
    ++clean_;
    lru_push_back(page);
}

void PageCache::clear() {
    ++removals_;
    for (Page*& head : chains_) {
        while (head != nullptr) {
            Page* next = head->chain_next;
            delete head;
            head = next;
        }
    }
    index_.clear();
    lru_head_ = lru_tail_ = nullptr;
    size_ = 0;
    clean_ = 0;
    clean_bytes_ = 0;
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
    index_[page->number] = page;
}

void PageCache::lru_push_back(Page* page) {
    page->lru_prev = lru_tail_;
    page->lru_next = nullptr;
    if (lru_tail_ != nullptr)
        lru_tail_->lru_next = page;
    else
        lru_head_ = page;
    lru_tail_ = page;
    page->in_lru = true;
    page->weight = page->estimate > 0 ? static_cast<std::uint64_t>(page->estimate) : 0;
    clean_bytes_ += page->weight;
}

void PageCache::lru_unlink(Page* page) {
    if (!page->in_lru) return;
    if (page->lru_prev != nullptr)
        page->lru_prev->lru_next = page->lru_next;
    else
        lru_head_ = page->lru_next;
    if (page->lru_next != nullptr)
        page->lru_next->lru_prev = page->lru_prev;
    else
        lru_tail_ = page->lru_prev;
    page->lru_prev = page->lru_next = nullptr;
    page->in_lru = false;
    clean_bytes_ -= page->weight;
}

void PageCache::touch(Page* page) {
    page->last_use = ++clock_;
    if (!page->dirty) {
        lru_unlink(page);
        lru_push_back(page);
    }
}

}  // namespace fb::tps
