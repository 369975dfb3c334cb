// Building a table's keys from its rows: completing keys left incomplete by appends without
// key upkeep, and indexes that are not kept current automatically.
//
// A key's counter record (T F6 k) says from which record number its entries are missing
// (0: complete). A build reads the rows from that number on (every row with a full build),
// encodes their entries (key_encoder.h), sorts them and inserts them in order, in batches of
// bounded size. Entries of
// those rows are deleted first for an index and for a full build, since an index may hold
// entries of rows changed since. A unique key never gets a second entry of one value: a
// clashing entry is not inserted, the key stays incomplete from the smallest clashing record
// number, and the build reports error 40; a later build retries from there. On success the
// counter holds the entry count and a missing-from number of 0.
#pragma once

#include <cstdint>
#include <functional>

#include "tps/error.h"
#include "tps/key_encoder.h"
#include "tps/table.h"

namespace fb::tps {

struct KeyBuildOptions {
    // Rebuild from the first row, whatever the key's missing-from number.
    bool full = false;
    // Called whenever at least `commit_pages` pages are dirty (and nothing else when empty).
    std::function<Status()> commit;
    std::size_t commit_pages = 400;
    // Entries are sorted and inserted in batches of about this many bytes, which bounds the
    // memory a build of a large table takes.
    std::size_t batch_bytes = std::size_t{16} << 20;
};

// Builds key `key` of the table (indexes declared without components are not built here).
Status build_key(Table& table, const KeyEncoder& encoder, std::uint8_t key,
                 const KeyBuildOptions& options);

// Builds every key of the table that is kept current automatically; the first error 40 is
// reported after all of them were built.
Status build_keys(Table& table, const KeyEncoder& encoder, const KeyBuildOptions& options);

}  // namespace fb::tps
