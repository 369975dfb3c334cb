// Changed leaf pages held outside memory while a large change is built.
//
// When the dirty pages of a pager weigh more than the cache's dirty budget,
// the pager moves the least recently used changed leaves out of memory: each
// goes, as its encoded page image (page_codec.h, address field left zero),
// into this scratch file, and only its page number, its place, its length in
// units and its first key part stay in memory. A page read back is taken out
// of the spill file (its place is freed for a later image of the same
// length); commit reads the images one at a time and writes them where the
// page belongs, so the whole change never has to be in memory at once.
//
// The scratch file is never part of the data file: it is opened through
// FileSystem::open_temporary (no name, gone when closed or on a crash) in the
// temp folder, or in the data file's folder when there is no temp folder, and
// closed when the spill is cleared. Nothing on disk that the data file names
// changes because of it, so a crash at any moment leaves the committed state.
//
// Layout: places are multiples of 256 bytes; an image of k units takes k * 256
// bytes at its place. Freed places are reused only by images of the same
// length, so the file grows at most to the largest set of live images of each
// length.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file.h"
#include "tps/error.h"
#include "tps/page.h"

namespace fb::tps {

class SpillFile {
  public:
    struct Entry {
        PageNo number = 0;
        std::uint64_t offset = 0;
        int units = 0;
        std::vector<std::uint8_t> first_key;
        Bytes key() const { return Bytes(first_key.data(), first_key.size()); }
    };

    // data_path: the data file whose changes go here (its folder is the
    // fallback place of the scratch file).
    SpillFile(platform::FileSystem& fs, std::string data_path);
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    bool empty() const { return entries_.empty(); }
    std::size_t count() const { return entries_.size(); }
    // Bytes of images written since the spill was last cleared.
    std::uint64_t bytes_written() const { return bytes_written_; }

    // Writes the image (k * 256 bytes) of page n, which must not be spilled
    // yet, with the page's first key part. Nothing is kept on failure.
    Status put(PageNo n, Bytes image, Bytes first_key);
    // The entry of page n, or null. Entries keep their address until erased
    // (renaming included).
    Entry* find(PageNo n) {
        const auto it = entries_.find(n);
        return it == entries_.end() ? nullptr : &it->second;
    }
    // Reads an entry's image (units * 256 bytes).
    Status read(const Entry& entry, std::vector<std::uint8_t>& image);
    // Forgets page n and frees its place.
    void erase(PageNo n);
    // Files page from's entry under to (which must be free).
    void rename(PageNo from, PageNo to);
    // Forgets every entry and closes the scratch file.
    void clear();

    // Calls f(Entry&) for every entry (f must not add or erase entries).
    template <typename F>
    void for_each(F&& f) {
        for (auto& [n, e] : entries_)
            f(e);
    }

  private:
    Status open_file();

    platform::FileSystem& fs_;
    std::string data_path_;
    std::unique_ptr<platform::File> file_;
    std::unordered_map<PageNo, Entry> entries_;
    std::array<std::vector<std::uint64_t>, kMaxUnits + 1> free_;  // free places by units
    std::uint64_t end_ = 0;
    std::uint64_t bytes_written_ = 0;
};

}  // namespace fb::tps
