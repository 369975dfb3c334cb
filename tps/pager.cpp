// Opening and closing a physical file, the access bracket, the header
// refresh, page reads through the cache and the number counter.
//
// All file I/O is in whole multiples of 64 bytes (checks 2272 read, 2286
// write); a read that returns fewer bytes than asked is check 2172.
#include "tps/pager.h"

#include <array>

#include "tps/page_codec.h"

namespace fb::tps {

namespace {

constexpr std::size_t kIoGrain = 64;
constexpr std::uint32_t kLastNumberTop = 253;

Status from_io(const platform::IoStatus& io) {
    return Status{static_cast<Error>(io.code), io.sys_errno, {}};
}

}  // namespace

Pager::Pager(platform::FileSystem& fs, std::string path, std::unique_ptr<platform::File> file,
             platform::Access access, platform::Share share)
    : file_(std::move(file)),
      access_(access),
      fs_(&fs),
      file_path_(std::move(path)),
      share_(share),
      locks_(std::make_unique<FileLocks>(*file_, share)),
      spill_(fs, file_path_) {}

Pager::~Pager() {
    // Locks go before the file they are on.
    locks_.reset();
}

Status Pager::open(platform::FileSystem& fs, const std::string& path, platform::Access access,
                   platform::Share share, bool create, std::unique_ptr<Pager>& out) {
    std::unique_ptr<platform::File> file;
    platform::IoStatus io = fs.open(path, access, share, create, file);
    if (!io.ok()) return from_io(io);
    std::unique_ptr<Pager> pager(new Pager(fs, path, std::move(file), access, share));
    // Opening is an operation of its own: it ends with its access.
    Status s = pager->refresh_header();
    pager->locks_->release_access_locks();
    pager->fresh_ = false;
    FB_TRY(s);
    out = std::move(pager);
    return Status::success();
}

Status Pager::close() {
    if (!file_) return Status::success();
    cache_.begin_operation();
    drop_idle_changes();
    Status s = commit();
    if (s.ok() && access_ == platform::Access::ReadWrite && header_valid_) s = trim_end();
    active_ = false;
    fresh_ = false;
    in_transaction_ = false;
    if (prepared_) (void)reset_prepared();
    drop_cache();
    locks_->release_all();
    file_.reset();
    return s;
}

Status Pager::trim_end() {
    // Another program may be writing new pages past the end it last committed
    // (before its commit point announces them), or may have committed since
    // this pager last read the header. The end is cut only with the writer
    // gate and the commit lock held, so no other program is in an access or a
    // commit, and only while the file's header is still the one this pager
    // holds (its zones are then the file's) and announces no shadow area. The
    // locks are tried briefly: when another program has them, the tidying is
    // left to a later close. A failed look at the header only skips it. The
    // caller (close) releases the locks taken here.
    if (!locks_->take_writer_gate(LockWait::Brief).ok()) return Status::success();
    if (!locks_->take_commit_lock(LockWait::Brief).ok()) return Status::success();
    FileHeader on_disk;
    std::uint64_t present = 0;
    if (!read_header_at_zero(on_disk, present).ok() || present == 0 ||
        on_disk.shadow_start != on_disk.shadow_end ||
        on_disk.change_count != header_.change_count || on_disk.file_end() != header_.file_end())
        return Status::success();
    std::uint64_t size = 0;
    platform::IoStatus io = file_->size(size);
    if (io.ok() && size > header_.file_end()) io = file_->truncate(header_.file_end());
    return io.ok() ? Status::success() : from_io(io);
}

Status Pager::begin_access() {
    if (!file_) return Status::error(Error::FileNotOpen);
    if (active_) return Status::success();
    // Whatever an idle read still holds goes; a writer holds the gate (deny
    // none) for its whole access. A gate taken ahead with a wait limit
    // (FileLocks::take_writer_gate_within) is kept.
    locks_->release_reader();
    drop_idle_changes();
    fresh_ = false;
    active_ = true;
    cache_.begin_operation();
    Status s = has_changes() ? locks_->take_writer_gate(LockWait::Unlimited) : refresh_header();
    if (!s.ok()) {
        active_ = false;
        locks_->release_access_locks();
        return s;
    }
    return Status::success();
}

Status Pager::end_access() {
    // A file in a transaction stays active until the transaction ends.
    if (in_transaction_) return Status::success();
    Status s = Status::success();
    if (active_) {
        s = commit();
    } else {
        drop_idle_changes();
    }
    active_ = false;
    fresh_ = false;
    locks_->release_access_locks();
    return s;
}

void Pager::drop_idle_changes() {
    // Changes are made only inside an access, under the writer gate; what an
    // idle pager holds is the first page of a never-committed file that a read
    // built in memory (ensure_tree). It is nobody's change: committed, it
    // would be written over whatever another program has put in the file
    // since this pager read its empty header.
    if (!active_ && !in_transaction_ && has_changes()) drop_changes();
}

Status Pager::refresh_header() {
    // Deny none: the writer gate for a writer, a reader slot for an idle
    // reader. Other modes share the file with nobody who writes, so the header
    // is read only when none is cached (or a shadow view awaits its repair).
    if (locks_->uses_readers()) {
        if (active_) {
            FB_TRY(locks_->take_writer_gate(LockWait::Unlimited));
        } else {
            FB_TRY(locks_->take_reader(LockWait::Unlimited));
        }
    } else if (header_valid_ && !view_from_shadow_) {
        fresh_ = true;
        return Status::success();
    }
    FileHeader read;
    std::uint64_t size = 0;
    FB_TRY(read_header_at_zero(read, size));
    fresh_ = true;
    if (read.shadow_start != read.shadow_end) return recover(read);
    // The caches stay only while the file's header is the one last read or
    // written here: any other (another program's commit, or an older copy of
    // the file put back, whose change count may be lower) drops them.
    const bool keep =
        header_valid_ && !view_from_shadow_ && size != 0 && same_header(read, disk_header_);
    disk_header_ = read;
    if (keep) return Status::success();
    drop_cache();
    shadow_map_.clear();
    view_from_shadow_ = false;
    header_ = read;
    header_valid_ = true;
    header_dirty_ = false;
    return Status::success();
}

Status Pager::read_header_at_zero(FileHeader& out, std::uint64_t& size) {
    // One read tells the size classes apart as well as a size query would: a
    // whole header, a file shorter than a header, or an empty file.
    std::array<std::uint8_t, FileHeader::kSize> bytes{};
    std::size_t got = 0;
    platform::IoStatus io = file_->read(0, bytes.data(), bytes.size(), got);
    if (!io.ok())
        return io.code == platform::IoStatus::kIoError ? Status::check(2277) : from_io(io);
    size = got;
    if (got == 0) {
        out = FileHeader::fresh();
        return Status::success();
    }
    if (got < FileHeader::kSize) return Status::error(Error::InvalidDataFile);
    return FileHeader::decode(bytes, out);
}

void Pager::drop_cache() {
    drop_kept_aside();
    cache_.clear();
    spill_.clear();
    spill_status_ = Status::success();
    ++generation_;
}

Status Pager::ensure_tree() {
    if (!header_valid_ || (!fresh_ && !has_changes())) FB_TRY(refresh_header());
    if (header_.change_count != 0) return Status::success();
    // A file never committed: its tree is one leaf holding the empty record.
    header_.change_count = 1;
    Page* root = new_page(0);
    root->insert(0, Bytes(), 0);
    root->estimate += kLeafOverhead;
    header_.root_page = root->number;
    header_dirty_ = true;
    return Status::success();
}

Page* Pager::new_page(std::uint8_t level) {
    auto page = std::make_unique<Page>();
    page->number = --next_temp_;
    page->level = level;
    page->dirty = true;
    return cache_.add(std::move(page));
}

void Pager::touch_dirty(Page* page) {
    page->changed();
    cache_.mark_dirty(page);
}

Status Pager::fetch(PageNo n, Page*& out) {
    cache_.trim();
    if (cache_.over_dirty_budget() && !spill_paused_) spill_pages();
    out = cache_.find(n);
    if (out != nullptr) return Status::success();
    std::unique_ptr<Page> page;
    SpillFile::Entry* spilled = spill_.empty() ? nullptr : spill_.find(n);
    if (spilled != nullptr) {
        FB_TRY(reload_page(*spilled, page));
    } else {
        FB_TRY(read_page(n, page));
    }
    out = cache_.add(std::move(page));
    return Status::success();
}

void Pager::spill_pages() {
    // Pages of the current operation stay (it may hold pointers to them), and
    // so do index pages (few, and needed to renumber spilled leaves) and the
    // root. A failure is kept for the commit and ends spilling until then.
    if (!spill_status_.ok() || prepared_ || spill_tried_ == cache_.operation()) return;
    const std::uint64_t low = cache_.dirty_budget() - cache_.dirty_budget() / 8;
    cache_.offer_dirty([&](Page* p) {
        if (!p->is_leaf() || p->count() == 0 || p->number == header_.root_page) return true;
        const std::vector<std::uint8_t>* image = &p->image;
        Status s = Status::success();
        if (!p->image_valid) {
            s = encode_page(*p, spill_buffer_);
            image = &spill_buffer_;
        }
        if (s.ok()) s = spill_.put(p->number, Bytes(*image), p->key(0));
        if (!s.ok()) {
            spill_status_ = s;
            return false;
        }
        cache_.remove(p->number);
        return cache_.dirty_bytes() > low;
    });
    if (cache_.dirty_bytes() > low) spill_tried_ = cache_.operation();
}

Status Pager::reload_page(SpillFile::Entry& entry, std::unique_ptr<Page>& out) {
    FB_TRY(spill_.read(entry, spill_buffer_));
    auto page = std::make_unique<Page>();
    FB_TRY(decode_page(Bytes(spill_buffer_), entry.number, *page));
    page->dirty = true;
    spill_.erase(entry.number);
    out = std::move(page);
    return Status::success();
}

Status Pager::read_page(PageNo n, std::unique_ptr<Page>& out) {
    auto page = std::make_unique<Page>();
    // The packed image kept from an earlier read spares reading the file.
    if (const PackedImage* image = cache_.images().find(n)) {
        FB_TRY(decode_page(image->bytes(), image->length, n, *page));
        out = std::move(page);
        return Status::success();
    }
    const int k = header_.zones.zone_of(n);
    if (k == 0) return Status::check(1735);
    io_buffer_.resize(static_cast<std::size_t>(k) * kUnit);
    FB_TRY(read_block(page_source(n), io_buffer_.data(), io_buffer_.size()));
    ++pages_read_;
    FB_TRY(decode_page(Bytes(io_buffer_), n, *page));
    cache_.images().put(n, image_content(Bytes(io_buffer_)), io_buffer_.size());
    out = std::move(page);
    return Status::success();
}

Status Pager::inspect_page(PageNo n, const Page*& out) {
    if (kept_aside_changed_) FB_TRY(write_kept_aside());
    cache_.begin_operation();
    Page* page = nullptr;
    FB_TRY(fetch(n, page));
    out = page;
    return Status::success();
}

Status Pager::file_size(std::uint64_t& out) {
    platform::IoStatus io = file_->size(out);
    return io.ok() ? Status::success() : from_io(io);
}

Status Pager::committed_change_count(std::uint32_t& out) {
    if (!fresh_ && !has_changes()) FB_TRY(refresh_header());
    out = disk_header_.change_count;
    return Status::success();
}

Status Pager::issue_number(std::uint32_t& out) {
    if (!active_) return Status::check(1163);
    if (!header_valid_) return Status::check(1164);
    const std::uint64_t next = std::uint64_t{header_.last_number} + 1;
    if ((next >> 24) > kLastNumberTop) return Status::check(1173);
    header_.last_number = static_cast<std::uint32_t>(next);
    header_dirty_ = true;
    out = header_.last_number;
    return Status::success();
}

Status Pager::set_last_number(std::uint32_t value) {
    if (!active_) return Status::check(1163);
    if ((value >> 24) > kLastNumberTop) return Status::check(1173);
    header_.last_number = value;
    header_dirty_ = true;
    return Status::success();
}

Status Pager::read_block(std::uint64_t offset, void* buffer, std::size_t size) {
    if (size % kIoGrain != 0) return Status::check(2272);
    std::size_t got = 0;
    platform::IoStatus io = file_->read(offset, buffer, size, got);
    if (!io.ok())
        return io.code == platform::IoStatus::kIoError ? Status::check(2277) : from_io(io);
    if (got != size) return Status::check(2172);
    return Status::success();
}

Status Pager::write_block(std::uint64_t offset, const void* data, std::size_t size) {
    if (size % kIoGrain != 0) return Status::check(2286);
    platform::IoStatus io = file_->write(offset, data, size);
    return io.ok() ? Status::success() : from_io(io);
}

}  // namespace fb::tps
