// The page cache of one physical file: 100 chains keyed by page number
// modulo 100 (every cached page is on the chain of its number, for walks over
// the cache), an index from page number to page for finds, and an access
// clock that counts every page use.
//
// Invariants: a dirty page is never dropped (it stays until a commit writes
// it); clean pages are kept in least-recently-used order. Before each page
// fetch, while 20 or more clean pages are cached and the clean pages weigh
// more than the budget (32 MB by default; a page weighs its size estimate,
// about the bytes of its records), the least recently used one is dropped.
// Pages used since the start of the current operation are never dropped, so
// an operation may hold plain pointers to the pages it touched. Every page
// that leaves the cache (removed, trimmed or cleared) counts in removals(), so
// a holder of page pointers across operations can tell they may be stale.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "tps/page.h"

namespace fb::tps {

class PageCache {
  public:
    static constexpr int kChains = 100;
    static constexpr std::size_t kKeepClean = 20;
    static constexpr std::uint64_t kCleanBudget = 32u << 20;

    explicit PageCache(std::uint64_t budget = kCleanBudget) : budget_(budget) {}
    ~PageCache() { clear(); }
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    // Starts an operation: pages used from now on are kept until the next.
    void begin_operation() { operation_start_ = clock_ + 1; }
    // Drops clean pages by the rule above.
    void trim();

    // The cached page n (counted as a use), or null.
    Page* find(PageNo n);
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
    void mark_dirty(Page* page);
    void mark_clean(Page* page);
    void clear();

    std::size_t size() const { return size_; }
    std::size_t clean_count() const { return clean_; }
    std::uint64_t clean_bytes() const { return clean_bytes_; }
    std::size_t dirty_count() const { return size_ - clean_; }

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
    void unlink_chain(Page* page);
    void link_chain(Page* page);
    void lru_push_back(Page* page);
    void lru_unlink(Page* page);
    void touch(Page* page);

    std::array<Page*, kChains> chains_{};
    std::unordered_map<PageNo, Page*> index_;
    Page* lru_head_ = nullptr;  // least recently used clean page
    Page* lru_tail_ = nullptr;
    std::size_t size_ = 0;
    std::size_t clean_ = 0;
    std::uint64_t clean_bytes_ = 0;
    std::uint64_t budget_;
    std::uint64_t clock_ = 0;
    std::uint64_t operation_start_ = 0;
    std::uint64_t removals_ = 0;
};

}  // namespace fb::tps
