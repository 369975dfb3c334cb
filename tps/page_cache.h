// The page cache of one physical file: 100 chains keyed by page number
// modulo 100 (every cached page is on the chain of its number, for walks over
// the cache), an open-addressed index from page number to page for finds, and
// an access clock that counts every page use.
//
// Invariants: the cache never drops a dirty page (it stays until a commit
// writes it, or until the pager moves it to its spill file, spill_file.h,
// when the dirty pages weigh more than the dirty budget, 64 MB by default);
// clean pages and dirty pages are kept in two least-recently-used lists, each
// with its weight (a page weighs its size estimate, about the bytes of its
// records). Before each page fetch, while 20 or more clean pages are cached
// and the clean pages weigh more than the clean budget (16 MB by default),
// the least recently used one is dropped. Pages used since the start of the
// current operation are never dropped (nor spilled), so an operation may hold
// plain pointers to the pages it touched. Every page that leaves the cache
// (removed, trimmed, spilled or cleared) counts in removals(), so a holder of
// page pointers across operations can tell they may be stale.
//
// A use only stamps the page with the clock; the lists are put in order
// lazily: a page found at the front of its list that was used since it joined
// the end goes to the end again (a second chance) instead of being dropped or
// spilled, so the lists hold the pages in about least-recently-used order.
//
// Under the decoded pages lies a second tier (packed_pages.h): the images of
// pages as read from the file, within their own budget (16 MB by default),
// which the pager fills and reads. An image is about a sixth of its page
// decoded, so the two budgets together (32 MB of clean pages per open file)
// hold several times the pages that decoded pages alone would. A page's image goes when the page is
// marked changed or renumbered, and all of them when the cache is cleared.
//
// Pages are found by number through a PageNumberIndex (page_number_index.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tps/packed_pages.h"
#include "tps/page.h"
#include "tps/page_number_index.h"

namespace fb::tps {

class PageCache {
  public:
    static constexpr int kChains = 100;
    static constexpr std::size_t kKeepClean = 20;
    static constexpr std::uint64_t kCleanBudget = 16u << 20;
    static constexpr std::uint64_t kDirtyBudget = 64u << 20;
    static constexpr std::uint64_t kImageBudget = 16u << 20;

    explicit PageCache(std::uint64_t budget = kCleanBudget,
                       std::uint64_t dirty_budget = kDirtyBudget,
                       std::uint64_t image_budget = kImageBudget)
        : budget_(budget), dirty_budget_(dirty_budget), images_(image_budget) {}
    ~PageCache() { clear(); }
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    // Starts an operation: pages used from now on are kept until the next.
    void begin_operation() { operation_start_ = clock_ + 1; }
    // Drops clean pages by the rule above.
    void trim();

    // The cached page n (counted as a use), or null.
    Page* find(PageNo n) {
        Page* p = lookup(n);
        if (p != nullptr) touch(p);
        return p;
    }
    // Counts a use of a cached page reached without find.
    void use(Page* page) { touch(page); }
    // How many times pages have left the cache.
    std::uint64_t removals() const { return removals_; }
    // Adds a page (not yet cached under its number) and counts a use.
    Page* add(std::unique_ptr<Page> page);
    // Takes page n out of the cache.
    std::unique_ptr<Page> remove(PageNo n);
    // Files the cached page under a new number (page->number becomes to).
    void renumber(Page* page, PageNo to);
    // Marks the page changed; an already dirty page is weighed again.
    void mark_dirty(Page* page);
    void mark_clean(Page* page);
    void clear();

    // The packed images of pages as read from the file.
    PackedPages& images() { return images_; }

    std::size_t size() const { return size_; }
    std::size_t clean_count() const { return clean_; }
    std::uint64_t clean_bytes() const { return clean_bytes_; }
    std::size_t dirty_count() const { return size_ - clean_; }
    std::uint64_t dirty_bytes() const { return dirty_bytes_; }

    // How much the dirty pages may weigh before the pager spills some.
    std::uint64_t dirty_budget() const { return dirty_budget_; }
    void set_dirty_budget(std::uint64_t bytes) { dirty_budget_ = bytes; }
    void set_clean_budget(std::uint64_t bytes) { budget_ = bytes; }
    bool over_dirty_budget() const { return dirty_bytes_ > dirty_budget_; }
    // Whether the page was used since the current operation began.
    bool in_operation(const Page* page) const { return page->last_use >= operation_start_; }
    std::uint64_t operation() const { return operation_start_; }
    // Offers dirty pages least recently used first to f(Page*), which returns
    // whether to go on and may remove the page it is given; ends at the first
    // page used in the current operation. Every dirty page is offered at most
    // once.
    template <typename F>
    void offer_dirty(F&& f) {
        std::size_t visits = 2 * dirty_count();
        for (Page* p = dirty_head_; p != nullptr && visits > 0; --visits) {
            Page* next = p->lru_next;
            if (p->last_use != p->listed_at) {
                requeue(p);
            } else {
                if (in_operation(p) || !f(p)) return;
            }
            p = next;
        }
    }

    // Calls f(Page*) for every cached page (f must not add or remove pages).
    template <typename F>
    void for_each(F&& f) {
        for (Page* head : chains_) {
            for (Page* p = head; p != nullptr; p = p->chain_next)
                f(p);
        }
    }

  private:
    static int chain_of(PageNo n) { return static_cast<int>(((n % kChains) + kChains) % kChains); }
    Page* lookup(PageNo n) const { return index_.find(n); }
    void unlink_chain(Page* page);
    void link_chain(Page* page);
    void lru_push_back(Page* page);
    void lru_unlink(Page* page);
    void touch(Page* page) { page->last_use = ++clock_; }
    // Moves a page to the end of its list.
    void requeue(Page* page) {
        lru_unlink(page);
        lru_push_back(page);
    }

    std::array<Page*, kChains> chains_{};
    PageNumberIndex<Page*, nullptr> index_;
    Page* lru_head_ = nullptr;  // least recently used clean page
    Page* lru_tail_ = nullptr;
    Page* dirty_head_ = nullptr;  // least recently used dirty page
    Page* dirty_tail_ = nullptr;
    std::size_t size_ = 0;
    std::size_t clean_ = 0;
    std::uint64_t clean_bytes_ = 0;
    std::uint64_t dirty_bytes_ = 0;
    std::uint64_t budget_;
    std::uint64_t dirty_budget_;
    std::uint64_t clock_ = 0;
    std::uint64_t operation_start_ = 0;
    std::uint64_t removals_ = 0;
    PackedPages images_;
};

}  // namespace fb::tps
