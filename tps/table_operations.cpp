// Table operations of an open table: build, pack, empty, remove, copy,
// rename, counts and driver options; see open_table.h.
//
// Copying a table into another physical file renumbers it: the copy gets a
// new table number, and every record number (of rows, memo segments, key
// entries and non-zero missing-from numbers) is raised by an offset drawn
// from the target's counter, so the copy's numbers lie above every number the
// target has issued and are never shared with its other tables.
#include "platform/file_path.h"
#include "tps/current_error.h"
#include "tps/definition.h"
#include "tps/driver_options.h"
#include "tps/key_build.h"
#include "tps/key_lookup.h"
#include "tps/open_mode.h"
#include "tps/open_table.h"
#include "tps/record_kinds.h"
#include "tps/request_index.h"
#include "tps/table_catalog.h"
#include "tps/table_path.h"

namespace fb::tps {

namespace {

// True when either name has a table part, marked by \! or /!; without one, transfer treats both
// names as whole files.
bool has_split(std::string_view name) {
    return name.find("\\!") != std::string_view::npos || name.find("/!") != std::string_view::npos;
}

// A record of table `from` as it is in the copy: table number `to`, record
// numbers raised by `offset`.
std::string renumber(std::string_view key, std::string_view data, std::uint32_t to,
                     std::uint32_t offset, const TableLayout& layout, std::size_t& key_length) {
    // The key and data are edited as copies. The table number is the key's first four bytes and is
    // replaced by `to` in big-endian form.
    std::string k(key);
    std::string d(data);
    std::string t;
    put_be32(t, to);
    k.replace(0, 4, t);
    // Adds offset to the big-endian number at byte `at`; a string shorter than at+4 bytes is left
    // as it is. For example, 00 00 00 05 with an offset of 100 becomes 00 00 00 69.
    auto raise = [offset](std::string& s, std::size_t at) {
        if (s.size() < at + 4) return;
        std::string v;
        put_be32(v, get_be32(s, at) + offset);
        s.replace(at, 4, v);
    };
    // Byte 4 of the key gives the record kind; a key of four bytes or fewer is treated as kind 0.
    const std::uint8_t kind = k.size() > 4 ? static_cast<std::uint8_t>(k[4]) : 0;
    if (kind == record_kind::kRow || kind == record_kind::kMemo) {
        // Row and memo keys carry their record number in bytes 5 to 8.
        raise(k, 5);
    } else if (kind == record_kind::kCounter) {
        // A key counter, unlike the rows counter, holds a missing-from number. A non-zero value
        // names a row and is raised with the rows; zero keeps meaning that nothing is missing.
        if (k.size() > 5 && static_cast<std::uint8_t>(k[5]) != kRowsCounter) {
            if (auto c = parse_counter_data(d); c && c->second != 0) {
                c->second += offset;
                d = counter_data(*c);
            }
        }
    } else if (kind <= record_kind::kLastKey && kind < layout.keys.size()) {
        // A unique key's entry keeps the record number at the start of its data; any other key
        // ends its key bytes with the record number.
        if (layout.keys[kind].unique()) {
            raise(d, 0);
        } else {
            raise(k, k.size() - 4);
        }
    }
    // Only fixed-width 4-byte fields were replaced, so the key length is unchanged. insert uses it
    // to split the joined record.
    key_length = k.size();
    return k + d;
}

}  // namespace

// Builds a collation record from the current settings and the table's OEM flag. Any stored record
// is erased before the new one is inserted, and then the open table is attached again.
Status OpenTable::replace_collation() {
    Pager& pager = file_->pager();
    CollationRecord collation;
    collation.oem = table_->oem();
    collation.tables = current_collation();
    const auto bytes = collation.encode();
    const std::string key = collation_key(table_->number());
    Cursor at;
    bool found = false;
    FB_TRY(pager.find_exact(key, at, found));
    if (found) FB_TRY(pager.erase(key));
    FB_TRY(pager.insert(
        key + std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), key.size()));
    return attach_table(false);
}

// Builds every key when key is empty, or the one key given. A closed table is opened read-write
// with deny-write for the build and closed again afterwards; the build's error takes precedence
// over the close's.
Status OpenTable::build_impl(std::optional<std::uint8_t> key) {
    if (state_ == State::Closed) {
        // A table that is not open is opened for the build and closed after it.
        Status s =
            open_impl(full_name_, open_mode::kReadWrite | open_mode::kDenyWrite, Creating::No);
        if (!s.ok()) return finish(s);
        s = build_impl(key);
        Status c = close();
        if (s.ok()) s = c;
        return finish(s);
    }
    // An open table must be open read-write to build; any other state is left for run to handle.
    if (mode_access(mode_) != open_mode::kReadWrite && state_ == State::Open)
        return finish(Status::error(Error::AccessDenied));
    Status s = run([this, key]() -> Status {
        if (key) FB_TRY(check_key(*key));
        // The pending full-build flag is taken and cleared here, whether or not the build then
        // succeeds.
        const bool full = full_build_;
        full_build_ = false;
        // Entries made under other collation tables than the new ones are wrong: when a full
        // build changes the tables, every key kept current automatically is rebuilt (even by
        // a build of one key), indexes are marked to be built from their first row, and
        // indexes built on request are dropped.
        bool changed = false;
        if (full) {
            CollationRecord next;
            next.oem = table_->oem();
            next.tables = current_collation();
            // changed compares the new record with the table's stored collation. Request-built
            // indexes are cleared before the record is replaced, and the record is rewritten even
            // when nothing changed.
            changed = !(next == table_->collation());
            if (changed) requested_.clear();
            FB_TRY(replace_collation());
        }
        if (changed) {
            // Keys that are not indexes, and indexes built on request, skip this step. If no
            // counter was found, a default CounterData is written with only its second value set.
            for (std::size_t k = 0; k < layout_.keys.size(); ++k) {
                const std::uint8_t attributes = layout_.keys[k].attributes;
                if (!(attributes & key_attr::kIndex) || (attributes & key_attr::kDynamicIndex))
                    continue;
                CounterData counter;
                bool found = false;
                const auto number = static_cast<std::uint8_t>(k);
                FB_TRY(read_key_counter(file_->pager(), table_->number(), number, counter, found));
                counter.second = 1;
                FB_TRY(write_key_counter(file_->pager(), table_->number(), number, counter));
            }
        }
        // An index built on request is built only by build_index.
        if (key && (layout_.keys[*key].attributes & key_attr::kDynamicIndex))
            return Status::success();
        KeyBuildOptions options = build_options();
        options.full = full;
        Pager* pager = &file_->pager();
        // The build commits through the file's pager by way of this callback.
        options.commit = [pager] { return pager->commit(); };
        // A single key under an unchanged collation is built alone.
        if (key && !changed) return tps::build_key(*table_, *encoder_, *key, options);
        // Otherwise build_keys runs first. This covers a full build and also a one-key build after
        // a collation change, which must rebuild every key kept current automatically.
        Status built = build_keys(*table_, *encoder_, options);
        // With no key, or a key that is not an index, the status of build_keys is the result.
        if (!key || !(layout_.keys[*key].attributes & key_attr::kIndex)) return built;
        // A duplicate-key refusal from build_keys does not stop the requested index from being
        // built; any other failure does.
        if (!built.ok() && built.code != Error::DuplicateKey) return built;
        const Status index = tps::build_key(*table_, *encoder_, *key, options);
        // The index's own failure takes precedence. Otherwise the status of build_keys is
        // returned, and that may still be DuplicateKey.
        return index.ok() ? built : index;
    });
    return s;
}

// Sort files go to the configured folder or, when none is set, to the folder that holds the
// table's file.
KeyBuildOptions OpenTable::build_options() const {
    KeyBuildOptions options;
    options.fs = &fs_;
    options.sort_folder = build_settings_.sort_folder;
    if (options.sort_folder.empty())
        options.sort_folder = platform::parent_folder(platform::normalize_path(file_name_));
    options.sort_memory_bytes = build_settings_.sort_memory_bytes;
    options.progress = build_settings_.progress;
    options.progress_every = build_settings_.progress_every;
    return options;
}

// Entries of an index built on request live in that index's own store; every other key's entries
// are in the table's file.
Pager& OpenTable::entries_pager(std::uint8_t key) {
    const auto it = requested_.find(key);
    return it == requested_.end() ? file_->pager() : it->second->pager();
}

// The key must be declared as a dynamic index, or the call returns Unsupported. Its entries are
// built into a new RequestIndex store rather than the table's file.
Status OpenTable::build_index(std::uint8_t key, std::string_view components,
                              std::function<bool(const std::string& image)> filter) {
    if (state_ == State::Open && mode_access(mode_) != open_mode::kReadWrite)
        return finish(Status::error(Error::AccessDenied));
    return run([&]() -> Status {
        FB_TRY(check_key(key));
        if (!(table_->layout().keys[key].attributes & key_attr::kDynamicIndex))
            return Status::error(Error::Unsupported);
        std::vector<KeyComponent> parsed;
        FB_TRY(parse_index_components(layout_, components, parsed));
        std::unique_ptr<RequestIndex> index;
        FB_TRY(RequestIndex::create(parsed, index));
        Pager& store = index->pager();
        // Every row is still to be entered.
        FB_TRY(write_key_counter(store, table_->number(), key, CounterData{0, 1}));

        const auto before = requested_.find(key);
        std::vector<KeyComponent> previous;
        if (before != requested_.end()) previous = before->second->components();
        // previous holds the components of any index built before for this key, and stays empty
        // when there was none; it is put back if this build fails.
        layout_.keys[key].components = parsed;  // the encoder reads the layout
        KeyBuildOptions options = build_options();
        options.entries = &store;
        options.commit = [&store] { return store.commit(); };
        options.filter = std::move(filter);
        const Status s = tps::build_key(*table_, *encoder_, key, options);
        // On success or DuplicateKey, the new store replaces any earlier one, which its unique_ptr
        // destroys. On any other failure the new store is dropped when index goes out of scope.
        if (s.ok() || s.code == Error::DuplicateKey) {
            // A unique index keeps the first row of each value, as a build of any key does.
            requested_[key] = std::move(index);
        } else {
            layout_.keys[key].components = previous;  // the index built before stays
        }
        return s;
    });
}

Status OpenTable::build() {
    return build_impl(std::nullopt);
}
Status OpenTable::build_key(std::uint8_t key) {
    return build_impl(key);
}

// A failed build returns before any reopen. When other users share the file, pack only builds and
// leaves the table open.
Status OpenTable::pack() {
    Status s = build();
    if (!s.ok()) return s;
    // Truncation happens when the file is closed: when this table is its only
    // user, close and reopen it.
    if (file_ && file_->users() == 1) {
        const std::string name = full_name_;
        const std::uint32_t mode = mode_;
        FB_TRY(finish(close()));
        // The status of the reopen becomes pack's result.
        s = open(name, mode);
    }
    return s;
}

// Erases every record keyed by the table number, then writes the definition back from the
// in-memory layout along with zeroed counters. The name record is keyed by name rather than
// number, so it is untouched.
Status OpenTable::empty() {
    return run([this]() -> Status {
        FB_TRY(writable());
        Pager& pager = file_->pager();
        const std::uint32_t t = table_->number();
        FB_TRY(erase_records_with_prefix(pager, table_prefix(t)));
        std::string stream;
        FB_TRY(definition_stream(layout_, stream));
        const auto blocks = definition_blocks(stream);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const std::string k = definition_key(t, static_cast<std::uint16_t>(i));
            FB_TRY(pager.insert(k + blocks[i], k.size()));
        }
        const std::string zero = counter_data({});
        // Runs keys.size()+1 times, with the rows counter last: for two keys, the counters written
        // are 0, 1 and then the rows counter.
        for (std::size_t k = 0; k <= layout_.keys.size(); ++k) {
            const std::uint8_t about =
                k == layout_.keys.size() ? kRowsCounter : static_cast<std::uint8_t>(k);
            const std::string key = counter_key(t, about);
            FB_TRY(pager.insert(key + zero, key.size()));
        }
        // The position and walk state are reset because no row is left for them to refer to.
        current_ = 0;
        walk_ = WalkState{};
        return Status::success();
    });
}

// Any open state of this object is closed first, and the close's status is ignored. If the table
// is the file's only table and this handle is the file's only user, the whole file is deleted.
// Otherwise the table's name record and every record of its number are erased.
Status OpenTable::remove(std::string_view full_name) {
    if (state_ != State::Closed) (void)close();
    const TablePath path =
        split_table_path(full_name, [this](const std::string& p) { return fs_.is_directory(p); });
    PhysicalFileHandle file;
    FB_TRY(finish(acquire_physical_file(
        fs_, path.file, open_mode::kReadWrite | open_mode::kDenyNone, false, per_thread_, file)));
    bool delete_file = false;
    Status s;
    {
        std::lock_guard lock(file->mutex());
        Pager& pager = file->pager();
        s = pager.begin_access();
        std::uint32_t number = 0;
        bool found = false;
        if (s.ok()) s = find_table(pager, path.table, number, found);
        if (s.ok() && !found) s = Status::error(Error::FileNotFound);
        std::vector<std::string> names;
        if (s.ok()) s = list_tables(pager, names);
        if (s.ok() && names.size() == 1 && file->users() == 1) {
            delete_file = true;
        } else if (s.ok()) {
            s = pager.erase(table_name_key(path.table));
            if (s.ok()) s = erase_records_with_prefix(pager, table_prefix(number));
        }
        // The access is ended on every path, and the first error is the one kept.
        Status e = pager.end_access();
        if (s.ok()) s = e;
    }
    Status r = file.release();
    if (s.ok()) s = r;
    // The file is deleted only after this handle has released it.
    if (s.ok() && delete_file) s = status_from_io(fs_.remove(path.file));
    return finish(s);
}

Status OpenTable::copy(std::string_view full_name, std::string_view new_name) {
    return finish(transfer(full_name, new_name, false));
}

Status OpenTable::rename(std::string_view full_name, std::string_view new_name) {
    return finish(transfer(full_name, new_name, true));
}

// When neither name has a table part, whole files are copied or renamed after default extensions
// are added. Otherwise both physical files are acquired, the target with permission to create it,
// and both are locked while the table's records are written into the target.
Status OpenTable::transfer(std::string_view full_name, std::string_view new_name, bool move) {
    if (full_name.empty() || new_name.empty()) return Status::error(Error::InvalidFilename);
    auto is_dir = [this](const std::string& p) { return fs_.is_directory(p); };
    if (!has_split(full_name) && !has_split(new_name)) {
        const std::string from = with_default_extension(full_name);
        const std::string to = with_default_extension(new_name);
        if (!fs_.exists(from)) return Status::error(Error::FileNotFound);
        return status_from_io(move ? fs_.rename(from, to) : fs_.copy(from, to));
    }
    const TablePath source = split_table_path(full_name, is_dir);
    const TablePath target = split_table_path(new_name, is_dir);
    const std::uint32_t mode = open_mode::kReadWrite | open_mode::kDenyNone;
    PhysicalFileHandle from;
    FB_TRY(acquire_physical_file(fs_, source.file, mode, false, per_thread_, from));
    PhysicalFileHandle to;
    FB_TRY(acquire_physical_file(fs_, target.file, mode, true, per_thread_, to));
    const bool same = from.get() == to.get();
    std::unique_lock lock_from(from->mutex());
    std::unique_lock lock_to(to->mutex());
    Pager& src = from->pager();
    Pager& dst = to->pager();
    auto body = [&]() -> Status {
        FB_TRY(src.begin_access());
        FB_TRY(dst.begin_access());
        std::uint32_t number = 0;
        bool found = false;
        FB_TRY(find_table(src, source.table, number, found));
        if (!found) return Status::error(Error::FileNotFound);
        std::uint32_t existing = 0;
        bool exists = false;
        FB_TRY(find_table(dst, target.table, existing, exists));
        // On a copy, an existing target table is replaced. A move refuses it, and so does copying
        // a table onto itself.
        if (exists) {
            if (move || (same && existing == number)) return Status::error(Error::AccessDenied);
            FB_TRY(dst.erase(table_name_key(target.table)));
            FB_TRY(erase_records_with_prefix(dst, table_prefix(existing)));
        }
        // A move within one file rewrites only the name record: the old name is erased and the new
        // name points at the same table number.
        if (same && move) {
            FB_TRY(src.erase(table_name_key(source.table)));
            const std::string k = table_name_key(target.table);
            return dst.insert(k + table_name_data(number), k.size());
        }
        TableLayout layout;
        // The source definition tells renumber which keys are unique.
        FB_TRY(load_definition(definition_reader(src, number), layout));
        std::uint32_t new_number = 0, first = 0, offset = 0;
        // The new table number is drawn first and the offset last. With an offset of 13, for
        // example, source row 5 becomes row 18.
        FB_TRY(dst.issue_number(new_number));
        FB_TRY(dst.issue_number(first));
        FB_TRY(dst.issue_number(offset));
        // largest tracks the highest renumbered row or memo number, starting from offset.
        std::uint32_t largest = offset;
        const std::string prefix = table_prefix(number);
        std::string last = prefix;
        Cursor at;
        FB_TRY(src.find_at_or_after(prefix, at, found));
        // Visits, in key order, every record whose first four key bytes equal the source number.
        // find_after moves past the key just handled, so the walk still works after a move has
        // erased it.
        while (found && at.key_view().substr(0, 4) == prefix) {
            const std::string key(at.key_view());
            const std::string data(at.data_view());
            std::size_t key_length = 0;
            const std::string record = renumber(key, data, new_number, offset, layout, key_length);
            const std::uint8_t kind = key.size() > 4 ? static_cast<std::uint8_t>(key[4]) : 0;
            // Only row and memo keys that hold a full four-byte number count toward largest.
            if ((kind == record_kind::kRow || kind == record_kind::kMemo) && key.size() >= 9)
                largest = std::max(largest, get_be32(key, 5) + offset);
            FB_TRY(dst.insert(record, key_length));
            if (move) FB_TRY(src.erase(key));
            FB_TRY(src.find_after(key, at, found));
        }
        // Moves the target's counter past the highest copied number, so later rows of any table in
        // the target get fresh numbers: with offset 13 and rows 1 to 3, the counter is set to 16.
        if (largest > offset) FB_TRY(dst.set_last_number(largest));
        if (move) FB_TRY(src.erase(table_name_key(source.table)));
        const std::string k = table_name_key(target.table);
        return dst.insert(k + table_name_data(new_number), k.size());
    };
    Status s = body();
    // A file-system error marks both files as failed and skips ending the accesses. Any other
    // outcome ends both accesses, the target first, keeping the first error.
    if (s.code == Error::FileSystemError) {
        from->set_failed();
        to->set_failed();
    } else {
        Status e = dst.end_access();
        if (s.ok()) s = e;
        e = src.end_access();
        if (s.ok()) s = e;
    }
    // The locks are dropped before the handles are released.
    lock_to.unlock();
    lock_from.unlock();
    Status r = to.release();
    if (s.ok()) s = r;
    r = from.release();
    if (s.ok()) s = r;
    return s;
}

Status OpenTable::records(std::uint32_t& count) {
    return run([this, &count] { return table_->row_count(count); });
}

Status OpenTable::records(std::uint8_t key, std::uint32_t& count) {
    return run([this, key, &count]() -> Status {
        FB_TRY(check_key(key));
        std::uint32_t missing = 0;
        // Counts key's entries in whichever pager holds them, a request index's store or the file;
        // the missing count is read and then dropped.
        return KeyLookup(entries_pager(key), table_->number(), *encoder_, key)
            .count(count, missing);
    });
}

Status OpenTable::bytes(std::uint64_t& size) {
    return run([this, &size] { return file_->pager().file_size(size); });
}

Status OpenTable::change_count(std::uint32_t& count) {
    // Uses run_reading rather than run, and counts only committed changes.
    return run_reading([this, &count] { return file_->pager().committed_change_count(count); });
}

// An option that does not parse succeeds with an empty value. Flags, Pnm and Pnmq need an open
// table and return FileNotOpen on a closed one; any other option is applied directly, outside run.
Status OpenTable::send(std::string_view option, std::string& value,
                       std::vector<std::string>* queue) {
    value.clear();
    auto parsed = parse_option(option);
    if (!parsed) return finish(Status::success());
    const bool needs_table = parsed->option == DriverOption::Flags ||
                             parsed->option == DriverOption::Pnm ||
                             parsed->option == DriverOption::Pnmq;
    if (!needs_table || state_ == State::Closed)
        return finish(needs_table ? Status::error(Error::FileNotOpen)
                                  : apply_option(*parsed, &value, queue));
    return run([&] { return apply_option(*parsed, &value, queue); });
}

}  // namespace fb::tps
