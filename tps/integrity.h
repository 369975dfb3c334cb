// Integrity check of a physical file's pager level: the header's zones keep
// their invariants (zone 1 at unit 0, sizes multiples of k, ordered, not
// overlapping) and the file is at least as long as their end; every page of
// the tree is readable, at the level its parent implies, with an estimate
// not below its unpacked size; records ascend strictly across the whole
// tree, the first being the empty record; each separator equals a key part
// not greater than its child's first key, and every key under a child is
// below the next separator; every zone slot holds exactly one page of the
// tree (zones are dense) and no page is reached twice.
#pragma once

#include <string>

#include "tps/pager.h"

namespace fb::tps {

struct IntegrityReport {
    bool ok = true;
    std::string fault;  // the first fault found, empty when ok
    std::size_t pages = 0;
    std::size_t records = 0;  // leaf records, the empty record included
    int height = 0;
};

// Checks what the pager's file holds (committed state plus the cache).
IntegrityReport check_integrity(Pager& pager);

}  // namespace fb::tps
