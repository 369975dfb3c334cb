// Indexes built on request: a key declared without components (attribute 0x40) is given its
// components by a component list when it is built, and its entries are kept in a store of the
// one open table that built it, never in the table's file. Other programs, and other open
// tables of this one, do not see it; key upkeep does not touch it, so it shows the rows as they
// were at its build (entries whose rows were deleted since are passed over by walks).
//
// Component list: field labels separated by commas, each optionally preceded by "+"
// (ascending, the default) or "-" (descending); blanks around labels and signs are ignored; a
// label is matched without regard to case, in full ("PRE:NAME") or without its prefix
// ("NAME"). An empty list, an empty item or a label that names no field is error 76
// ("Invalid Index String"); an array field is error 75, and components longer than 7526 bytes
// in all are error 76.
//
// The store holds the index's entries and its counter record exactly as the file would (T, k,
// the encoded components, R; counter T F6 k), in a record set of its own in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/memory_file.h"
#include "tps/error.h"
#include "tps/layout.h"
#include "tps/pager.h"

namespace fb::tps {

// The components a component list names (errors 76 and 75 as above).
Status parse_index_components(const TableLayout& layout, std::string_view list,
                              std::vector<KeyComponent>& out);

class RequestIndex {
  public:
    ~RequestIndex();
    RequestIndex(const RequestIndex&) = delete;
    RequestIndex& operator=(const RequestIndex&) = delete;

    // An empty store for the index, its pager inside an access that lasts as long as it.
    static Status create(std::vector<KeyComponent> components, std::unique_ptr<RequestIndex>& out);

    const std::vector<KeyComponent>& components() const { return components_; }
    Pager& pager() { return *pager_; }

  private:
    RequestIndex() = default;

    std::vector<KeyComponent> components_;
    platform::MemoryFileSystem fs_;
    std::unique_ptr<Pager> pager_;
};

}  // namespace fb::tps
