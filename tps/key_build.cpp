// Key building; see key_build.h.
#include "tps/key_build.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tps/key_lookup.h"

namespace fb::tps {
namespace {

Status maybe_commit(Pager& pager, const KeyBuildOptions& options) {
    if (options.commit && pager.dirty_pages() >= options.commit_pages) return options.commit();
    return Status::success();
}

// Deletes the entries of key k whose record number is at or above `start`.
Status delete_entries_from(Pager& pager, std::uint32_t table, const KeyEncoder& encoder,
                           std::uint8_t key, std::uint32_t start, const KeyBuildOptions& options,
                           std::uint32_t& deleted) {
    KeyLookup lookup(pager, table, encoder, key);
    KeyEntry e;
    bool found = false;
    FB_TRY(lookup.first(e, found));
    while (found) {
        const std::string at = e.key;
        const bool drop = e.record >= start;
        if (drop) {
            FB_TRY(pager.erase(at));
            ++deleted;
            FB_TRY(maybe_commit(pager, options));
        }
        FB_TRY(lookup.next(at, e, found));
    }
    return Status::success();
}

}  // namespace

Status build_key(Table& table, const KeyEncoder& encoder, std::uint8_t key,
                 const KeyBuildOptions& options) {
    Pager& pager = table.pager();
    const std::uint32_t t = table.number();
    const KeyDecl& decl = encoder.layout().keys.at(key);
    if ((decl.attributes & key_attr::kDynamicIndex) || decl.components.empty())
        return Status::success();

    CounterData counter;
    bool have_counter = false;
    FB_TRY(read_key_counter(pager, t, key, counter, have_counter));
    const std::uint32_t start = options.full ? 1 : counter.second;
    if (start == 0) return Status::success();

    std::uint32_t deleted = 0;
    if (options.full || (decl.attributes & key_attr::kIndex))
        FB_TRY(delete_entries_from(pager, t, encoder, key, start, options, deleted));

    // The entries of the rows from `start` on, read in record-number order and inserted in
    // key order, a batch of at most options.batch_bytes at a time. Rows come in ascending
    // record numbers, so of two equal values of a unique key the smaller R is always
    // inserted first, whether they fall in one batch or in two.
    std::uint32_t inserted = 0;
    std::uint32_t clash = 0;
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    std::size_t batch_size = 0;
    auto flush = [&]() -> Status {
        std::sort(entries.begin(), entries.end());
        for (const auto& [entry, owner] : entries) {
            Cursor at;
            bool exists = false;
            FB_TRY(pager.find_exact(entry, at, exists));
            if (exists) {
                auto existing = encoder.entry_record(key, at.key_view(), at.data_view());
                if (existing && *existing == owner) continue;  // the row's entry is there
                if (clash == 0 || owner < clash) clash = owner;
                continue;
            }
            FB_TRY(pager.insert(entry + encoder.entry_data(key, owner), entry.size()));
            ++inserted;
            FB_TRY(maybe_commit(pager, options));
        }
        entries.clear();
        batch_size = 0;
        return Status::success();
    };

    std::uint32_t record = start - 1;
    std::string image;
    bool found = false;
    FB_TRY(table.next(record, record, image, found));
    while (found) {
        if (!encoder.is_null(key, image)) {
            entries.emplace_back(encoder.entry_key(t, key, image, record), record);
            batch_size += entries.back().first.size() + sizeof(entries.back());
            if (batch_size >= options.batch_bytes) FB_TRY(flush());
        }
        FB_TRY(table.next(record, record, image, found));
    }
    FB_TRY(flush());

    std::int64_t count = static_cast<std::int64_t>(counter.count) - deleted + inserted;
    counter.count = static_cast<std::uint32_t>(std::max<std::int64_t>(count, 0));
    counter.second = clash;
    FB_TRY(write_key_counter(pager, t, key, counter));
    if (options.commit) FB_TRY(options.commit());
    return clash ? Status::error(Error::DuplicateKey) : Status::success();
}

Status build_keys(Table& table, const KeyEncoder& encoder, const KeyBuildOptions& options) {
    Status first_clash;
    const auto& keys = encoder.layout().keys;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (keys[k].attributes & (key_attr::kIndex | key_attr::kDynamicIndex)) continue;
        Status s = build_key(table, encoder, static_cast<std::uint8_t>(k), options);
        if (s.code == Error::DuplicateKey) {
            if (first_clash.ok()) first_clash = s;
            continue;
        }
        FB_TRY(s);
    }
    return first_clash;
}

}  // namespace fb::tps
