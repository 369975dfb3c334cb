// Committing a physical file's changes.
//
// Step 1, zones: every changed page gets its final image, and with it its
// size in units; a page whose slot has the wrong size gives the slot up (the
// zone's last page moves into it) and, like every new page, receives a slot
// in the zone of its size; then the zones are compacted. Afterwards every
// zone is dense, every changed page has a real number in the zone of its
// size, and every child number and the root number are real. A spilled leaf
// (spill_file.h) takes part by its entry: its size is known, a move renames
// the entry and fixes the parent, and its image stays in the spill file.
// A committed leaf that a move takes from its slot becomes a changed page; over
// the dirty budget it goes to the spill file at once.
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

// Zone moves during a commit. A spilled leaf is renumbered in the spill
// file and in its parent, found from the root by its first key part, so it
// is never read back; every other page moves as in any change.
struct Pager::CommitMover final : PageMover {
    explicit CommitMover(Pager& pager) : pager_(pager) {}
    Status move_page(PageNo from, PageNo to) override { return pager_.commit_move(from, to); }
    Pager& pager_;
};

Status Pager::commit_move(PageNo from, PageNo to) {
    SpillFile::Entry* spilled = spill_.empty() ? nullptr : spill_.find(from);
    if (spilled == nullptr) {
        const Page* cached = cache_.find(from);
        const bool was_clean = cached == nullptr || !cached->dirty;
        FB_TRY(move_page(from, to));
        // A committed page that changes only its slot becomes a changed page
        // in memory; over the budget a leaf goes to the spill file at once
        // (nothing holds it: the pages the commit holds were changed before).
        if (was_clean && cache_.over_dirty_budget()) spill_moved(to);
        return Status::success();
    }
    forget_paths();  // an index page changes
    FB_TRY(repoint(spilled->key(), from, to));
    spill_.rename(from, to);
    header_dirty_ = true;
    ++generation_;
    return Status::success();
}

void Pager::spill_moved(PageNo n) {
    Page* p = cache_.find(n);
    if (p == nullptr || !p->dirty || !p->is_leaf() || p->count() == 0 || n == header_.root_page ||
        !spill_status_.ok())
        return;
    // A failure only keeps the page in memory.
    if (!encode_page(*p, spill_buffer_).ok()) return;
    if (!spill_.put(n, Bytes(spill_buffer_), p->key(0)).ok()) return;
    cache_.remove(n);
}

Status Pager::assign_zones() {
    if (!header_.zones.valid()) return Status::check(1735);
    // The pages below are held by pointer: nothing may be spilled meanwhile.
    spill_paused_ = true;
    struct Resume {
        bool& paused;
        ~Resume() { paused = false; }
    } resume{spill_paused_};
    CommitMover mover(*this);

    // A changed page, in memory or spilled; both keep their address while
    // they move.
    struct Changed {
        Page* page;
        SpillFile::Entry* spilled;
        PageNo number() const { return page != nullptr ? page->number : spilled->number; }
        int units() const {
            return page != nullptr ? static_cast<int>(units_of(*page)) : spilled->units;
        }
    };
    std::vector<Changed> dirty;
    auto collect = [&] {
        dirty.clear();
        cache_.for_each([&](Page* p) {
            if (p->dirty) dirty.push_back({p, nullptr});
        });
        spill_.for_each([&](SpillFile::Entry& e) { dirty.push_back({nullptr, &e}); });
    };
    for (int round = 0; round < kMaxRounds; ++round) {
        collect();
        bool settled = true;
        for (const Changed& c : dirty) {
            if (c.page != nullptr && !c.page->image_valid) {
                FB_TRY(encode_page(*c.page, c.page->image));
                c.page->image_valid = true;
            }
            if (c.number() < 0 || header_.zones.zone_of(c.number()) != c.units()) settled = false;
        }
        if (settled) return Status::success();

        // Pages whose slot has the wrong size give it up.
        for (const Changed& c : dirty) {
            if (c.number() < 0) continue;
            if (header_.zones.zone_of(c.number()) == c.units()) continue;
            const PageNo old = c.number();
            FB_TRY(commit_move(old, --next_temp_));
            FB_TRY(header_.zones.release(old, mover));
        }
        // New pages (and those) take slots, in the order they were made.
        std::vector<Changed> fresh;
        for (const Changed& c : dirty) {
            if (c.number() < 0) fresh.push_back(c);
        }
        std::sort(fresh.begin(), fresh.end(),
                  [](const Changed& a, const Changed& b) { return a.number() > b.number(); });
        for (const Changed& c : fresh) {
            PageNo slot = 0;
            FB_TRY(header_.zones.allocate(c.units(), mover, slot));
            FB_TRY(commit_move(c.number(), slot));
        }
        FB_TRY(header_.zones.compact(mover));
    }
    return Status::check(1735);
}

}  // namespace fb::tps
