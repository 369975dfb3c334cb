// Committing a physical file's changes.
//
// Step 1, zones: every changed page gets its final image, and with it its
// size in units; a page whose slot has the wrong size gives the slot up (the
// zone's last page moves into it) and, like every new page, receives a slot
// in the zone of its size; then the zones are compacted. Afterwards every
// zone is dense, every changed page has a real number in the zone of its
// size, and every child number and the root number are real.
//
// Step 2, write: the changed page images and the header reach the file by
// the two-phase shadow commit of shadow_commit.cpp.
#include <algorithm>
#include <array>

#include "tps/page_codec.h"
#include "tps/pager.h"

namespace fb::tps {

namespace {
// Zone assignment settles in one round for pages this pager encoded; a page
// read from another writer's image may need a second.
constexpr int kMaxRounds = 16;

std::size_t units_of(const Page& page) {
    return page.image.size() / kUnit;
}
}  // namespace

Status Pager::commit() {
    cache_.begin_operation();
    // A file in a transaction holds its commits back (transaction.h).
    if (in_transaction_ || !has_changes() || access_ == platform::Access::Read)
        return Status::success();
    if (!header_valid_) return Status::check(1143);
    FB_TRY(ensure_tree());  // a committed file always has its first page
    // Step 2 is the two-phase shadow commit (shadow_commit.cpp); prepare()
    // runs step 1 under the commit lock.
    FB_TRY(prepare());
    return finish();
}

Status Pager::assign_zones() {
    if (!header_.zones.valid()) return Status::check(1735);
    std::vector<Page*> dirty;
    auto collect = [&] {
        dirty.clear();
        cache_.for_each([&](Page* p) {
            if (p->dirty) dirty.push_back(p);
        });
    };
    for (int round = 0; round < kMaxRounds; ++round) {
        collect();
        bool settled = true;
        for (Page* p : dirty) {
            if (!p->image_valid) {
                FB_TRY(encode_page(*p, p->image));
                p->image_valid = true;
            }
            if (p->number < 0 ||
                header_.zones.zone_of(p->number) != static_cast<int>(units_of(*p))) {
                settled = false;
            }
        }
        if (settled) return Status::success();

        // Pages whose slot has the wrong size give it up.
        for (Page* p : dirty) {
            if (p->number < 0) continue;
            if (header_.zones.zone_of(p->number) == static_cast<int>(units_of(*p))) continue;
            const PageNo old = p->number;
            FB_TRY(move_page(old, --next_temp_));
            FB_TRY(header_.zones.release(old, *this));
        }
        // New pages (and those) take slots, in the order they were made.
        std::vector<Page*> fresh;
        for (Page* p : dirty) {
            if (p->number < 0) fresh.push_back(p);
        }
        std::sort(fresh.begin(), fresh.end(),
                  [](const Page* a, const Page* b) { return a->number > b->number; });
        for (Page* p : fresh) {
            PageNo slot = 0;
            FB_TRY(header_.zones.allocate(static_cast<int>(units_of(*p)), *this, slot));
            FB_TRY(move_page(p->number, slot));
        }
        FB_TRY(header_.zones.compact(*this));
    }
    return Status::check(1735);
}

}  // namespace fb::tps
