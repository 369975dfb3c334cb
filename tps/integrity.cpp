/*
 * Walks the committed tree depth first from the header's root page, checking each page's level,
 * readability, encoding and key order against the separator bounds its parent passes down. Leaves
 * are met in key order, so state kept between leaves checks that records ascend across the whole
 * tree. run checks the zones and file size first, then the walk, then that the zones' slots match
 * the pages reached. The first failure is written to the report and stops the check.
 */
#include "tps/integrity.h"

#include <set>
#include <vector>

#include "tps/page_codec.h"

namespace fb::tps {

namespace {

using Key = std::vector<std::uint8_t>;

// Renders at most the first 24 bytes, two upper-case hex digits each, with "..." when more follow;
// bytes 0x4A 0x0F give "4A0F".
std::string hex(Bytes b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < b.size() && i < 24; ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    if (b.size() > 24) s += "...";
    return s;
}

class Checker {
  public:
    Checker(Pager& pager, IntegrityReport& report) : pager_(pager), report_(report) {}

    bool run() {
        const FileHeader& h = pager_.header();
        if (!h.zones.valid()) return fail("zones break their invariants");
        std::uint64_t size = 0;
        if (!pager_.file_size(size).ok()) return fail("file size unknown");
        // A file with no changes yet has no tree, so it passes before the size check and the walk,
        // keeping zero counts.
        if (h.change_count == 0) return true;  // no tree yet
        if (size < h.file_end()) return fail("file shorter than its zones");
        const PageNo root = h.root_page;
        const Page* page = nullptr;
        Status s = pager_.inspect_page(root, page);
        if (!s.ok())
            return fail("root page " + std::to_string(root) + " unreadable (" +
                        std::to_string(s.extended_code) + ")");
        // Leaves are level 0, so a root at level 2 gives a height of 3.
        report_.height = page->level + 1;
        if (!visit(root, page->level, nullptr, nullptr)) return false;
        std::uint64_t slots = 0;
        // Zone 0 is left out; every slot of the other zones must match one page the walk reached.
        for (int k = 1; k < kZones; ++k)
            slots += h.zones.pages_in(k);
        if (slots != seen_.size()) {
            return fail("zones hold " + std::to_string(slots) + " slots but the tree " +
                        std::to_string(seen_.size()) + " pages");
        }
        report_.pages = seen_.size();
        return true;
    }

  private:
    bool fail(std::string what) {
        report_.ok = false;
        report_.fault = std::move(what);
        return false;
    }

    // Visits page n, expected at level, whose keys must be >= low (when given)
    // and < high (when given).
    bool visit(PageNo n, int level, const Key* low, const Key* high) {
        const std::string name = "page " + std::to_string(n);
        if (n < 0) return fail(name + ": temporary number in the committed tree");
        // seen_ both counts the pages and stops the walk going round a loop or entering a shared
        // child twice.
        if (!seen_.insert(n).second) return fail(name + ": reached twice");
        const Page* page = nullptr;
        Status s = pager_.inspect_page(n, page);
        if (!s.ok()) {
            return fail(name + ": unreadable (error " + std::to_string(static_cast<int>(s.code)) +
                        " check " + std::to_string(s.extended_code) + ")");
        }
        if (page->level != level) return fail(name + ": wrong level");
        if (page->count() == 0) return fail(name + ": empty");
        std::vector<std::uint8_t> image;
        if (!encode_page(*page, image).ok()) return fail(name + ": estimate below its size");
        // Copy what is needed: the page pointer dies at the next fetch.
        std::vector<Key> keys;
        std::vector<PageNo> children;
        keys.reserve(page->count());
        for (std::size_t i = 0; i < page->count(); ++i) {
            Bytes k = page->key(i);
            // In an inner page a record is its separator alone; any bytes past the key part are
            // rejected.
            if (level > 0 && page->record(i).size() != k.size()) {
                return fail(name + ": separator " + std::to_string(i) + " holds data");
            }
            keys.emplace_back(k.begin(), k.end());
            if (level > 0) children.push_back(page->child(i));
            if (level == 0) {
                // last_key_ carries across leaves, so ascent is checked over the whole tree; the
                // very first record must have no data.
                if (!first_seen_) {
                    if (!page->record(i).empty()) return fail("the first record is not empty");
                    first_seen_ = true;
                } else if (compare_keys(Bytes(last_key_), k) >= 0) {
                    return fail(name + ": record " + hex(k) + " out of order");
                }
                last_key_.assign(k.begin(), k.end());
                ++report_.records;
            }
        }
        // Ascent within the page first, then the parent's bounds: each key must be >= low and <
        // high.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i > 0 && compare_keys(Bytes(keys[i - 1]), Bytes(keys[i])) >= 0) {
                return fail(name + ": keys out of order at " + std::to_string(i));
            }
            if (low != nullptr && compare_keys(Bytes(keys[i]), Bytes(*low)) < 0) {
                return fail(name + ": key " + hex(Bytes(keys[i])) + " below its separator");
            }
            if (high != nullptr && compare_keys(Bytes(keys[i]), Bytes(*high)) >= 0) {
                return fail(name + ": key " + hex(Bytes(keys[i])) +
                            " not below the next separator");
            }
        }
        if (level == 0) return true;
        for (std::size_t i = 0; i < children.size(); ++i) {
            // Child i lies between separator i and separator i+1; the last child takes the
            // parent's upper bound, null on the root's right edge.
            const Key* next = i + 1 < keys.size() ? &keys[i + 1] : high;
            if (!visit(children[i], level - 1, &keys[i], next)) return false;
            // The separator must not be greater than the child's first key:
            // checked as "every key of the child >= separator" above.
        }
        return true;
    }

    Pager& pager_;
    IntegrityReport& report_;
    std::set<PageNo> seen_;
    Key last_key_;
    bool first_seen_ = false;
};

}  // namespace

// records counts what the walk visited even on failure; pages is set only when every check passes.
IntegrityReport check_integrity(Pager& pager) {
    IntegrityReport report;
    Checker checker(pager, report);
    checker.run();
    return report;
}

}  // namespace fb::tps
