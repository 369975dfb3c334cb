// The two-phase commit that makes a file's changes durable.
//
// Invariant: at every moment the bytes on disk hold either the state before
// the commit or, through an announced shadow area, the state after it.
//
// Phase 1 (prepare), under the commit lock:
//   H0 = the committed header at offset 0, E0 = its file end. Pages get their
//   zones; E1 = the new file end. shadow_start = shadow_end = max(E0, E1) and
//   change_count + 1. A changed page whose home lies below E0 (live data of
//   the committed state) is written at shadow_end, which grows by its size,
//   and its image is kept; a page at or above E0 (new space) is written home
//   once. The header follows at shadow_end, which first grows by 512, so the
//   copy records the final bounds. Flush; H0 with the new shadow bounds is
//   written at offset 0; flush. That write is the commit point: before it
//   the header at 0 is the old one and everything written lies beyond the old
//   end; after it the header announces the shadow area, which recovery rolls
//   forward (recovery.cpp).
// Phase 2 (finish): the kept images go home and the new header to offset 0;
//   flush; the header is re-read, its shadow bounds set to its file end and
//   change_count raised by 1 more; written and flushed; the commit lock is
//   released.
//
// The shadow area is a sequence of entries, each a page image (its first 4
// bytes the home offset, the next 2 its stored size, rounded up to 256 its
// length) or the header copy (home 0, size field 512), the header copy last.
//
// Spilled pages (spill_file.h) are written from the spill file one at a
// time; the spill file is emptied once every page is home.
//
// Within each phase, writes that continue one another (the shadow entries
// and the header copy; pages home in adjacent slots) are gathered in memory,
// up to 1 MB, and go out as one write; every gathered write is out before the
// phase's flush, so what each flush makes durable is unchanged. A change whose
// spill failed never reaches phase 1's writes: the commit reports the failure.
//
// A brand-new (0-byte) file first gets a header of its own, flushed, so that
// a crash never leaves a file without one.
//
// Phase 1 starts by reading the header at offset 0: unless it is the one the
// changes were made on, the commit is refused (check 1143) and the changes
// dropped, so that no commit is ever written over one it did not see.
#include <algorithm>
#include <array>

#include "tps/page_codec.h"
#include "tps/pager.h"

namespace fb::tps {

namespace {

Status from_io(const platform::IoStatus& io) {
    return Status{static_cast<Error>(io.code), io.sys_errno, {}};
}

constexpr std::size_t kGatherBytes = 1u << 20;

}  // namespace

class Pager::Gather {
  public:
    explicit Gather(Pager& pager) : pager_(pager), buffer_(pager.gather_buffer_) {
        buffer_.clear();
    }
    // What an early return leaves unwritten is dropped with the changes.
    ~Gather() { buffer_.clear(); }
    Gather(const Gather&) = delete;
    Gather& operator=(const Gather&) = delete;

    Status write(std::uint64_t offset, const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (!buffer_.empty() && offset == at_ + buffer_.size() &&
            buffer_.size() + size <= kGatherBytes) {
            buffer_.insert(buffer_.end(), bytes, bytes + size);
            return Status::success();
        }
        FB_TRY(flush());
        if (!pager_.gather_writes_ || size >= kGatherBytes)
            return pager_.write_block(offset, data, size);
        at_ = offset;
        buffer_.assign(bytes, bytes + size);
        return Status::success();
    }
    Status write_header(std::uint64_t offset, const FileHeader& header) {
        std::array<std::uint8_t, FileHeader::kSize> bytes{};
        header.encode(bytes);
        return write(offset, bytes.data(), bytes.size());
    }
    // Writes what is gathered.
    Status flush() {
        if (buffer_.empty()) return Status::success();
        Status s = pager_.write_block(at_, buffer_.data(), buffer_.size());
        buffer_.clear();
        return s;
    }

  private:
    Pager& pager_;
    std::vector<std::uint8_t>& buffer_;
    std::uint64_t at_ = 0;
};

Status Pager::flush_file() {
    const platform::IoStatus io = file_->flush();
    return io.ok() ? Status::success() : from_io(io);
}

Status Pager::write_header_at(std::uint64_t offset, const FileHeader& header) {
    std::array<std::uint8_t, FileHeader::kSize> bytes{};
    header.encode(bytes);
    return write_block(offset, bytes.data(), bytes.size());
}

Status Pager::prepare() {
    cache_.begin_operation();
    if (prepared_) return Status::success();
    if (access_ == platform::Access::Read) return Status::error(Error::AccessDenied);
    if (!header_valid_ || view_from_shadow_) return Status::check(1143);
    if (kept_aside_changed_) {
        Status written = write_kept_aside();
        if (!written.ok()) {
            abandon_changes();
            return written;
        }
    }
    FB_TRY(locks_->take_commit_lock(LockWait::Unlimited));
    Status s = prepare_locked();
    if (!s.ok()) {
        // What is on disk is the truth again; the changes are lost. The
        // header is read again after the commit lock is gone: an idle pager
        // reads under a reader slot, which the commit lock covers.
        locks_->release_commit_lock();
        abandon_changes();
        return s;
    }
    prepared_ = true;
    return Status::success();
}

Status Pager::prepare_locked() {
    // The changes were made on the state of the header this pager last read
    // (under the writer gate, or in a mode where nobody else writes). A file
    // whose header is another one now holds commits this pager never saw:
    // writing over it would lose them.
    FileHeader now;
    std::uint64_t present = 0;
    FB_TRY(read_header_at_zero(now, present));
    if (!same_header(now, disk_header_)) return Status::check(1143);
    std::uint64_t size = 0;
    platform::IoStatus io = file_->size(size);
    if (!io.ok()) return from_io(io);
    if (size < FileHeader::kSize) {
        FB_TRY(write_header_at(0, disk_header_));
        FB_TRY(flush_file());
    }
    // A page that could not be spilled is lost to this change.
    FB_TRY(spill_status_);
    const FileHeader h0 = disk_header_;
    const std::uint64_t e0 = h0.file_end();
    FB_TRY(assign_zones());
    const std::uint64_t e1 = header_.file_end();
    std::uint64_t shadow_end = std::max(e0, e1);
    // Every changed page has its final image now (a spilled page's is in the
    // spill file): the shadow area holds the images of the pages whose home
    // is live data, then the header copy.
    struct Changed {
        PageNo number;
        Page* page;  // null when spilled
        std::size_t bytes;
    };
    std::vector<Changed> dirty;
    std::uint64_t shadow_bytes = FileHeader::kSize;
    cache_.for_each([&](Page* p) {
        if (!p->dirty) return;
        dirty.push_back({p->number, p, p->image.size()});
    });
    spill_.for_each([&](SpillFile::Entry& e) {
        dirty.push_back({e.number, nullptr, static_cast<std::size_t>(e.units) * kUnit});
    });
    for (const Changed& c : dirty) {
        if (page_offset(c.number) < e0) shadow_bytes += c.bytes;
    }
    // Offsets in the header are 32-bit and the lock region starts at 2 GB.
    if (shadow_end + shadow_bytes >= kLockBase) return Status::check(2286);
    header_.shadow_start = static_cast<std::uint32_t>(shadow_end);
    header_.change_count += 1;

    std::sort(dirty.begin(), dirty.end(),
              [](const Changed& a, const Changed& b) { return a.number < b.number; });
    kept_.clear();
    Gather out(*this);
    for (const Changed& c : dirty) {
        const std::uint64_t home = page_offset(c.number);
        if (c.page == nullptr) {
            // Spilled: written from the spill file; one kept for the shadow
            // area stays there until finish writes it home.
            FB_TRY(write_changed_page(c.number, home < e0 ? shadow_end : home, out));
            if (home < e0) {
                shadow_end += c.bytes;
                kept_.push_back(c.number);
            } else {
                spill_.erase(c.number);
            }
            continue;
        }
        Page* p = c.page;
        finish_image(*p, p->image);
        if (home < e0) {
            FB_TRY(out.write(shadow_end, p->image.data(), p->image.size()));
            shadow_end += p->image.size();
            kept_.push_back(p->number);
        } else {
            FB_TRY(out.write(home, p->image.data(), p->image.size()));
            cache_.mark_clean(p);
            p->image.clear();
            p->image.shrink_to_fit();
            p->image_valid = false;
        }
    }
    const std::uint64_t copy_at = shadow_end;
    shadow_end += FileHeader::kSize;
    header_.shadow_end = static_cast<std::uint32_t>(shadow_end);
    FB_TRY(out.write_header(copy_at, header_));
    FB_TRY(out.flush());
    FB_TRY(flush_file());

    FileHeader announce = h0;
    announce.shadow_start = header_.shadow_start;
    announce.shadow_end = header_.shadow_end;
    FB_TRY(write_header_at(0, announce));
    Status s = flush_file();
    if (!s.ok()) {
        // Not known to be durable: put the old header back so that the file
        // keeps the state before the commit.
        (void)write_header_at(0, h0);
        (void)flush_file();
    }
    return s;
}

Status Pager::write_changed_page(PageNo n, std::uint64_t offset, Gather& out) {
    SpillFile::Entry* e = spill_.find(n);
    if (e == nullptr) return Status::check(1143);
    FB_TRY(spill_.read(*e, spill_buffer_));
    Page address;  // a leaf: the address is all there is to fill in
    address.number = n;
    finish_image(address, spill_buffer_);
    return out.write(offset, spill_buffer_.data(), spill_buffer_.size());
}

Status Pager::write_kept_pages() {
    Gather out(*this);
    for (PageNo n : kept_) {
        Page* p = cache_.find(n);
        if (p == nullptr) {
            FB_TRY(write_changed_page(n, page_offset(n), out));
            continue;
        }
        if (!p->dirty) return Status::check(1143);
        FB_TRY(out.write(page_offset(n), p->image.data(), p->image.size()));
    }
    FB_TRY(out.write_header(0, header_));
    return out.flush();
}

Status Pager::settle_header() {
    FB_TRY(flush_file());
    FileHeader h;
    std::uint64_t size = 0;
    FB_TRY(read_header_at_zero(h, size));
    const std::uint64_t end = h.file_end();
    h.shadow_start = static_cast<std::uint32_t>(end);
    h.shadow_end = static_cast<std::uint32_t>(end);
    h.change_count += 1;
    FB_TRY(write_header_at(0, h));
    FB_TRY(flush_file());
    header_ = h;
    disk_header_ = h;
    header_valid_ = true;
    header_dirty_ = false;
    shadow_map_.clear();
    view_from_shadow_ = false;
    return Status::success();
}

Status Pager::finish() {
    if (!prepared_) return Status::success();
    Status s = write_kept_pages();
    if (s.ok()) s = settle_header();
    prepared_ = false;
    if (!s.ok()) {
        // Committed all the same: the header at 0 announces the shadow area
        // and the next access finishes it. The cache may not match the file.
        kept_.clear();
        drop_cache();
        header_valid_ = false;
        header_dirty_ = false;
        locks_->release_commit_lock();
        return Status::success();
    }
    for (PageNo n : kept_) {
        Page* p = cache_.find(n);
        if (p == nullptr) continue;
        cache_.mark_clean(p);
        p->image.clear();
        p->image.shrink_to_fit();
        p->image_valid = false;
    }
    kept_.clear();
    // Every spilled page is home now.
    spill_.clear();
    // Slots were written: the packed images read before may be stale.
    cache_.images().clear();
    ++generation_;
    locks_->release_commit_lock();
    return Status::success();
}

Status Pager::reset_prepared() {
    if (!prepared_) return Status::success();
    // The header at 0 is H0 announcing the shadow area: settling it abandons
    // the area (it lies beyond the file end).
    Status s = settle_header();
    prepared_ = false;
    locks_->release_commit_lock();
    abandon_changes();
    return s;
}

void Pager::abandon_changes() {
    kept_.clear();
    drop_cache();
    header_valid_ = false;
    header_dirty_ = false;
    prepared_ = false;
    Status reread = refresh_header();
    (void)reread;
}

void Pager::drop_changes() {
    if (prepared_) {
        (void)reset_prepared();
        return;
    }
    kept_.clear();
    drop_cache();
    header_valid_ = false;
    header_dirty_ = false;
    fresh_ = false;
}

}  // namespace fb::tps
