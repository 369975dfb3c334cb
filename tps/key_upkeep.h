// Keeping a table's key entries current as its rows are added, changed and deleted.
//
// Invariant kept for every key k that is kept current automatically: each row that is not
// null for k has exactly one entry (key_encoder.h), the key counter record (T F6 k) counts
// them, and a unique key never holds two entries with the same key part. An index that is not
// kept current automatically, and any key during an append without key upkeep, is not
// written: its counter's missing-from number is lowered to the record number instead (the
// smallest non-zero value wins), and rows from that number on are left to the build.
// A failed store (error 40) leaves every key of the table as it was.
#pragma once

#include <cstdint>
#include <string>

#include "tps/error.h"
#include "tps/key_encoder.h"
#include "tps/pager.h"

namespace fb::tps {

class KeyUpkeep {
  public:
    // `encoder` must outlive the upkeep.
    KeyUpkeep(Pager& pager, std::uint32_t table, const KeyEncoder& encoder);

    // Runs before the row itself is stored: old image absent for an add, new image absent
    // for a delete. Images are the program's record images. On error 40 the keys handled so
    // far are put back and nothing of the keys has changed.
    Status keep_current(std::uint32_t record, const std::string* old_image,
                        const std::string* new_image, bool append = false);

  private:
    Status keep_key(std::uint8_t key, std::uint32_t record, const std::string* old_image,
                    const std::string* new_image, bool append);

    Pager& pager_;
    std::uint32_t table_;
    const KeyEncoder& encoder_;
    // Entry buffers reused by every call.
    std::string old_entry_, new_entry_;
};

}  // namespace fb::tps
