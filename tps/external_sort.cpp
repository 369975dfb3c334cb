// Sorting with run files; see external_sort.h.
#include "tps/external_sort.h"

#include <algorithm>
#include <atomic>
#include <random>

#include "tps/physical_file.h"

namespace fb::tps {

namespace {

// 64 KiB: a run buffers writes until this many bytes are pending, and reads at least this much at
// a time.
constexpr std::size_t kChunk = std::size_t{64} << 10;
// The estimated memory per batched item beyond its characters; it is added to batch_bytes_ and
// compared with memory_bytes.
constexpr std::size_t kItemOverhead = sizeof(std::string) + 16;

// A failure of a run file is the run file's, not the table's: it never puts the table in the
// failed state that error 90 means.
Status run_status(const platform::IoStatus& io) {
    Status s = status_from_io(io);
    if (s.code == Error::FileSystemError) return Status::error(Error::AccessDenied);
    return s;
}

// Names are "fbsort", sixteen hex digits and ".tmp". The seed varies between processes and the
// counter varies between calls within one process.
std::string random_name() {
    static std::atomic<std::uint64_t> counter{0};
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    // The call count, starting at 1, is multiplied by a fixed 64-bit constant; the shift-XOR folds
    // high bits into the low ones.
    std::uint64_t v = seed ^ (0x9E3779B97F4A7C15ULL * (counter.fetch_add(1) + 1));
    v ^= v >> 31;
    static const char* hex = "0123456789ABCDEF";
    std::string name = "fbsort";
    for (int i = 60; i >= 0; i -= 4)
        name += hex[(v >> i) & 0xF];
    return name + ".tmp";
}

}  // namespace

// One run file: written once from the start, then read once from the start.
struct ExternalSort::Run {
    std::string path;
    std::unique_ptr<platform::File> file;
    std::uint64_t size = 0;  // bytes written
    std::string out;         // bytes not yet written
    // The file offset of the next byte to read.
    std::uint64_t read_at = 0;
    std::string in;  // bytes read and not yet taken
    std::size_t in_pos = 0;

    Status put(std::string_view item) {
        // Each item is stored as a 4-byte little-endian length followed by its bytes: "abc"
        // becomes 03 00 00 00 'a' 'b' 'c'.
        const auto n = static_cast<std::uint32_t>(item.size());
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
        out.append(item);
        if (out.size() >= kChunk) return flush();
        return Status::success();
    }

    Status flush() {
        if (out.empty()) return Status::success();
        // size advances only after the write succeeds, so a failed flush keeps the pending bytes
        // in out.
        FB_TRY(run_status(file->write(size, out.data(), out.size())));
        size += out.size();
        out.clear();
        return Status::success();
    }

    // Makes at least `n` unread bytes available; false when the file ends first.
    Status fill(std::size_t n, bool& enough) {
        if (in_pos > 0) {
            in.erase(0, in_pos);
            in_pos = 0;
        }
        while (in.size() < n && read_at < size) {
            const std::size_t want = static_cast<std::size_t>(
                std::min<std::uint64_t>(std::max(kChunk, n), size - read_at));
            const std::size_t had = in.size();
            in.resize(had + want);
            std::size_t got = 0;
            FB_TRY(run_status(file->read(read_at, in.data() + had, want, got)));
            in.resize(had + got);
            read_at += got;
            // A read that yields nothing ends the loop instead of repeating forever.
            if (got == 0) break;
        }
        enough = in.size() >= n;
        return Status::success();
    }

    Status next(std::string& item, bool& found) {
        found = false;
        bool enough = true;
        // At a clean end no bytes are left at all. Some bytes but fewer than a full header or body
        // means the run file was cut off.
        if (in.size() - in_pos < 4) FB_TRY(fill(4, enough));
        if (in.size() - in_pos == 0) return Status::success();
        if (!enough) return Status::error(Error::AccessDenied);  // a cut-off run file
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i)
            n |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[in_pos + i])) << (8 * i);
        if (in.size() - in_pos < 4 + std::size_t{n}) FB_TRY(fill(4 + std::size_t{n}, enough));
        if (!enough) return Status::error(Error::AccessDenied);
        item.assign(in, in_pos + 4, n);
        in_pos += 4 + n;
        found = true;
        return Status::success();
    }
};

ExternalSort::ExternalSort(platform::FileSystem& fs, ExternalSortOptions options)
    : fs_(fs), options_(std::move(options)) {
    // A merge of fewer than two sources cannot lower the number of runs, so merge's loop would
    // never end.
    if (options_.fan_in < 2) options_.fan_in = 2;
}

ExternalSort::~ExternalSort() {
    for (auto& run : runs_)
        discard(*run);
}

// Resetting the file closes it before removal and makes a second call do nothing. A failed remove
// is ignored.
void ExternalSort::discard(Run& run) {
    if (run.file) {
        run.file.reset();
        (void)fs_.remove(run.path);
    }
}

std::vector<std::string> ExternalSort::run_paths() const {
    std::vector<std::string> paths;
    // Only runs whose file is still open are listed.
    for (const auto& run : runs_)
        if (run->file) paths.push_back(run->path);
    return paths;
}

Status ExternalSort::new_run(std::unique_ptr<Run>& out) {
    auto run = std::make_unique<Run>();
    std::string folder = options_.folder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    // Up to 17 random names are tried before giving up with AccessDenied.
    for (int attempt = 0;; ++attempt) {
        run->path = folder + random_name();
        if (!fs_.exists(run->path)) break;
        if (attempt == 16) return Status::error(Error::AccessDenied);
    }
    FB_TRY(run_status(fs_.open(run->path, platform::Access::ReadWrite, platform::Share::DenyAll,
                               true, run->file)));
    ++runs_written_;
    out = std::move(run);
    return Status::success();
}

Status ExternalSort::add(std::string item) {
    // Example: with memory_bytes at 1000, each 10-character item counts 10 + kItemOverhead. The
    // item that pushes the total over 1000 triggers a spill that includes it.
    batch_bytes_ += item.size() + kItemOverhead;
    batch_.push_back(std::move(item));
    ++count_;
    if (batch_bytes_ > options_.memory_bytes) return spill();
    return Status::success();
}

Status ExternalSort::spill() {
    std::sort(batch_.begin(), batch_.end());
    std::unique_ptr<Run> run;
    FB_TRY(new_run(run));
    Run& r = *run;
    // The run joins runs_ before it is written, so on failure the destructor still removes its
    // file. The batch is kept until the run is complete.
    runs_.push_back(std::move(run));
    for (const auto& item : batch_)
        FB_TRY(r.put(item));
    FB_TRY(r.flush());
    batch_.clear();
    batch_bytes_ = 0;
    return Status::success();
}

Status ExternalSort::merge(const std::function<Status(std::string_view)>& take) {
    std::sort(batch_.begin(), batch_.end());
    // Sources: runs (by index into runs_) and, last, the batch in memory.
    auto merge_some = [&](std::size_t run_count, bool with_memory,
                          const std::function<Status(std::string_view)>& to) -> Status {
        struct Head {
            std::string item;
            std::size_t source;
        };
        std::vector<Head> heads;
        std::size_t memory_at = 0;
        auto pull = [&](std::size_t source, std::string& item, bool& found) -> Status {
            // Source index run_count stands for the memory batch, whose items are moved out one by
            // one.
            if (source == run_count) {
                found = memory_at < batch_.size();
                if (found) item = std::move(batch_[memory_at++]);
                return Status::success();
            }
            return runs_[source]->next(item, found);
        };
        // The heap orders by greater-than, so its top always holds the smallest pending item.
        auto later = [](const Head& a, const Head& b) { return a.item > b.item; };
        std::vector<Head> heap;
        const std::size_t sources = run_count + (with_memory ? 1 : 0);
        for (std::size_t s = 0; s < sources; ++s) {
            Head h{{}, s};
            bool found = false;
            FB_TRY(pull(s, h.item, found));
            if (found) {
                heap.push_back(std::move(h));
                std::push_heap(heap.begin(), heap.end(), later);
            }
        }
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), later);
            // The popped head is refilled in place from its own source and pushed back, or dropped
            // once that source is empty.
            Head& h = heap.back();
            FB_TRY(to(h.item));
            bool found = false;
            FB_TRY(pull(h.source, h.item, found));
            if (found) {
                std::push_heap(heap.begin(), heap.end(), later);
            } else {
                heap.pop_back();
            }
        }
        // Only the first run_count runs were read. They are removed, and any run appended after
        // them is kept.
        for (std::size_t s = 0; s < run_count; ++s)
            discard(*runs_[s]);
        runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(run_count));
        if (with_memory) {
            batch_.clear();
            batch_bytes_ = 0;
        }
        return Status::success();
    };

    // Longer runs first while there are more sources than one merge reads at once.
    while (runs_.size() + 1 > options_.fan_in) {
        std::unique_ptr<Run> run;
        FB_TRY(new_run(run));
        Run* r = run.get();
        // The new run goes at the back. Because runs_ already held at least fan_in runs, the new
        // run is never among the runs being merged into it.
        runs_.push_back(std::move(run));
        FB_TRY(r->flush());
        FB_TRY(merge_some(options_.fan_in, false,
                          [r](std::string_view item) { return r->put(item); }));
        // Writes the buffered tail so that size covers every item before the run is read.
        FB_TRY(r->flush());
    }
    FB_TRY(merge_some(runs_.size(), true, take));
    // The batch was already emptied by the final merge; only the item count is reset here.
    count_ = 0;
    return Status::success();
}

}  // namespace fb::tps
