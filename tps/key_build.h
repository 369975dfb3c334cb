// Building a table's keys from its rows: completing keys left incomplete by appends without
// key upkeep, and indexes that are not kept current automatically.
//
// A key's counter record (T F6 k) says from which record number its entries are missing
// (0: complete). A build reads the rows from that number on in record-number order, encodes
// their entries (key_encoder.h), sorts them with an external sort (external_sort.h: in memory
// up to a bound, in run files beyond it) and inserts them in key order. Entries of those rows
// are deleted first for an index, since an index may hold entries of rows changed since.
//
// A full build first marks every key it rebuilds incomplete from record 1 and deletes all its
// entries, then builds them as above; so a full build that stops part way (cancel, error,
// crash) leaves keys that say they must be built again, never keys that look complete with
// entries of another collation.
//
// A unique key never gets a second entry of one value: of equal values the row with the
// smaller record number keeps its entry, a clashing entry is not inserted, the key stays
// incomplete from the smallest clashing record number, and the build reports error 40; a later
// build retries from there. On success the counter holds the entry count and a missing-from
// number of 0. A build that stops early (error 93 from the progress callback, or any other
// error but 90) leaves the counter's entry count true to the entries there and the key
// incomplete from where it started, so the next build completes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/file.h"
#include "tps/error.h"
#include "tps/key_encoder.h"
#include "tps/table.h"

namespace fb::tps {

// Progress of a build: called with the percentage done; returning false cancels the build,
// which then ends with error 93.
using BuildProgress = std::function<bool(int percent)>;

// What a table's builds use besides the table: their progress events and their sort.
struct BuildSettings {
    BuildProgress progress;  // none: no build events
    std::size_t progress_every = 1000;
    std::size_t sort_memory_bytes = std::size_t{16} << 20;
    std::string sort_folder;  // "": the folder of the table's file
};

struct KeyBuildOptions {
    // Rebuild from the first row, whatever the key's missing-from number.
    bool full = false;
    // Called whenever at least `commit_pages` pages are dirty, and at the end of each key
    // (nothing else when empty).
    std::function<Status()> commit;
    std::size_t commit_pages = 400;

    // The external sort: the file system and folder of its run files, and the memory the
    // entries may take before they are spilled to run files.
    platform::FileSystem* fs = nullptr;  // the operating system's when null
    std::string sort_folder;
    std::size_t sort_memory_bytes = std::size_t{16} << 20;
    std::size_t sort_fan_in = 64;

    // Progress events: `progress` is called every `progress_every` steps (a row read or an
    // entry inserted is a step).
    BuildProgress progress;
    std::size_t progress_every = 1000;

    // Where the key's entries and its counter record are (the table's file when null): an
    // index built on request keeps them in a store of its own.
    Pager* entries = nullptr;

    // Rows this returns false for get no entry (an index built on request with a filter).
    std::function<bool(const std::string& image)> filter;
};

// Builds key `key` of the table, as the encoder's layout declares it. Indexes declared
// without components are built only through an encoder whose layout gives them components.
Status build_key(Table& table, const KeyEncoder& encoder, std::uint8_t key,
                 const KeyBuildOptions& options);

// Builds every key of the table that is kept current automatically; the first error 40 is
// reported after all of them were built.
Status build_keys(Table& table, const KeyEncoder& encoder, const KeyBuildOptions& options);

}  // namespace fb::tps
