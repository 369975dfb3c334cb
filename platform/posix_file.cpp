/*
 * Implements the engine's file system on POSIX and maps failed calls to the engine's codes: 2
 * missing file, 3 missing folder, 4 too many open, 5 denied or busy, 8 out of memory, otherwise
 * kIoError. Share modes are emulated with open-file-description locks on single bytes at
 * kShareLockBase. An open read-locks the bytes for its own access and sharing, then probes for the
 * bytes other opens must not hold. try_lock ranges use the same kind of lock outside that region,
 * and remove, rename and copy consult the share bytes before acting.
 */
#include "platform/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/file_path.h"
#include "platform/lock_ranges.h"
#include "platform/share_mode.h"

namespace fb::platform {

namespace {

// Offsets from kShareLockBase of the one-byte locks that stand for an open's access and sharing;
// every open holds kOpenRead, so that byte being held elsewhere means the file is open elsewhere.
enum ShareByte : std::uint64_t { kOpenRead = 0, kOpenWrite = 1, kDenyRead = 2, kDenyWrite = 3 };

// An empty folder name means the working folder, checked as ".".
bool folder_exists(const std::string& folder) {
    struct stat st;
    return ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The engine's code for a failed system call on path.
IoStatus from_errno(int err, const std::string& path) {
    // ENOENT is split by looking at parent_folder(path): code 2 when that folder exists, so only
    // the file is missing, and code 3 when it does not.
    switch (err) {
        case ENOENT:
            return IoStatus::error(folder_exists(parent_folder(path)) ? 2 : 3, err);
        case ENOTDIR:
        case ELOOP:
            return IoStatus::error(3, err);
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EBUSY:
        case ETXTBSY:
        case EEXIST:
        case EAGAIN:
            return IoStatus::error(5, err);
        case EMFILE:
        case ENFILE:
            return IoStatus::error(4, err);
        case ENOMEM:
            return IoStatus::error(8, err);
        default:
            return IoStatus::error(IoStatus::kIoError, err);
    }
}

// For calls on an already open descriptor, where the path-based codes 2 and 3 do not apply; only
// ENOMEM keeps its own code.
IoStatus io_error(int err) {
    if (err == ENOMEM) return IoStatus::error(8, err);
    return IoStatus::error(IoStatus::kIoError, err);
}

// Uses non-blocking F_OFD_SETLK, which fails with EAGAIN or EACCES on a conflict instead of
// waiting. These locks belong to the open file description, so closing another descriptor of the
// same file, as test_share_byte does, leaves them in place.
int ofd_lock(int fd, short type, std::uint64_t offset, std::uint64_t length) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    return ::fcntl(fd, F_OFD_SETLK, &fl);
}

// True when another open file description holds a lock on the byte.
bool byte_locked_by_others(int fd, std::uint64_t byte) {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // Probing with a write lock makes any read lock another description holds on the byte show up;
    // locks of fd's own description are never reported.
    fl.l_start = static_cast<off_t>(kShareLockBase + byte);
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // cannot tell: assume in use
    return fl.l_type != F_UNLCK;
}

// Whether the file at path is held open (or denies reading, with that byte).
// Code 0 when not, 5 when it is, or the error of opening it.
IoStatus test_share_byte(const std::string& path, std::uint64_t byte) {
    // This fresh read-only descriptor takes no locks, so the probe sees every real open of the
    // file as another description.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return from_errno(errno, path);
    struct stat st;
    IoStatus result;
    if (::fstat(fd, &st) != 0)
        result = io_error(errno);
    else if (!S_ISREG(st.st_mode))
        result = IoStatus::error(5, EISDIR);
    else if (byte_locked_by_others(fd, byte))
        result = IoStatus::error(5, EBUSY);
    ::close(fd);
    return result;
}

class PosixFile : public File {
  public:
    // access is what callers may do, while writable_fd says whether fd itself was opened for
    // writing, which decides the lock type try_lock places.
    PosixFile(int fd, Access access, bool writable_fd)
        : fd_(fd), access_(access), writable_fd_(writable_fd) {}
    // Closing the descriptor releases its share bytes and range locks, so the file's sharing ends
    // with this object.
    ~PosixFile() override { ::close(fd_); }

    IoStatus read(std::uint64_t offset, void* buffer, std::size_t size,
                  std::size_t& bytes_read) override {
        bytes_read = 0;
        auto* out = static_cast<char*>(buffer);
        // Loops over short reads and EINTR; a zero read is end of file, so a read past the end
        // still succeeds and bytes_read tells how many bytes came.
        while (bytes_read < size) {
            ssize_t n = ::pread(fd_, out + bytes_read, size - bytes_read,
                                static_cast<off_t>(offset + bytes_read));
            if (n < 0) {
                if (errno == EINTR) continue;
                return io_error(errno);
            }
            if (n == 0) break;
            bytes_read += static_cast<std::size_t>(n);
        }
        return IoStatus::success();
    }

    IoStatus write(std::uint64_t offset, const void* data, std::size_t size) override {
        // The descriptor is usually writable even for Access::Read, so this check is what refuses
        // writes.
        if (access_ != Access::ReadWrite) return IoStatus::error(5, EBADF);
        const auto* in = static_cast<const char*>(data);
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::pwrite(fd_, in + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return io_error(errno);
            }
            done += static_cast<std::size_t>(n);
        }
        return IoStatus::success();
    }

    IoStatus size(std::uint64_t& out) override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return io_error(errno);
        out = static_cast<std::uint64_t>(st.st_size);
        return IoStatus::success();
    }

    IoStatus truncate(std::uint64_t size) override {
        if (access_ != Access::ReadWrite) return IoStatus::error(5, EBADF);
        while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
            if (errno != EINTR) return io_error(errno);
        }
        return IoStatus::success();
    }

    IoStatus flush() override {
        // fdatasync makes the whole file's data durable, not only bytes written through this
        // object.
        while (::fdatasync(fd_) != 0) {
            if (errno != EINTR) return io_error(errno);
        }
        return IoStatus::success();
    }

    IoStatus try_lock(std::uint64_t offset, std::uint64_t length) override {
        // A zero length is refused because a zero l_len would lock to end of file, and ranges
        // touching the share-mode bytes are refused so sharing stays intact.
        if (length == 0 || LockRange{kShareLockBase, kShareLockBytes}.overlaps(offset, length))
            return IoStatus::error(IoStatus::kIoError, EINVAL);
        std::lock_guard lock(mu_);
        // Locks of one description merge instead of conflicting, so an overlap with this object's
        // own ranges is caught from locks_ (code 5, EAGAIN).
        if (locks_.overlaps(offset, length)) return IoStatus::error(5, EAGAIN);
        // A write lock excludes every other description; a read-only descriptor can only take a
        // read lock.
        if (ofd_lock(fd_, writable_fd_ ? F_WRLCK : F_RDLCK, offset, length) != 0) {
            int err = errno;
            if (err == EAGAIN || err == EACCES) return IoStatus::error(5, err);
            return io_error(err);
        }
        // The range is recorded only after the OS lock succeeded, so locks_ lists just what unlock
        // may release.
        locks_.add(offset, length);
        return IoStatus::success();
    }

    // One F_OFD_GETLK of the lock type try_lock would place: it reports the
    // locks of every other open file description (of this process too).
    IoStatus test_lock(std::uint64_t offset, std::uint64_t length) override {
        if (length == 0 || LockRange{kShareLockBase, kShareLockBytes}.overlaps(offset, length))
            return IoStatus::error(IoStatus::kIoError, EINVAL);
        std::lock_guard lock(mu_);
        if (locks_.overlaps(offset, length)) return IoStatus::error(5, EAGAIN);
        struct flock fl = {};
        fl.l_type = writable_fd_ ? F_WRLCK : F_RDLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(offset);
        fl.l_len = static_cast<off_t>(length);
        if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return io_error(errno);
        if (fl.l_type != F_UNLCK) return IoStatus::error(5, EAGAIN);
        return IoStatus::success();
    }

    IoStatus unlock(std::uint64_t offset, std::uint64_t length) override {
        std::lock_guard lock(mu_);
        // A range locks_ does not hold is refused with ENOLCK before the OS lock is touched.
        if (!locks_.remove(offset, length)) return IoStatus::error(IoStatus::kIoError, ENOLCK);
        if (ofd_lock(fd_, F_UNLCK, offset, length) != 0) return io_error(errno);
        return IoStatus::success();
    }

  private:
    int fd_;
    Access access_;
    bool writable_fd_;
    // Guards locks_ so that try_lock, test_lock and unlock each check it and change the OS lock as
    // one step.
    std::mutex mu_;
    LockRanges locks_;
};

}  // namespace

IoStatus PosixFileSystem::open(const std::string& path, Access access, Share share, bool create,
                               std::unique_ptr<File>& out) {
    out.reset();
    std::string p = normalize_path(path);
    // An empty normalized path is treated as a missing file.
    if (p.empty()) return IoStatus::error(2, ENOENT);
    int extra = O_CLOEXEC | (create ? O_CREAT : 0);
    // Opened for writing even when only read, so that its locks can be
    // exclusive; a file this process may not write falls back to read-only.
    bool writable_fd = true;
    int fd = ::open(p.c_str(), O_RDWR | extra, 0666);
    if (fd < 0 && access == Access::Read && (errno == EACCES || errno == EROFS)) {
        writable_fd = false;
        fd = ::open(p.c_str(), O_RDONLY | extra, 0666);
    }
    if (fd < 0) return from_errno(errno, p);
    struct stat st;
    // Folders and other non-regular files are refused with code 5, the same code from_errno gives
    // EISDIR.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return IoStatus::error(5, EISDIR);
    }

    // Every open counts as a reader; ReadWrite adds the writer byte, and each denial adds its
    // byte. These are read locks, so any number of opens can hold the same byte.
    std::vector<std::uint64_t> held = {kOpenRead};
    if (access == Access::ReadWrite) held.push_back(kOpenWrite);
    if (share_denies_read(share)) held.push_back(kDenyRead);
    if (share_denies_write(share)) held.push_back(kDenyWrite);
    for (auto byte : held) {
        if (ofd_lock(fd, F_RDLCK, kShareLockBase + byte, 1) != 0) {
            int err = errno;
            ::close(fd);
            return (err == EAGAIN || err == EACCES) ? IoStatus::error(5, err) : io_error(err);
        }
    }
    // The check runs after this open's own bytes are taken, so of two racing opens the later
    // checker sees the other. No one may deny reading, a writer needs no write denial, denying
    // read needs no other open, and denying write needs no other writer. Example: DenyWrite while
    // another open holds kOpenWrite fails with code 5, EACCES.
    std::vector<std::uint64_t> must_be_free = {kDenyRead};
    if (access == Access::ReadWrite) must_be_free.push_back(kDenyWrite);
    if (share_denies_read(share)) must_be_free.push_back(kOpenRead);
    if (share_denies_write(share)) must_be_free.push_back(kOpenWrite);
    for (auto byte : must_be_free) {
        if (byte_locked_by_others(fd, byte)) {
            ::close(fd);
            return IoStatus::error(5, EACCES);
        }
    }
    out = std::make_unique<PosixFile>(fd, access, writable_fd);
    return IoStatus::success();
}

bool PosixFileSystem::exists(const std::string& path) {
    std::string p = normalize_path(path);
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

bool PosixFileSystem::is_directory(const std::string& path) {
    std::string p = normalize_path(path);
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

IoStatus PosixFileSystem::remove(const std::string& path) {
    std::string p = normalize_path(path);
    if (p.empty()) return IoStatus::error(2, ENOENT);
    // Every open holds kOpenRead, so a file open anywhere is not removed (code 5), and a missing
    // file gets its from_errno code from this probe.
    if (IoStatus st = test_share_byte(p, kOpenRead); !st.ok()) return st;
    if (::unlink(p.c_str()) != 0) return from_errno(errno, p);
    return IoStatus::success();
}

IoStatus PosixFileSystem::rename(const std::string& from, const std::string& to) {
    std::string f = normalize_path(from), t = normalize_path(to);
    if (f.empty()) return IoStatus::error(2, ENOENT);
    // An empty destination counts as a missing folder (code 3).
    if (t.empty()) return IoStatus::error(3, ENOENT);
    if (IoStatus st = test_share_byte(f, kOpenRead); !st.ok()) return st;
    // RENAME_NOREPLACE makes an existing destination fail with EEXIST, which from_errno maps to
    // code 5, instead of being replaced.
    if (::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0)
        return IoStatus::success();
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // A file system without the no-replace flag.
        struct stat st;
        // Emulates no-replace by checking first; any entry at the destination, even a dangling
        // link, refuses the rename.
        if (::lstat(t.c_str(), &st) == 0) return IoStatus::error(5, EEXIST);
        if (::rename(f.c_str(), t.c_str()) == 0) return IoStatus::success();
        err = errno;
    }
    // test_share_byte has just opened the source, so ENOENT is read as concerning the destination:
    // code 2 or 3 as its folder exists or not.
    if (err == ENOENT) return IoStatus::error(folder_exists(parent_folder(t)) ? 2 : 3, err);
    return from_errno(err, t);
}

IoStatus PosixFileSystem::copy(const std::string& from, const std::string& to) {
    std::string f = normalize_path(from), t = normalize_path(to);
    if (f.empty()) return IoStatus::error(2, ENOENT);
    if (t.empty()) return IoStatus::error(3, ENOENT);
    int in = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return from_errno(errno, f);
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return IoStatus::error(5, EISDIR);
    }
    // A source whose opener denies reading cannot be copied; in holds no locks, so it sees every
    // such opener.
    if (byte_locked_by_others(in, kDenyRead)) {
        ::close(in);
        return IoStatus::error(5, EACCES);
    }
    // A missing destination (code 2) is fine, since it will be created; an open destination or any
    // other failure stops the copy.
    if (IoStatus busy = test_share_byte(t, kOpenRead); !busy.ok() && busy.code != 2) {
        ::close(in);
        return busy;
    }
    // An existing destination is truncated and overwritten, unlike with rename; a new one gets the
    // source's permission bits.
    int out = ::open(t.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        IoStatus result = from_errno(errno, t);
        ::close(in);
        return result;
    }
    IoStatus result;
    // Copies in 64 KiB chunks; each chunk read is written out in full, across short writes and
    // EINTR, before the next read.
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = io_error(errno);
            break;
        }
        if (n == 0) break;
        ssize_t done = 0;
        while (done < n) {
            ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                result = io_error(errno);
                break;
            }
            done += w;
        }
        if (!result.ok()) break;
    }
    // Flushes the copy's data before returning, so a successful copy is durable.
    if (result.ok() && ::fdatasync(out) != 0) result = io_error(errno);
    ::close(out);
    ::close(in);
    return result;
}

IoStatus PosixFileSystem::open_temporary(const std::string& folder, std::unique_ptr<File>& out) {
    out.reset();
    const std::string dir = folder.empty() ? std::string(".") : normalize_path(folder);
    // A file with no name from the start where the file system allows it;
    // otherwise a fresh name, removed as soon as it is open.
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Only these errors are taken to mean that O_TMPFILE is unsupported there; others, such as
        // a missing folder, are returned.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return from_errno(errno, dir);
        std::vector<char> name(dir.begin(), dir.end());
        for (const char c : std::string_view("/fbscratchXXXXXX"))
            name.push_back(c);
        name.push_back('\0');
        // mkostemp replaces the six X with a unique suffix and creates the file exclusively; the
        // name is unlinked just after, so the file vanishes when its descriptor closes.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return from_errno(errno, dir);
        ::unlink(name.data());
    }
    // No share bytes are taken, because the returned file has no name through which another open
    // could reach it.
    out = std::make_unique<PosixFile>(fd, Access::ReadWrite, true);
    return IoStatus::success();
}

FileSystem& os_file_system() {
    // One instance for the process, built on the first call; C++ makes that initialization
    // thread-safe.
    static PosixFileSystem instance;
    return instance;
}

}  // namespace fb::platform
