// Fuzz target of whole files. The input is the bytes of a data file, put in
// an in-memory file system; the file is opened, its integrity checked, every
// record stepped through, and every table opened with the layout its
// definition gives and its rows walked in both directions. Each step must
// end in success or an error; walks are bounded so that a tree that loops is
// caught as a hang.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "tps/integrity.h"
#include "tps/pager.h"
#include "tps/table.h"
#include "tps/table_catalog.h"

using namespace fb;
using namespace fb::tps;

namespace {

// More steps than a file of this size can hold records.
constexpr std::size_t kStepLimit = 200000;

// Steps through every record as the callers do: a key that does not move
// on in the walk's direction ends it (they report check 3211).
void walk_records(Pager& pager) {
    Cursor at;
    bool found = false;
    std::vector<std::uint8_t> before;
    if (!pager.first(at, found).ok()) return;
    std::size_t steps = 0;
    while (found) {
        if (++steps > kStepLimit) std::abort();
        before.assign(at.key().begin(), at.key().end());
        if (!pager.next(at, found).ok()) return;
        if (found && compare_keys(at.key(), before) <= 0) break;
    }
    if (!pager.last(at, found).ok()) return;
    steps = 0;
    while (found) {
        if (++steps > kStepLimit) std::abort();
        before.assign(at.key().begin(), at.key().end());
        if (!pager.previous(at, found).ok()) return;
        if (found && compare_keys(at.key(), before) >= 0) break;
    }
}

void walk_table(Pager& pager, const std::string& name) {
    std::unique_ptr<Table> table;
    if (!open_table(pager, name, OpenOptions{}, table).ok()) return;
    std::uint32_t count = 0;
    (void)table->row_count(count);
    std::uint32_t record = 0;
    std::string image;
    bool found = true;
    std::size_t steps = 0;
    for (std::uint32_t after = 0; found; after = record) {
        if (++steps > kStepLimit) std::abort();
        if (!table->next(after, record, image, found).ok()) break;
    }
    found = true;
    steps = 0;
    for (std::uint32_t before = Table::kAfterLastRecord; found; before = record) {
        if (++steps > kStepLimit) std::abort();
        if (!table->previous(before, record, image, found).ok()) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::MemoryFileSystem fs;
    if (!fs.set_contents("/data.tps", std::vector<std::uint8_t>(data, data + size)).ok()) {
        std::abort();
    }
    std::unique_ptr<Pager> pager;
    if (!Pager::open(fs, "/data.tps", platform::Access::Read, platform::Share::DenyNone, false,
                     pager)
             .ok()) {
        return 0;
    }
    if (pager->begin_access().ok()) {
        (void)check_integrity(*pager);
        walk_records(*pager);
        std::vector<std::string> names;
        if (list_tables(*pager, names).ok()) {
            for (const std::string& name : names)
                walk_table(*pager, name);
        }
        (void)pager->end_access();
    }
    (void)pager->close();
    return 0;
}
