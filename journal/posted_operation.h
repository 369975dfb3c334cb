// An operation added to a data folder and posted through the program's own
// posting, as the operation form posts it (included by tests only).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "dictionary/file_use.h"
#include "journal/posting.h"
#include "ui/data_folder.h"
#include "ui/data_folder_records.h"

namespace fb::journal {

// Adds the operation (not marked posted) and posts it, its accounts' turnovers
// changed; its number.
inline std::uint32_t add_posted_operation(ui::DataFolder& data,
                                          const ui::test_data::JournalOperation& o) {
    const std::uint32_t kod = ui::test_data::add_operation(data, o);
    dict::FileUse sby(dict::FileId::SBY), jop(dict::FileId::JOP);
    EXPECT_EQ(post_operation(), PostingOutcome::Done);
    return kod;
}

}  // namespace fb::journal
