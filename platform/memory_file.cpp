/*
 * Keeps a file tree in memory for tests. Each file is a Node with its current bytes, its last
 * flushed bytes and the writes since then, and each open adds a Handle to one State that every
 * MemoryFile shares under a single mutex. Share modes, locks and the refusal to remove or rename
 * open files come from scanning live handles. Call counters let a test fail a chosen later write
 * or flush, and crash_keeping rebuilds files from flushed bytes plus chosen pending writes, then
 * kills every handle.
 */
#include "platform/memory_file.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/file_path.h"
#include "platform/lock_ranges.h"
#include "platform/share_mode.h"

namespace fb::platform {

namespace {

// data is what reads see and every write changes at once; durable changes only at a flush; pending
// keeps each write and truncate since then, in order, so a crash can replay any chosen subset over
// durable.
struct Node {
    std::vector<std::uint8_t> data;     // current content
    std::vector<std::uint8_t> durable;  // what survives a crash
    std::vector<PendingWrite> pending;  // since the last flush, path left empty
};

// One per open, shared by its MemoryFile and State::handles. A crash sets alive to false, after
// which every call fails and the destructor skips the removal the crash already did.
struct Handle {
    std::shared_ptr<Node> node;
    Access access = Access::Read;
    Share share = Share::DenyNone;
    LockRanges locks;
    bool alive = true;
};

struct Fault {
    std::uint64_t at = 0;  // absolute call number that fails; 0 = none
    bool sticky = false;
    int sys_errno = EIO;

    // Counts one call (count already increased); true when it must fail.
    bool hit(std::uint64_t count) {
        if (at == 0) return false;
        // Trace: with at 13, call 13 fails; a one-shot fault then clears at so call 14 passes,
        // while a sticky one fails call 13 and every later call.
        if (count == at) {
            if (!sticky) at = 0;
            return true;
        }
        return sticky && count > at;
    }
};

void apply_write(std::vector<std::uint8_t>& data, const PendingWrite& w) {
    if (w.kind == PendingWrite::Kind::Truncate) {
        // Truncate resizes to offset, cutting the tail or filling with zeros when growing.
        data.resize(w.offset, 0);
        return;
    }
    // An empty write changes nothing, not even the size, whatever its offset.
    if (w.data.empty()) return;
    // Grows with zeros to the write's end first, so a write past the end leaves a zero gap.
    if (data.size() < w.offset + w.data.size()) data.resize(w.offset + w.data.size(), 0);
    std::memcpy(data.data() + w.offset, w.data.data(), w.data.size());
}

IoStatus dead_handle() {
    return IoStatus::error(IoStatus::kIoError, EBADF);
}

}  // namespace

// Shared with every MemoryFile through shared_ptr, so open files stay valid after the
// MemoryFileSystem itself is destroyed.
struct MemoryFileSystem::State {
    std::mutex mu;
    std::map<std::string, std::shared_ptr<Node>> files;
    std::set<std::string> dirs;
    // A node counts as open while any handle here points to it; remove, rename, copy and the share
    // checks scan this list.
    std::vector<std::shared_ptr<Handle>> handles;  // alive ones
    // One counter over all files, so pending_writes can order writes across files as they were
    // issued.
    std::uint64_t sequence = 0;
    std::uint64_t writes = 0;
    std::uint64_t flushes = 0;
    Fault write_fault;
    Fault flush_fault;

    // The working folder "" and the root "/" always exist, so bare names and names under the root
    // have a parent.
    bool dir_exists(const std::string& p) const { return p.empty() || p == "/" || dirs.count(p); }

    // Code 2 when the folder of a missing file exists, 3 when it does not.
    IoStatus missing(const std::string& p) const {
        return IoStatus::error(dir_exists(parent_folder(p)) ? 2 : 3, ENOENT);
    }

    bool is_open(const std::shared_ptr<Node>& node) const {
        for (const auto& h : handles)
            if (h->node == node) return true;
        return false;
    }

    void drop_handle(const std::shared_ptr<Handle>& handle) {
        handles.erase(std::remove(handles.begin(), handles.end(), handle), handles.end());
    }
};

namespace {

class MemoryFile : public File {
  public:
    MemoryFile(std::shared_ptr<MemoryFileSystem::State> state, std::shared_ptr<Handle> handle)
        : state_(std::move(state)), handle_(std::move(handle)) {}

    ~MemoryFile() override {
        std::lock_guard lock(state_->mu);
        if (handle_->alive) state_->drop_handle(handle_);
    }

    IoStatus read(std::uint64_t offset, void* buffer, std::size_t size,
                  std::size_t& bytes_read) override {
        bytes_read = 0;
        std::lock_guard lock(state_->mu);
        if (!handle_->alive) return dead_handle();
        const auto& data = handle_->node->data;
        if (offset >= data.size()) return IoStatus::success();
        std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, data.size() - offset));
        if (n) std::memcpy(buffer, data.data() + offset, n);
        bytes_read = n;
        return IoStatus::success();
    }

    IoStatus write(std::uint64_t offset, const void* data, std::size_t size) override {
        std::lock_guard lock(state_->mu);
        if (!handle_->alive) return dead_handle();
        if (handle_->access != Access::ReadWrite) return IoStatus::error(5, EBADF);
        // Counted before the fault check, so a failed write still counts toward later fault
        // numbers and leaves the content unchanged.
        ++state_->writes;
        if (state_->write_fault.hit(state_->writes))
            return IoStatus::error(IoStatus::kIoError, state_->write_fault.sys_errno);
        PendingWrite w;
        w.sequence = ++state_->sequence;
        w.kind = PendingWrite::Kind::Write;
        w.offset = offset;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        w.data.assign(bytes, bytes + size);
        // Applied to data at once so every open of the node reads it, and also kept pending until
        // a flush.
        apply_write(handle_->node->data, w);
        handle_->node->pending.push_back(std::move(w));
        return IoStatus::success();
    }

    IoStatus size(std::uint64_t& out) override {
        std::lock_guard lock(state_->mu);
        if (!handle_->alive) return dead_handle();
        out = handle_->node->data.size();
        return IoStatus::success();
    }

    IoStatus truncate(std::uint64_t size) override {
        std::lock_guard lock(state_->mu);
        if (!handle_->alive) return dead_handle();
        if (handle_->access != Access::ReadWrite) return IoStatus::error(5, EBADF);
        PendingWrite w;
        w.sequence = ++state_->sequence;
        w.kind = PendingWrite::Kind::Truncate;
        w.offset = size;
        apply_write(handle_->node->data, w);
        handle_->node->pending.push_back(std::move(w));
        return IoStatus::success();
    }

    IoStatus flush() override {
        std::lock_guard lock(state_->mu);
        if (!handle_->alive) return dead_handle();
        ++state_->flushes;
        if (state_->flush_fault.hit(state_->flushes))
            return IoStatus::error(IoStatus::kIoError, state_->flush_fault.sys_errno);
        // Any handle's flush makes the whole node durable, writes through other handles included,
        // and empties its pending list.
        handle_->node->durable = handle_->node->data;
        handle_->node->pending.clear();
        return IoStatus::success();
    }

    IoStatus try_lock(std::uint64_t offset, std::uint64_t length) override {
        std::lock_guard lock(state_->mu);
        // The test and the add happen under one hold of the mutex, so two threads cannot both find
        // a range free and take it.
        IoStatus s = lockable(offset, length);
        if (s.ok()) handle_->locks.add(offset, length);
        return s;
    }

    IoStatus test_lock(std::uint64_t offset, std::uint64_t length) override {
        std::lock_guard lock(state_->mu);
        return lockable(offset, length);
    }

    IoStatus unlock(std::uint64_t offset, std::uint64_t length) override {
        std::lock_guard lock(state_->mu);
        if (!handle_->alive) return dead_handle();
        // Only this handle's own ranges can be removed, and only by their exact offset and length.
        if (!handle_->locks.remove(offset, length))
            return IoStatus::error(IoStatus::kIoError, ENOLCK);
        return IoStatus::success();
    }

  private:
    // Success when no handle of the file has a lock over the range (this
    // one's own included, as with separate open file descriptions); the
    // caller holds state_->mu.
    IoStatus lockable(std::uint64_t offset, std::uint64_t length) const {
        if (!handle_->alive) return dead_handle();
        if (length == 0) return IoStatus::error(IoStatus::kIoError, EINVAL);
        for (const auto& h : state_->handles)
            if (h->node == handle_->node && h->locks.overlaps(offset, length))
                return IoStatus::error(5, EAGAIN);
        return IoStatus::success();
    }

    std::shared_ptr<MemoryFileSystem::State> state_;
    std::shared_ptr<Handle> handle_;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() : state_(std::make_shared<State>()) {}

MemoryFileSystem::~MemoryFileSystem() = default;

IoStatus MemoryFileSystem::open(const std::string& path, Access access, Share share, bool create,
                                std::unique_ptr<File>& out) {
    out.reset();
    std::string p = normalize_path(path);
    std::lock_guard lock(state_->mu);
    if (p.empty()) return IoStatus::error(2, ENOENT);
    if (state_->dir_exists(p)) return IoStatus::error(5, EISDIR);
    auto it = state_->files.find(p);
    std::shared_ptr<Node> node;
    if (it == state_->files.end()) {
        // Without create, or with create but no parent folder, the answer is code 2 or 3 as
        // missing() decides. A new node skips the share check since no one else can hold it.
        if (!create || !state_->dir_exists(parent_folder(p))) return state_->missing(p);
        node = std::make_shared<Node>();
        state_->files.emplace(p, node);
    } else {
        node = it->second;
        // Each live handle on the node is checked with share_compatible against the new access and
        // share; an existing file keeps its content even with create.
        for (const auto& h : state_->handles)
            if (h->node == node && !share_compatible(h->access, h->share, access, share))
                return IoStatus::error(5, EACCES);
    }
    auto handle = std::make_shared<Handle>();
    handle->node = node;
    handle->access = access;
    handle->share = share;
    state_->handles.push_back(handle);
    out = std::make_unique<MemoryFile>(state_, std::move(handle));
    return IoStatus::success();
}

bool MemoryFileSystem::exists(const std::string& path) {
    std::string p = normalize_path(path);
    std::lock_guard lock(state_->mu);
    return state_->dir_exists(p) || state_->files.count(p);
}

bool MemoryFileSystem::is_directory(const std::string& path) {
    std::string p = normalize_path(path);
    std::lock_guard lock(state_->mu);
    return state_->dir_exists(p);
}

IoStatus MemoryFileSystem::remove(const std::string& path) {
    std::string p = normalize_path(path);
    std::lock_guard lock(state_->mu);
    if (state_->dir_exists(p)) return IoStatus::error(5, EISDIR);
    auto it = state_->files.find(p);
    if (it == state_->files.end()) return state_->missing(p);
    if (state_->is_open(it->second)) return IoStatus::error(5, EBUSY);
    state_->files.erase(it);
    return IoStatus::success();
}

IoStatus MemoryFileSystem::rename(const std::string& from, const std::string& to) {
    std::string f = normalize_path(from), t = normalize_path(to);
    std::lock_guard lock(state_->mu);
    if (state_->dir_exists(f)) return IoStatus::error(5, EISDIR);
    auto it = state_->files.find(f);
    if (it == state_->files.end()) return state_->missing(f);
    // The checks run in this order, so renaming an open file onto an existing name reports EEXIST
    // rather than EBUSY.
    if (t.empty() || !state_->dir_exists(parent_folder(t))) return IoStatus::error(3, ENOENT);
    if (state_->dir_exists(t) || state_->files.count(t)) return IoStatus::error(5, EEXIST);
    if (state_->is_open(it->second)) return IoStatus::error(5, EBUSY);
    // The node moves under the new name with its durable bytes and pending writes.
    auto node = it->second;
    state_->files.erase(it);
    state_->files.emplace(t, std::move(node));
    return IoStatus::success();
}

IoStatus MemoryFileSystem::open_temporary(const std::string& folder, std::unique_ptr<File>& out) {
    out.reset();
    std::string p = normalize_path(folder);
    std::lock_guard lock(state_->mu);
    if (!state_->dir_exists(p)) return IoStatus::error(3, ENOENT);
    // A node no path names: it lives as long as its one handle.
    auto handle = std::make_shared<Handle>();
    handle->node = std::make_shared<Node>();
    handle->access = Access::ReadWrite;
    handle->share = Share::DenyAll;
    state_->handles.push_back(handle);
    out = std::make_unique<MemoryFile>(state_, std::move(handle));
    return IoStatus::success();
}

IoStatus MemoryFileSystem::copy(const std::string& from, const std::string& to) {
    std::string f = normalize_path(from), t = normalize_path(to);
    std::lock_guard lock(state_->mu);
    if (state_->dir_exists(f)) return IoStatus::error(5, EISDIR);
    auto it = state_->files.find(f);
    if (it == state_->files.end()) return state_->missing(f);
    if (t.empty() || !state_->dir_exists(parent_folder(t))) return IoStatus::error(3, ENOENT);
    if (state_->dir_exists(t)) return IoStatus::error(5, EISDIR);
    for (const auto& h : state_->handles)
        if (h->node == it->second && share_denies_read(h->share)) return IoStatus::error(5, EACCES);
    auto target = state_->files.find(t);
    if (target != state_->files.end() && state_->is_open(target->second))
        return IoStatus::error(5, EBUSY);
    // The copy takes the source's current bytes, unflushed writes included, and counts them as
    // durable with nothing pending.
    auto node = std::make_shared<Node>();
    node->data = it->second->data;
    node->durable = node->data;
    // Replaces any existing target node; open targets were refused above, so no handle is left
    // pointing at the old one.
    state_->files[t] = std::move(node);
    return IoStatus::success();
}

IoStatus MemoryFileSystem::make_directory(const std::string& path) {
    std::string p = normalize_path(path);
    std::lock_guard lock(state_->mu);
    std::vector<std::string> chain;
    // Walks up from p to the first existing folder, collecting missing ones, and fails before
    // adding any if one of them is a file. Trace: "/a/b/c" with "/a" present collects "/a/b/c" and
    // "/a/b"; the walk always stops at "" or "/".
    for (std::string d = p; !state_->dir_exists(d); d = parent_folder(d)) {
        if (state_->files.count(d)) return IoStatus::error(5, EEXIST);
        chain.push_back(d);
    }
    for (const auto& d : chain)
        state_->dirs.insert(d);
    return IoStatus::success();
}

std::vector<std::uint8_t> MemoryFileSystem::contents(const std::string& path) {
    std::string p = normalize_path(path);
    std::lock_guard lock(state_->mu);
    auto it = state_->files.find(p);
    if (it == state_->files.end()) return {};
    return it->second->data;
}

IoStatus MemoryFileSystem::set_contents(const std::string& path, std::vector<std::uint8_t> data) {
    std::string p = normalize_path(path);
    std::lock_guard lock(state_->mu);
    if (p.empty() || state_->dir_exists(p)) return IoStatus::error(5, EISDIR);
    if (!state_->dir_exists(parent_folder(p))) return IoStatus::error(3, ENOENT);
    // An existing node is kept, so files already open read the new content at once.
    auto& node = state_->files[p];
    if (!node) node = std::make_shared<Node>();
    node->data = std::move(data);
    node->durable = node->data;
    node->pending.clear();
    return IoStatus::success();
}

void MemoryFileSystem::fail_write(std::uint64_t n, bool sticky, int sys_errno) {
    std::lock_guard lock(state_->mu);
    // n counts from now: with 10 writes so far, n of 3 fails the 13th; n of 0 removes the fault.
    state_->write_fault = {n == 0 ? 0 : state_->writes + n, sticky, sys_errno};
}

void MemoryFileSystem::fail_flush(std::uint64_t n, bool sticky, int sys_errno) {
    std::lock_guard lock(state_->mu);
    state_->flush_fault = {n == 0 ? 0 : state_->flushes + n, sticky, sys_errno};
}

void MemoryFileSystem::clear_faults() {
    std::lock_guard lock(state_->mu);
    state_->write_fault = {};
    state_->flush_fault = {};
}

std::uint64_t MemoryFileSystem::write_count() {
    std::lock_guard lock(state_->mu);
    return state_->writes;
}

std::uint64_t MemoryFileSystem::flush_count() {
    std::lock_guard lock(state_->mu);
    return state_->flushes;
}

std::vector<PendingWrite> MemoryFileSystem::pending_writes() {
    std::lock_guard lock(state_->mu);
    std::vector<PendingWrite> out;
    for (const auto& [path, node] : state_->files) {
        for (const auto& w : node->pending) {
            out.push_back(w);
            // Nodes keep pending writes without a path; the copy gets the file's current name.
            out.back().path = path;
        }
    }
    // Sorting by the shared sequence gives issue order across all files.
    std::sort(out.begin(), out.end(),
              [](const PendingWrite& a, const PendingWrite& b) { return a.sequence < b.sequence; });
    return out;
}

void MemoryFileSystem::crash() {
    // Keeps no pending write: every file goes back to its last flushed bytes.
    crash_keeping([](const PendingWrite&) { return false; });
}

void MemoryFileSystem::crash_keeping(const std::function<bool(const PendingWrite&)>& keep) {
    std::lock_guard lock(state_->mu);
    for (auto& [path, node] : state_->files) {
        // Each file restarts from its durable bytes; keep sees its pending writes in issue order
        // with the path filled in, and those kept are replayed over them.
        std::vector<std::uint8_t> survived = node->durable;
        for (auto& w : node->pending) {
            w.path = path;
            if (keep(w)) apply_write(survived, w);
        }
        node->data = survived;
        node->durable = std::move(survived);
        node->pending.clear();
    }
    // Every open file dies: its locks go and the list empties, so later opens meet no share
    // conflicts and the old MemoryFile objects fail with EBADF.
    for (auto& h : state_->handles) {
        h->alive = false;
        h->locks.clear();
    }
    state_->handles.clear();
}

std::size_t MemoryFileSystem::open_count() {
    std::lock_guard lock(state_->mu);
    return state_->handles.size();
}

}  // namespace fb::platform
