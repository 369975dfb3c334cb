// The pager: one open physical file as an ordered set of records.
//
// Every record of the file lives in one B-tree whose pages the page cache
// holds (page.h, page_codec.h); the file header (file_header.h) names the root
// page and the size zones (zones.h). A record is a byte string of length L
// (at most 15093) whose first K bytes are its key part; records are ordered
// by key part (unsigned bytes, then the shorter first) and two records with
// equal key parts are the same record. The file's first record is the empty
// record (L = K = 0), created with the first page and never removed; the
// finds and steps never report it.
//
// Changes are made only inside an access (begin_access .. end_access) and
// stay in the cache until commit() writes them; end_access() commits. When
// the changed pages weigh more than the cache's dirty budget, the least
// recently used changed leaves wait in a scratch file instead (spill_file.h);
// a find or step reads such a leaf back, and dropping the changes or a
// commit empties the scratch file. The
// pager knows nothing of tables: the layers above give it key parts.
//
// Sharing (deny none): begin_access takes the writer gate and holds it until
// end_access; a find or step outside an access refreshes the header once and
// holds a reader slot until end_access. Every operation, reads included, must
// therefore end with end_access: a reader slot left held keeps every other
// opener's commit waiting. A refresh drops the cache when the file's change
// count moved, and recovers an interrupted commit (recovery.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "tps/error.h"
#include "tps/file_header.h"
#include "tps/lock_protocol.h"
#include "tps/page.h"
#include "tps/page_cache.h"
#include "tps/page_codec.h"
#include "tps/spill_file.h"
#include "tps/zones.h"

namespace fb::tps {

inline Bytes as_bytes(std::string_view s) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// One record reached by a find or a step: a copy of its bytes, and where it
// was found so that stepping from it is cheap while the tree is unchanged.
class Cursor {
  public:
    bool valid() const { return valid_; }
    Bytes record() const { return Bytes(record_.data(), record_.size()); }
    Bytes key() const { return Bytes(record_.data(), key_length_); }
    Bytes data() const { return record().subspan(key_length_); }
    std::string_view record_view() const {
        return {reinterpret_cast<const char*>(record_.data()), record_.size()};
    }
    std::string_view key_view() const { return record_view().substr(0, key_length_); }
    std::string_view data_view() const { return record_view().substr(key_length_); }
    std::size_t key_length() const { return key_length_; }
    void reset() { valid_ = false; }

  private:
    friend class Pager;
    std::vector<std::uint8_t> record_;
    std::size_t key_length_ = 0;
    PageNo page_ = 0;
    std::size_t index_ = 0;
    std::uint64_t generation_ = 0;
    bool valid_ = false;
};

class Pager final : private PageMover {
  public:
    // Opens (with create: creating an empty file when missing) and reads the
    // header: a file shorter than 512 bytes but not empty, or with a wrong
    // magic, is error 36; a 0-byte file gets a fresh in-memory header.
    static Status open(platform::FileSystem& fs, const std::string& path, platform::Access access,
                       platform::Share share, bool create, std::unique_ptr<Pager>& out);
    ~Pager() override;
    Pager(const Pager&) = delete;
    Pager& operator=(const Pager&) = delete;

    // Commits the changes of an access still open, truncates the file to the
    // end of its zones (only while the file's header is still the one this
    // pager holds) and closes it.
    Status close();

    // Access bracket: begin refreshes the header (dropping the cache when the
    // file changed under it); end commits and makes the pager idle.
    Status begin_access();
    Status end_access();
    bool active() const { return active_; }

    const FileHeader& header() const { return header_; }
    bool has_changes() const {
        return header_dirty_ || cache_.dirty_count() > 0 || !spill_.empty() || kept_aside_changed_;
    }
    // Changed pages, in memory and spilled.
    std::size_t dirty_pages() const { return cache_.dirty_count() + spill_.count(); }
    // Changed leaves moved out of memory (spill_file.h) and how much the
    // changed pages in memory may weigh before that happens.
    std::size_t spilled_pages() const { return spill_.count(); }
    void set_dirty_budget(std::uint64_t bytes) { cache_.set_dirty_budget(bytes); }

    // Finds; found is false (and the cursor invalid) when there is no such
    // record. The empty record is never found.
    Status find_exact(Bytes key, Cursor& at, bool& found);
    Status find_at_or_after(Bytes key, Cursor& at, bool& found);  // first key >= key
    Status find_after(Bytes key, Cursor& at, bool& found);        // first key > key
    Status find_before(Bytes key, Cursor& at, bool& found);       // last key < key
    Status first(Cursor& at, bool& found);
    Status last(Cursor& at, bool& found);
    // Steps to the record after (before) the cursor's, across pages; at the
    // end found is false and the cursor stays where it was.
    Status next(Cursor& at, bool& found);
    Status previous(Cursor& at, bool& found);

    // Inserts a record whose first key_length bytes are its key part (check
    // 1194 outside an access, 824 when longer than 15093 bytes, 706 when the
    // key part exists, 1364 when the record could not stand alone in a page).
    Status insert(Bytes record, std::size_t key_length);
    // Inserts the record unless its key part exists (checks as insert):
    // inserted tells which, and when it exists `existing` holds that record.
    Status insert_new(Bytes record, std::size_t key_length, Cursor& existing, bool& inserted);
    // Writes the record: replaces the record with its key part, or inserts it
    // when there is none (checks as insert).
    Status store(Bytes record, std::size_t key_length);
    // Writes the record over the record with its key part. When that record
    // exists with the same length, a later overwrite of it may be kept aside
    // (a few records at most, such as counters rewritten by every add) and
    // written into its page only when the changes are committed: finds, steps
    // and has_changes see it at once, a store or erase of the key ends it, and
    // dropping the changes drops it. Otherwise as store.
    Status overwrite(Bytes record, std::size_t key_length);
    Status overwrite(std::string_view record, std::size_t key_length) {
        return overwrite(as_bytes(record), key_length);
    }
    // Deletes the record with this key part (check 1203 outside an access, 780
    // when there is none).
    Status erase(Bytes key);

    // Issues the next number of the file's counter (check 1163 outside an
    // access, 1173 when the top byte would exceed 253).
    Status issue_number(std::uint32_t& out);
    // Sets the counter (when records are copied in with their numbers).
    Status set_last_number(std::uint32_t value);

    // Gives every changed page its zone and writes the changed pages and the
    // header; nothing to do without changes (or on a read-only file).
    Status commit();

    // ---- Durable commit, recovery, locks and transactions
    // (shadow_commit.cpp, recovery.cpp; transaction.h drives them).

    // Phase 1: takes the commit lock, gives pages their zones, writes the
    // shadow area and announces it at offset 0 (the commit point). On failure
    // the file is unchanged, the cached changes are dropped and the commit
    // lock released.
    Status prepare();
    // Phase 2: writes the kept images home, clears the shadow bounds, releases
    // the commit lock. Once prepared, the changes are committed even when a
    // write here fails (the next access finishes them).
    Status finish();
    // Undoes a prepare: the shadow area is abandoned, the cached changes
    // dropped and the commit lock released.
    Status reset_prepared();
    bool prepared() const { return prepared_; }
    // Drops uncommitted changes: dirty pages and the cached header.
    void drop_changes();

    // A file in a transaction stays active and holds its commits back.
    bool in_transaction() const { return in_transaction_; }
    void set_in_transaction(bool on) { in_transaction_ = on; }

    FileLocks& locks() { return *locks_; }
    platform::FileSystem& file_system() { return *fs_; }
    const std::string& path() const { return file_path_; }
    platform::Share share() const { return share_; }
    // Whether the current view of the file comes from an announced shadow
    // area that this (idle or read-only) pager did not repair.
    bool reading_shadow() const { return view_from_shadow_; }

    // Descents reuse the paths of recent ones (on by default); off, every find
    // and change descends from the root. Both give the same results.
    void set_remember_paths(bool on) {
        remember_paths_ = on;
        forget_paths();
    }
    // Overwrites may be kept aside (on by default); off, overwrite is store.
    // Both commit the same records.
    void set_keep_aside(bool on) { keep_aside_ = on; }
    // A commit's writes of adjacent blocks go out as one write (on by
    // default); off, every page is a write of its own. Both write the same
    // bytes in the same order of flushes.
    void set_gather_writes(bool on) { gather_writes_ = on; }
    // How many descents took a remembered path.
    std::uint64_t recalled_paths() const { return recalled_paths_; }
    // The budgets of the clean decoded pages and of the packed page images
    // (page_cache.h, packed_pages.h); 0 images keeps none.
    void set_cache_budgets(std::uint64_t clean, std::uint64_t images) {
        cache_.set_clean_budget(clean);
        cache_.images().set_budget(images);
    }
    // How many exact finds read their record from a packed image.
    std::uint64_t image_finds() const { return image_finds_; }
    // How many pages were read from the file (not from the cache or an image).
    std::uint64_t pages_read() const { return pages_read_; }

    // For the integrity check: page n as the cache or the file has it. The
    // pointer is valid until the next call on the pager.
    Status inspect_page(PageNo n, const Page*& out);
    Status file_size(std::uint64_t& out);
    // The change count of the header committed at offset 0 as the file has
    // it now (refreshed like a find when this access has not read it yet):
    // raised by every commit that changed something, here or in another
    // program; changes not yet committed do not count.
    Status committed_change_count(std::uint32_t& out);
    // The open file itself, for the lock bytes of holds and table locks that
    // the layers above place beyond the data.
    platform::File& file() { return *file_; }

    // string_view forms, for callers that build records as strings.
    Status find_exact(std::string_view key, Cursor& at, bool& found) {
        return find_exact(as_bytes(key), at, found);
    }
    Status find_at_or_after(std::string_view key, Cursor& at, bool& found) {
        return find_at_or_after(as_bytes(key), at, found);
    }
    Status find_after(std::string_view key, Cursor& at, bool& found) {
        return find_after(as_bytes(key), at, found);
    }
    Status find_before(std::string_view key, Cursor& at, bool& found) {
        return find_before(as_bytes(key), at, found);
    }
    Status insert(std::string_view record, std::size_t key_length) {
        return insert(as_bytes(record), key_length);
    }
    Status erase(std::string_view key) { return erase(as_bytes(key)); }
    Status insert_new(std::string_view record, std::size_t key_length, Cursor& existing,
                      bool& inserted) {
        return insert_new(as_bytes(record), key_length, existing, inserted);
    }
    Status store(std::string_view record, std::size_t key_length) {
        return store(as_bytes(record), key_length);
    }

  private:
    enum class Seek { Exact, AtOrAfter, After, Before };
    struct Step {
        Page* page;
        std::size_t index;
    };

    Pager(platform::FileSystem& fs, std::string path, std::unique_ptr<platform::File> file,
          platform::Access access, platform::Share share);

    Status refresh_header();
    // Forgets what an idle pager holds in memory (the first page a read built
    // for a never-committed file): such a pager has no changes of its own.
    void drop_idle_changes();
    // Cuts the file after the end of its zones (close).
    Status trim_end();
    void drop_cache();
    Status ensure_tree();
    Status fetch(PageNo n, Page*& out);
    // Moves least recently used changed leaves to the spill file until the
    // changed pages weigh less than the budget (spill_file.h).
    void spill_pages();
    Status reload_page(SpillFile::Entry& entry, std::unique_ptr<Page>& out);
    Status read_page(PageNo n, std::unique_ptr<Page>& out);
    Page* new_page(std::uint8_t level);
    void touch_dirty(Page* page);

    Status descend(Bytes key, std::vector<Step>& path);
    // Remembered descents (pager_search.cpp).
    bool recall_path(Bytes key, std::vector<Step>& path);
    void remember_path(const std::vector<Step>& path);
    void forget_paths();
    Status step_leaf(std::vector<Step>& path, bool forward, bool& moved);
    Status seek(Bytes key, Seek how, Cursor& at, bool& found);
    Status seek_exact(Bytes key, Cursor& at, bool& found);
    Status seek_end(bool at_start, Cursor& at, bool& found);
    void set_cursor(Cursor& at, const Page* leaf, std::size_t index);
    // The leaf that still holds the cursor's record at its index, or null
    // (s tells a failed page read apart).
    const Page* cursor_leaf(const Cursor& at, Status& s);
    // A start for generation_ that no other pager of the process shares.
    static std::uint64_t generation_base();

    static bool needs_split(const Page& page);
    // The checks of insert before anything changes; then the leaf and the
    // position where the key part belongs (exact when it exists).
    Status place(Bytes record, std::size_t key_length, Page*& leaf, std::size_t& index,
                 bool& exists);
    Status store_record(Bytes record, std::size_t key_length, std::size_t& replaced_length);
    // Overwrites kept aside (pager_update.cpp).
    struct KeptAside {
        std::vector<std::uint8_t> record;
        std::size_t key_length = 0;
        bool changed = false;  // differs from the record in its page
    };
    KeptAside* kept_aside(Bytes key);
    void end_kept_aside(Bytes key);
    // Writes the changed ones into their pages and forgets them all.
    Status write_kept_aside();
    void drop_kept_aside() {
        kept_aside_.clear();
        kept_aside_changed_ = false;
    }
    std::size_t split_point(const Page& page);
    Status split(Page* page);
    Status find_level(Bytes key, std::uint8_t level, Page*& out);
    // Points the reference to page `from` at `to`: the root number, or the
    // child number of its parent, found by descending with key (a key part of
    // the page; check 1894 when the descent finds no such child).
    Status repoint(Bytes key, PageNo from, PageNo to);
    Status move_page(PageNo from, PageNo to) override;

    // Commit: zone assignment (commit.cpp) then the shadow protocol
    // (shadow_commit.cpp).
    Status assign_zones();
    // The zone moves of a commit: a spilled page is renumbered without being
    // read back.
    struct CommitMover;
    Status commit_move(PageNo from, PageNo to);
    void spill_moved(PageNo n);
    // Adjacent writes of a commit phase gathered into one (shadow_commit.cpp).
    class Gather;
    Status write_changed_page(PageNo n, std::uint64_t offset, Gather& out);
    Status prepare_locked();
    Status write_kept_pages();
    Status settle_header();
    void abandon_changes();
    Status read_header_at_zero(FileHeader& out, std::uint64_t& size);
    Status write_header_at(std::uint64_t offset, const FileHeader& header);
    Status flush_file();

    // Recovery (recovery.cpp).
    Status recover(const FileHeader& at_zero);
    Status walk_shadow(const FileHeader& at_zero, std::map<std::uint64_t, std::uint64_t>& map,
                       FileHeader& copy, bool& complete);
    Status decide_roll_forward(bool& forward);
    Status repair(bool forward, const std::map<std::uint64_t, std::uint64_t>& map);
    std::uint64_t page_source(PageNo n) const;

    Status read_block(std::uint64_t offset, void* buffer, std::size_t size);
    Status write_block(std::uint64_t offset, const void* data, std::size_t size);

    std::unique_ptr<platform::File> file_;
    platform::Access access_;
    FileHeader header_;
    bool header_valid_ = false;
    bool header_dirty_ = false;
    bool active_ = false;
    PageCache cache_;
    PageNo next_temp_ = 0;
    std::uint64_t generation_ = generation_base();
    std::vector<Step> path_;
    // The last few paths descend produced, reused for a key that would take
    // the same path: valid while no index page changes and no page leaves the
    // cache (forget_paths, PageCache::removals).
    struct RememberedPath {
        std::vector<Step> steps;
        std::uint64_t used = 0;
    };
    std::array<RememberedPath, 4> remembered_;
    std::uint64_t remembered_clock_ = 0;
    std::uint64_t remembered_removals_ = 0;
    bool remember_paths_ = true;
    std::uint64_t recalled_paths_ = 0;
    std::uint64_t image_finds_ = 0;
    std::uint64_t pages_read_ = 0;
    std::vector<KeptAside> kept_aside_;
    bool kept_aside_changed_ = false;
    bool keep_aside_ = true;
    std::vector<std::int64_t> split_sizes_;
    std::vector<std::uint8_t> io_buffer_;
    ImageRecord image_record_;  // a record found in a packed image (seek_exact)

    // Durable commit and locking state.
    platform::FileSystem* fs_ = nullptr;
    std::string file_path_;
    platform::Share share_ = platform::Share::DenyNone;
    std::unique_ptr<FileLocks> locks_;
    FileHeader disk_header_;  // the committed header at offset 0 as last read or written
    bool fresh_ = false;      // header refreshed for the current access
    bool in_transaction_ = false;
    bool prepared_ = false;
    std::vector<PageNo> kept_;  // pages written to the shadow area, home still to write
    // Recovery view: home offset -> shadow offset of every shadow entry.
    std::map<std::uint64_t, std::uint64_t> shadow_map_;
    bool view_from_shadow_ = false;

    // Spilled changes (spill_file.h); a failure to spill is kept and reported
    // by the commit, which then drops the changes.
    SpillFile spill_;
    Status spill_status_ = Status::success();
    bool spill_paused_ = false;      // while a commit holds page pointers
    std::uint64_t spill_tried_ = 0;  // the operation that last found nothing to spill
    std::vector<std::uint8_t> spill_buffer_;
    bool gather_writes_ = true;
    std::vector<std::uint8_t> gather_buffer_;  // empty between commit phases
};

}  // namespace fb::tps
