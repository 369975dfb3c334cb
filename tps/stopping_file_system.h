// A file system for crash tests: every call goes to an underlying file
// system, and once a set number of writes, truncates and flushes (counted
// together, over all files) has gone through, every later one fails with an
// I/O error and changes nothing: what a program that stopped at that point
// would have left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file.h"

namespace fb::tps {

// Each opened file, temporary ones included, is wrapped in a StoppingFile that spends this
// object's single budget. Writes, truncates and flushes on all files therefore draw from one
// count, and every other call passes straight to the base.
class StoppingFileSystem : public platform::FileSystem {
  public:
    explicit StoppingFileSystem(platform::FileSystem& base) : base_(base) {}

    // Lets n more changing calls through; negative: no limit.
    void stop_after(std::int64_t n) { budget_ = n; }
    // Counts the changing calls let through over all files; refused calls are not counted.
    std::uint64_t changes() const { return changes_; }
    // Also true right after stop_after(0); a negative budget never reports stopped.
    bool stopped() const { return budget_ == 0; }

    platform::IoStatus open(const std::string& path, platform::Access access, platform::Share share,
                            bool create, std::unique_ptr<platform::File>& out) override {
        std::unique_ptr<platform::File> file;
        platform::IoStatus io = base_.open(path, access, share, create, file);
        // out is replaced only on success; a failed open leaves it as passed.
        if (io.ok()) out = std::make_unique<StoppingFile>(*this, std::move(file));
        return io;
    }
    bool exists(const std::string& path) override { return base_.exists(path); }
    bool is_directory(const std::string& path) override { return base_.is_directory(path); }
    platform::IoStatus remove(const std::string& path) override { return base_.remove(path); }
    platform::IoStatus rename(const std::string& from, const std::string& to) override {
        return base_.rename(from, to);
    }
    platform::IoStatus copy(const std::string& from, const std::string& to) override {
        return base_.copy(from, to);
    }
    platform::IoStatus open_temporary(const std::string& folder,
                                      std::unique_ptr<platform::File>& out) override {
        std::unique_ptr<platform::File> file;
        platform::IoStatus io = base_.open_temporary(folder, file);
        if (io.ok()) out = std::make_unique<StoppingFile>(*this, std::move(file));
        return io;
    }

  private:
    // Spends before the base call, so a call that the base then fails still counts. Example: after
    // stop_after(2), two writes pass (budget 2 to 1 to 0) and the third is refused. A negative
    // budget is never decremented.
    bool spend() {
        if (budget_ == 0) return false;
        if (budget_ > 0) --budget_;
        ++changes_;
        return true;
    }

    class StoppingFile : public platform::File {
      public:
        StoppingFile(StoppingFileSystem& fs, std::unique_ptr<platform::File> base)
            : fs_(fs), base_(std::move(base)) {}
        // Reads are never refused, so what the files hold after the stop can still be read back.
        platform::IoStatus read(std::uint64_t offset, void* buffer, std::size_t size,
                                std::size_t& bytes_read) override {
            return base_->read(offset, buffer, size, bytes_read);
        }
        platform::IoStatus write(std::uint64_t offset, const void* data,
                                 std::size_t size) override {
            // A refused write returns before reaching the base file, so the file keeps exactly
            // what earlier calls left.
            if (!fs_.spend()) return platform::IoStatus::error(platform::IoStatus::kIoError, 5);
            return base_->write(offset, data, size);
        }
        platform::IoStatus size(std::uint64_t& out) override { return base_->size(out); }
        platform::IoStatus truncate(std::uint64_t size) override {
            if (!fs_.spend()) return platform::IoStatus::error(platform::IoStatus::kIoError, 5);
            return base_->truncate(size);
        }
        platform::IoStatus flush() override {
            if (!fs_.spend()) return platform::IoStatus::error(platform::IoStatus::kIoError, 5);
            return base_->flush();
        }
        // Lock calls change no file content, so they are neither counted nor refused.
        platform::IoStatus try_lock(std::uint64_t offset, std::uint64_t length) override {
            return base_->try_lock(offset, length);
        }
        platform::IoStatus unlock(std::uint64_t offset, std::uint64_t length) override {
            return base_->unlock(offset, length);
        }
        platform::IoStatus test_lock(std::uint64_t offset, std::uint64_t length) override {
            return base_->test_lock(offset, length);
        }

      private:
        // Every counted call spends through this reference, so the file system must outlive each
        // file it hands out.
        StoppingFileSystem& fs_;
        std::unique_ptr<platform::File> base_;
    };

    platform::FileSystem& base_;
    // Negative by default: there is no limit until stop_after is called.
    std::int64_t budget_ = -1;
    std::uint64_t changes_ = 0;
};

}  // namespace fb::tps
