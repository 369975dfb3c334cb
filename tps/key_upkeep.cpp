// Key upkeep; see key_upkeep.h for the invariant it keeps.
#include "tps/key_upkeep.h"

#include <algorithm>

#include "tps/key_lookup.h"

namespace fb::tps {

KeyUpkeep::KeyUpkeep(Pager& pager, std::uint32_t table, const KeyEncoder& encoder)
    : pager_(pager), table_(table), encoder_(encoder) {}

Status KeyUpkeep::keep_current(std::uint32_t record, const std::string* old_image,
                               const std::string* new_image, bool append) {
    const std::size_t keys = encoder_.layout().keys.size();
    for (std::size_t k = 0; k < keys; ++k) {
        Status s = keep_key(static_cast<std::uint8_t>(k), record, old_image, new_image, append);
        if (s.code == Error::DuplicateKey) {
            // Put back the keys handled so far: the same steps with the images exchanged.
            for (std::size_t j = 0; j < k; ++j)
                FB_TRY(
                    keep_key(static_cast<std::uint8_t>(j), record, new_image, old_image, append));
            return s;
        }
        FB_TRY(s);
    }
    return Status::success();
}

Status KeyUpkeep::keep_key(std::uint8_t key, std::uint32_t record, const std::string* old_image,
                           const std::string* new_image, bool append) {
    const KeyDecl& decl = encoder_.layout().keys.at(key);
    // Indexes declared without components are built on request, never kept.
    if ((decl.attributes & key_attr::kDynamicIndex) || decl.components.empty())
        return Status::success();
    const bool deferred = (decl.attributes & key_attr::kIndex) || append;

    // A key whose entry stays the same (or stays absent) changes nothing: its
    // counter is not even read. Fields that keep their bytes keep the entry,
    // which is then not even built. Entries are built in buffers kept between
    // calls (key part, then data).
    if (old_image && new_image && encoder_.same_fields(key, *old_image, *new_image))
        return Status::success();
    std::size_t old_key = 0, new_key = 0;
    const bool has_old = old_image && !encoder_.is_null(key, *old_image);
    const bool has_new = new_image && !encoder_.is_null(key, *new_image);
    if (has_old) old_key = encoder_.entry(table_, key, *old_image, record, old_entry_);
    if (has_new) new_key = encoder_.entry(table_, key, *new_image, record, new_entry_);
    if (!has_old && !has_new) return Status::success();
    if (has_old && has_new &&
        std::string_view(old_entry_).substr(0, old_key) ==
            std::string_view(new_entry_).substr(0, new_key))
        return Status::success();

    CounterData counter;
    bool have_counter = false;
    FB_TRY(read_key_counter(pager_, table_, key, counter, have_counter));
    if (deferred && counter.second != 0 && record >= counter.second) return Status::success();

    if (deferred) {
        std::uint32_t missing = counter.second == 0 ? record : std::min(counter.second, record);
        if (have_counter && missing == counter.second) return Status::success();
        counter.second = missing;
        return write_key_counter(pager_, table_, key, counter);
    }

    int delta = 0;
    Cursor at;
    bool found = false;
    if (has_new) {
        bool inserted = false;
        FB_TRY(pager_.insert_new(new_entry_, new_key, at, inserted));
        if (inserted) {
            ++delta;
        } else {
            // The row's own entry may be there already; another row's is a clash.
            auto owner = encoder_.entry_record(key, at.key_view(), at.data_view());
            if (!owner || *owner != record) return Status::error(Error::DuplicateKey);
        }
    }
    if (has_old) {
        const std::string_view old_part = std::string_view(old_entry_).substr(0, old_key);
        FB_TRY(pager_.find_exact(old_part, at, found));
        if (found) {
            auto owner = encoder_.entry_record(key, at.key_view(), at.data_view());
            if (owner && *owner == record) {
                FB_TRY(pager_.erase(old_part));
                --delta;
            }
        }
    }
    if (delta == 0) return Status::success();
    if (delta < 0 && counter.count < static_cast<std::uint32_t>(-delta))
        counter.count = 0;
    else
        counter.count =
            static_cast<std::uint32_t>(static_cast<std::int64_t>(counter.count) + delta);
    return write_key_counter(pager_, table_, key, counter);
}

}  // namespace fb::tps
