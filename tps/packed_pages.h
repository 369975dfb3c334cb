// Packed page images kept in memory: the second tier of the page cache.
//
// A page's image as it lies in the file (page_codec.h) is about a sixth of
// the page decoded, so the images of far more pages fit in memory than the
// decoded pages do. The page cache (page_cache.h) keeps here the image of
// every page it reads from the file, as read and only after the image decoded
// without a fault, but without the fill after its stored size (image_content,
// page_codec.h: on average half a unit of every page), together with the
// page's length; a find that misses the decoded pages then reads the record
// straight from the image (find_in_image, page_codec.h) or decodes the image
// again without reading the file.
//
// Invariant: an image held for page n is the image of page n in the
// committed file as this pager last saw it. It is dropped when page n is
// changed, renumbered or moved by this pager, every image is dropped when a
// commit of this pager writes pages and whenever the page cache is cleared
// (another program's commit seen by a header refresh, changes dropped,
// recovery). Images weigh their bytes plus their bookkeeping; past the budget
// images go by the clock rule: a hand sweeps the entries, an image used since
// the hand last passed it is spared once, the first one not used goes (so an
// image read once and never used again goes before any image used since).
//
// Pages are found by number through a PageNumberIndex (page_number_index.h).
#pragma once

#include <cstdint>
#include <vector>

#include "tps/page.h"
#include "tps/page_number_index.h"

namespace fb::tps {

// A page's image as kept: its first bytes (its content) and the page's whole
// length.
struct PackedImage {
    std::vector<std::uint8_t> content;
    std::size_t length = 0;
    Bytes bytes() const { return Bytes(content); }
};

class PackedPages {
  public:
    // The bookkeeping of one image besides its bytes.
    static constexpr std::uint64_t kEntryOverhead = 96;

    explicit PackedPages(std::uint64_t budget) : budget_(budget) {}

    // The image kept for page n (counted as a use), or null. The pointer is
    // valid until the next put, erase or clear.
    const PackedImage* find(PageNo n) {
        const std::uint32_t e = lookup(n);
        if (e == kNone) return nullptr;
        Entry& entry = entries_[e];
        entry.used = true;
        return &entry.image;
    }
    // Keeps a copy of the first bytes of page n's image (`content`) and the
    // page's whole length, in place of any kept before; drops images by the
    // clock rule while over the budget (never the new one).
    void put(PageNo n, Bytes content, std::size_t length);
    void erase(PageNo n);
    void clear();

    std::size_t count() const { return count_; }
    std::uint64_t bytes() const { return bytes_; }
    std::uint64_t budget() const { return budget_; }
    void set_budget(std::uint64_t bytes);

  private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    struct Entry {
        PageNo number = 0;
        PackedImage image;
        bool live = false;
        bool used = false;
    };
    static std::uint64_t weight(const Entry& e) { return e.image.content.size() + kEntryOverhead; }
    std::uint32_t lookup(PageNo n) const { return index_.find(n); }
    void drop(std::uint32_t e);
    void shrink_to(std::uint64_t bytes);

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> free_;  // entries not live
    PageNumberIndex<std::uint32_t, kNone> index_;
    std::size_t count_ = 0;
    std::size_t hand_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint64_t budget_;
};

}  // namespace fb::tps
