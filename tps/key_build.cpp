// Key building; see key_build.h.
#include "tps/key_build.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tps/external_sort.h"
#include "tps/key_lookup.h"

namespace fb::tps {
namespace {

// Counts the steps of a build and reports its progress.
class Meter {
  public:
    Meter(const KeyBuildOptions& options, std::uint64_t total)
        : progress_(options.progress),
          every_(std::max<std::size_t>(options.progress_every, 1)),
          total_(total) {}

    Status step() {
        ++done_;
        if (!progress_ || done_ % every_ != 0) return Status::success();
        const std::uint64_t percent =
            total_ == 0 ? 100 : std::min<std::uint64_t>(100, done_ * 100 / total_);
        if (!progress_(static_cast<int>(percent))) return Status::error(Error::BuildCancelled);
        return Status::success();
    }

  private:
    const BuildProgress& progress_;
    std::size_t every_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
};

Pager& entries_of(Table& table, const KeyBuildOptions& options) {
    return options.entries ? *options.entries : table.pager();
}

bool builds_here(const KeyDecl& decl) {
    return !decl.components.empty();
}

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
        if (e.record >= start) {
            FB_TRY(pager.erase(at));
            ++deleted;
            FB_TRY(maybe_commit(pager, options));
        }
        FB_TRY(lookup.next(at, e, found));
    }
    return Status::success();
}

std::uint32_t less_entries(std::uint32_t count, std::uint32_t gone) {
    return count > gone ? count - gone : 0;
}

// The first steps of a full build of key k: the key is marked incomplete from record 1
// (before anything else changes, for every key to be built), then every entry is deleted.
Status mark_from_first(Table& table, std::uint8_t key, const KeyBuildOptions& options) {
    Pager& pager = entries_of(table, options);
    CounterData counter;
    bool have_counter = false;
    FB_TRY(read_key_counter(pager, table.number(), key, counter, have_counter));
    counter.second = 1;
    return write_key_counter(pager, table.number(), key, counter);
}

Status delete_all_entries(Table& table, const KeyEncoder& encoder, std::uint8_t key,
                          const KeyBuildOptions& options) {
    Pager& pager = entries_of(table, options);
    std::uint32_t deleted = 0;
    Status s = delete_entries_from(pager, table.number(), encoder, key, 1, options, deleted);
    if (s.code == Error::FileSystemError) return s;
    CounterData counter;
    bool have_counter = false;
    FB_TRY(read_key_counter(pager, table.number(), key, counter, have_counter));
    counter.count = less_entries(counter.count, deleted);
    counter.second = 1;
    FB_TRY(write_key_counter(pager, table.number(), key, counter));
    return s;
}

// Builds key k from its missing-from number on (a full build has already started over).
Status complete_key(Table& table, const KeyEncoder& encoder, std::uint8_t key,
                    const KeyBuildOptions& options, Meter& meter) {
    Pager& pager = entries_of(table, options);
    const std::uint32_t t = table.number();
    const KeyDecl& decl = encoder.layout().keys.at(key);

    CounterData counter;
    bool have_counter = false;
    FB_TRY(read_key_counter(pager, t, key, counter, have_counter));
    const std::uint32_t start = counter.second;
    if (start == 0) return Status::success();

    std::uint32_t deleted = 0;
    std::uint32_t inserted = 0;
    std::uint32_t clash = 0;
    auto body = [&]() -> Status {
        if (decl.attributes & key_attr::kIndex)
            FB_TRY(delete_entries_from(pager, t, encoder, key, start, options, deleted));

        // Sort items: the entry's key part, then R, so that of equal values of a unique key
        // the smaller record number comes first and keeps the entry.
        ExternalSortOptions sort_options;
        sort_options.memory_bytes = options.sort_memory_bytes;
        sort_options.folder = options.sort_folder;
        sort_options.fan_in = options.sort_fan_in;
        ExternalSort sort(options.fs ? *options.fs : platform::os_file_system(), sort_options);

        std::uint32_t record = start - 1;
        std::string image;
        bool found = false;
        FB_TRY(table.next(record, record, image, found));
        while (found) {
            if (!encoder.is_null(key, image) && (!options.filter || options.filter(image))) {
                std::string item = encoder.entry_key(t, key, image, record);
                put_be32(item, record);
                FB_TRY(sort.add(std::move(item)));
            }
            FB_TRY(meter.step());
            FB_TRY(table.next(record, record, image, found));
        }

        return sort.merge([&](std::string_view item) -> Status {
            const std::string entry(item.substr(0, item.size() - 4));
            const std::uint32_t owner = get_be32(item, item.size() - 4);
            Cursor at;
            bool exists = false;
            FB_TRY(pager.find_exact(entry, at, exists));
            if (exists) {
                auto existing = encoder.entry_record(key, at.key_view(), at.data_view());
                // The row's entry may be there already (added with key upkeep after the key
                // became incomplete, or by an earlier build that stopped part way).
                if (!(existing && *existing == owner)) {
                    if (clash == 0 || owner < clash) clash = owner;
                }
            } else {
                FB_TRY(pager.insert(entry + encoder.entry_data(key, owner), entry.size()));
                ++inserted;
                FB_TRY(maybe_commit(pager, options));
            }
            return meter.step();
        });
    };

    Status s = body();
    // An internal check failure ends at once; the table is failed and nothing more is written.
    if (s.code == Error::FileSystemError) return s;
    counter.count = less_entries(counter.count, deleted) + inserted;
    // Stopped early: the rows from `start` on may still lack entries.
    counter.second = s.ok() ? clash : start;
    FB_TRY(write_key_counter(pager, t, key, counter));
    if (options.commit) FB_TRY(options.commit());
    FB_TRY(s);
    return clash ? Status::error(Error::DuplicateKey) : Status::success();
}

std::uint64_t rows_of(Table& table) {
    std::uint32_t rows = 0;
    if (!table.row_count(rows).ok()) return 0;
    return rows;
}

}  // namespace

Status build_key(Table& table, const KeyEncoder& encoder, std::uint8_t key,
                 const KeyBuildOptions& options) {
    if (!builds_here(encoder.layout().keys.at(key))) return Status::success();
    Meter meter(options, 2 * rows_of(table));
    if (options.full) {
        FB_TRY(mark_from_first(table, key, options));
        FB_TRY(delete_all_entries(table, encoder, key, options));
    }
    return complete_key(table, encoder, key, options, meter);
}

Status build_keys(Table& table, const KeyEncoder& encoder, const KeyBuildOptions& options) {
    const auto& keys = encoder.layout().keys;
    std::vector<std::uint8_t> todo;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (keys[k].attributes & (key_attr::kIndex | key_attr::kDynamicIndex)) continue;
        if (builds_here(keys[k])) todo.push_back(static_cast<std::uint8_t>(k));
    }
    Meter meter(options, 2 * rows_of(table) * todo.size());
    if (options.full) {
        for (const std::uint8_t k : todo)
            FB_TRY(mark_from_first(table, k, options));
        for (const std::uint8_t k : todo)
            FB_TRY(delete_all_entries(table, encoder, k, options));
    }
    Status first_clash;
    for (const std::uint8_t k : todo) {
        Status s = complete_key(table, encoder, k, options, meter);
        if (s.code == Error::DuplicateKey) {
            if (first_clash.ok()) first_clash = s;
            continue;
        }
        FB_TRY(s);
    }
    return first_clash;
}

}  // namespace fb::tps
