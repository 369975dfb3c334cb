// Committing a physical file's changes.
//
// Step 1, zones: every changed page gets its final image, and with it its
// size in units; a page whose slot has the wrong size gives the slot up (the
// zone's last page moves into it) and, like every new page, receives a slot
// in the zone of its size; then the zones are compacted. Afterwards every
// zone is dense, every changed page has a real number in the zone of its
// size, and every child number and the root number are real.
//
// Step 2, write: the changed page images and the header go to the file. This
// is the one place that writes committed data: the durable commit protocol
// replaces write_changes() and keeps step 1 as it is.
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
    if (!has_changes() || access_ == platform::Access::Read) return Status::success();
    if (!header_valid_) return Status::check(1143);
    FB_TRY(ensure_tree());  // a committed file always has its first page
    Status s = assign_zones();
    if (s.ok()) s = write_changes();
    if (!s.ok()) {
        // What is on disk is the truth again; the changes are lost.
        drop_cache();
        header_valid_ = false;
        header_dirty_ = false;
        Status reread = refresh_header();
        (void)reread;
        return s;
    }
    ++generation_;
    return Status::success();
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

Status Pager::write_changes() {
    header_.change_count += 1;
    std::vector<Page*> dirty;
    cache_.for_each([&](Page* p) {
        if (p->dirty) dirty.push_back(p);
    });
    std::sort(dirty.begin(), dirty.end(),
              [](const Page* a, const Page* b) { return a->number < b->number; });
    for (Page* p : dirty) {
        finish_image(*p, p->image);
        FB_TRY(write_block(page_offset(p->number), p->image.data(), p->image.size()));
    }
    std::array<std::uint8_t, FileHeader::kSize> head{};
    header_.encode(head);
    FB_TRY(write_block(0, head.data(), head.size()));
    const platform::IoStatus io = file_->flush();
    if (!io.ok()) return Status{static_cast<Error>(io.code), io.sys_errno, {}};
    for (Page* p : dirty) {
        cache_.mark_clean(p);
        p->image.clear();
        p->image.shrink_to_fit();
        p->image_valid = false;
    }
    header_dirty_ = false;
    return Status::success();
}

}  // namespace fb::tps
