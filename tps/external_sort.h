// Sorting more byte strings than memory should hold.
//
// Items are gathered in memory until they take more than a bound; the batch is then sorted
// and written to a run file, a temporary file of its own in a given folder. When every item
// is in, the runs and the batch still in memory are merged; when there are more runs than can
// be read at once, groups of them are first merged into longer runs. Items come out in plain
// unsigned byte order (std::string comparison).
//
// Run file: the items of one sorted batch, in order, each as a 4-byte little-endian length
// followed by its bytes. Nothing else.
//
// Every run file is removed as soon as it has been merged, and the sorter removes whatever
// is left when it is destroyed, so no path (success, error, or a caller that stops early)
// leaves a file behind. Run files are named "fbsortXXXXXXXXXXXXXXXX.tmp" with a random hex
// part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "tps/error.h"

namespace fb::tps {

struct ExternalSortOptions {
    // Items held in memory take at most about this many bytes before they are spilled to a
    // run; 0 spills every item on its own (for tests).
    std::size_t memory_bytes = std::size_t{16} << 20;
    // Folder of the run files ("" is the working folder).
    std::string folder;
    // How many runs one merge reads at once (at least 2).
    std::size_t fan_in = 64;
};

class ExternalSort {
  public:
    ExternalSort(platform::FileSystem& fs, ExternalSortOptions options);
    ~ExternalSort();  // removes every run file still there
    ExternalSort(const ExternalSort&) = delete;
    ExternalSort& operator=(const ExternalSort&) = delete;

    Status add(std::string item);

    // Hands every item to `take` in ascending order; an error from `take` ends the merge and
    // is returned. Items are consumed: the sorter is empty afterwards.
    Status merge(const std::function<Status(std::string_view)>& take);

    std::size_t size() const { return count_; }
    // Run files written so far (including those already merged and removed).
    std::size_t runs_written() const { return runs_written_; }
    // Paths of the run files that exist now.
    std::vector<std::string> run_paths() const;

  private:
    struct Run;
    Status spill();
    Status new_run(std::unique_ptr<Run>& out);
    void discard(Run& run);

    platform::FileSystem& fs_;
    ExternalSortOptions options_;
    std::vector<std::string> batch_;
    std::size_t batch_bytes_ = 0;
    std::size_t count_ = 0;
    std::size_t runs_written_ = 0;
    std::vector<std::unique_ptr<Run>> runs_;
};

}  // namespace fb::tps
