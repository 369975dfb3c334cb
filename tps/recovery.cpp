// Recovery of an interrupted commit: the header at offset 0 announces a
// shadow area (shadow_start != shadow_end).
//
// The area is walked from its start: at each position 512 bytes are read,
// the entry's home offset (bytes 0-3) and size (bytes 4-5, rounded up to 256)
// noted in the shadow map, and the walk steps on by that size; it must end
// exactly at shadow_end and hold the header copy (home 0), whose bounds must
// be the announced ones. Anything short or inconsistent makes the area
// incomplete.
//
// Decision: an incomplete area rolls back (the commit point was never
// passed). A header at 0 that is already the copy (same change count) means
// phase 2 had begun: forward. Otherwise the committed state seen through the area is asked for a
// transaction reference record (key 0xFF): when there is one, its control
// file decides (still holding the number: roll back); without one, roll
// forward.
//
// An idle or read-only pager changes nothing: it reads the state decided
// upon, the old header and home pages (back) or the header copy and every
// page that has a shadow entry from the area (forward). An active writer
// repairs under the commit lock (and, in deny-write mode, the writer gate):
// forward copies every entry home, the header copy to offset 0; both then
// settle the header (shadow bounds to the file end, change_count + 1). An
// abandoned area lies beyond the file end and goes at the next truncation.
#include <array>
#include <optional>
#include <vector>

#include "tps/control_file.h"
#include "tps/pager.h"
#include "tps/record_kinds.h"

namespace fb::tps {

namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

std::uint64_t Pager::page_source(PageNo n) const {
    const std::uint64_t home = page_offset(n);
    if (shadow_map_.empty()) return home;
    auto it = shadow_map_.find(home);
    return it == shadow_map_.end() ? home : it->second;
}

Status Pager::walk_shadow(const FileHeader& at_zero, std::map<std::uint64_t, std::uint64_t>& map,
                          FileHeader& copy, bool& complete) {
    complete = false;
    map.clear();
    std::uint64_t size = 0;
    FB_TRY(file_size(size));
    const std::uint64_t start = at_zero.shadow_start;
    const std::uint64_t end = at_zero.shadow_end;
    if (end < start || end > size || start < FileHeader::kSize) return Status::success();
    std::array<std::uint8_t, FileHeader::kSize> entry{};
    std::uint64_t at = start;
    while (at < end) {
        std::size_t got = 0;
        const platform::IoStatus io = file_->read(at, entry.data(), entry.size(), got);
        if (!io.ok() || got != entry.size()) return Status::success();
        const std::uint64_t home = le32(entry.data());
        const std::uint64_t length =
            (std::uint64_t{le16(entry.data() + 4)} + kUnit - 1) / kUnit * kUnit;
        if (length == 0 || length > kMaxPageBytes) return Status::success();
        if (home == 0 && length != FileHeader::kSize) return Status::success();
        if (home != 0 && (home < FileHeader::kSize || (home - FileHeader::kSize) % kUnit != 0))
            return Status::success();
        map[home] = at;
        at += length;
    }
    if (at != end) return Status::success();
    auto header_at = map.find(0);
    if (header_at == map.end()) return Status::success();
    Status s = read_block(header_at->second, entry.data(), entry.size());
    if (!s.ok()) return Status::success();
    if (!FileHeader::decode(entry, copy).ok()) return Status::success();
    if (copy.shadow_start != at_zero.shadow_start || copy.shadow_end != at_zero.shadow_end)
        return Status::success();
    if (!copy.zones.valid()) return Status::success();
    complete = true;
    return Status::success();
}

Status Pager::decide_roll_forward(bool& forward) {
    // The caller has set up the rolled-forward view.
    forward = true;
    Cursor at;
    bool found = false;
    FB_TRY(find_exact(transaction_key(), at, found));
    if (!found) return Status::success();
    const std::optional<TransactionRef> ref = parse_transaction_data(at.data_view());
    if (!ref) return Status::success();
    const std::string control = resolve_control_file(ref->control_file, file_path_);
    bool holds = true;
    FB_TRY(control_file_holds(*fs_, control, ref->number, holds));
    forward = !holds;
    return Status::success();
}

Status Pager::recover(const FileHeader& at_zero) {
    std::map<std::uint64_t, std::uint64_t> map;
    FileHeader copy;
    bool complete = false;
    FB_TRY(walk_shadow(at_zero, map, copy, complete));

    bool forward = false;
    drop_cache();
    header_dirty_ = false;
    header_valid_ = true;
    view_from_shadow_ = true;
    if (complete) {
        header_ = copy;
        shadow_map_ = map;
        // Phase 2 had begun when the header at 0 is already the new one (as
        // counted): the commit point lies behind, only forward is possible.
        Status s = at_zero.change_count >= copy.change_count ? Status::success()
                                                             : decide_roll_forward(forward);
        if (at_zero.change_count >= copy.change_count) forward = true;
        if (!s.ok()) {
            drop_cache();
            header_valid_ = false;
            shadow_map_.clear();
            return s;
        }
    }
    drop_cache();
    if (active_ && access_ == platform::Access::ReadWrite) return repair(forward, map);
    if (forward) {
        header_ = copy;
        shadow_map_ = std::move(map);
    } else {
        header_ = at_zero;
        shadow_map_.clear();
    }
    return Status::success();
}

Status Pager::repair(bool forward, const std::map<std::uint64_t, std::uint64_t>& map) {
    shadow_map_.clear();
    header_valid_ = false;
    const bool had_gate = locks_->holds_writer_gate();
    if (share_ == platform::Share::DenyWrite)
        FB_TRY(locks_->take_writer_gate(LockWait::Unlimited, true));
    Status s = locks_->take_commit_lock(LockWait::Unlimited);
    if (s.ok() && forward) {
        std::vector<std::uint8_t> entry;
        for (const auto& [home, at] : map) {
            std::array<std::uint8_t, 8> head{};
            std::size_t got = 0;
            const platform::IoStatus io = file_->read(at, head.data(), head.size(), got);
            if (!io.ok() || got != head.size()) {
                s = Status::check(2172);
                break;
            }
            const std::size_t length = (le16(head.data() + 4) + kUnit - 1) / kUnit * kUnit;
            entry.resize(length);
            s = read_block(at, entry.data(), entry.size());
            if (s.ok()) s = write_block(home, entry.data(), entry.size());
            if (!s.ok()) break;
        }
    }
    if (s.ok()) s = settle_header();
    locks_->release_commit_lock();
    if (!had_gate && share_ != platform::Share::DenyNone) locks_->release_writer_gate();
    if (!s.ok()) {
        drop_cache();
        header_valid_ = false;
        view_from_shadow_ = false;
        return s;
    }
    drop_cache();
    return Status::success();
}

}  // namespace fb::tps
