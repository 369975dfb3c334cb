/*
 * Stores spilled page images in one unnamed scratch file that the first put opens, and keeps only
 * the place, unit count and first key of each page in a map. put fills a freed place of the same
 * unit count when one exists and otherwise appends. erase returns a place to the free list for its
 * count, and clear drops every entry and free list and closes the file.
 */
#include "tps/spill_file.h"

#include <cstdlib>

#include "platform/file_path.h"

namespace fb::tps {

namespace {

Status from_io(const platform::IoStatus& io) {
    return Status{static_cast<Error>(io.code), io.sys_errno, {}};
}

}  // namespace

SpillFile::SpillFile(platform::FileSystem& fs, std::string data_path)
    : fs_(fs), data_path_(std::move(data_path)) {}

Status SpillFile::open_file() {
    std::string temp = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t != nullptr && *t != '\0') temp = t;
    // Starts as a failure so that the data-folder fallback below also runs when the temp folder is
    // not a directory.
    platform::IoStatus io = platform::IoStatus::error(3);
    if (fs_.is_directory(temp)) io = fs_.open_temporary(temp, file_);
    if (!io.ok())
        io = fs_.open_temporary(platform::parent_folder(platform::normalize_path(data_path_)),
                                file_);
    if (!io.ok()) {
        file_.reset();
        return from_io(io);
    }
    end_ = 0;
    return Status::success();
}

Status SpillFile::put(PageNo n, Bytes image, Bytes first_key) {
    const std::size_t units = image.size() / kUnit;
    // Example: a 768-byte image is 3 units and passes. 700 bytes fails the remainder test, zero
    // bytes gives zero units, and more than kMaxUnits would index past free_.
    if (units == 0 || units > kMaxUnits || image.size() % kUnit != 0) return Status::check(1678);
    if (!file_) FB_TRY(open_file());
    std::vector<std::uint64_t>& free = free_[units];
    const bool reuse = !free.empty();
    const std::uint64_t at = reuse ? free.back() : end_;
    // The write comes before any bookkeeping, so a failed write leaves the free lists, end_ and
    // entries unchanged.
    const platform::IoStatus io = file_->write(at, image.data(), image.size());
    if (!io.ok()) return from_io(io);
    if (reuse)
        free.pop_back();
    else
        end_ += image.size();
    bytes_written_ += image.size();
    Entry& e = entries_[n];
    e.number = n;
    e.offset = at;
    e.units = static_cast<int>(units);
    e.first_key.assign(first_key.begin(), first_key.end());
    return Status::success();
}

Status SpillFile::read(const Entry& entry, std::vector<std::uint8_t>& image) {
    if (!file_) return Status::check(2172);
    image.resize(static_cast<std::size_t>(entry.units) * kUnit);
    std::size_t got = 0;
    const platform::IoStatus io = file_->read(entry.offset, image.data(), image.size(), got);
    if (!io.ok()) return from_io(io);
    if (got != image.size()) return Status::check(2172);
    return Status::success();
}

void SpillFile::erase(PageNo n) {
    const auto it = entries_.find(n);
    if (it == entries_.end()) return;
    free_[static_cast<std::size_t>(it->second.units)].push_back(it->second.offset);
    entries_.erase(it);
}

void SpillFile::rename(PageNo from, PageNo to) {
    // extract keeps the node itself, so an Entry pointer from find stays valid after its key
    // changes.
    auto node = entries_.extract(from);
    if (node.empty()) return;
    node.key() = to;
    node.mapped().number = to;
    entries_.insert(std::move(node));
}

void SpillFile::clear() {
    entries_.clear();
    for (auto& f : free_)
        f.clear();
    file_.reset();
    end_ = 0;
    bytes_written_ = 0;
}

}  // namespace fb::tps
