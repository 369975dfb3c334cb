// Sharing between openers of one file, as the engine's open modes define it.
// Every opener reads; ReadWrite openers also write. A share value says what
// the others may do while this opener has the file: DenyNone lets them read
// and write, DenyWrite lets them only read, DenyRead and DenyAll let them do
// nothing (every opener reads, so denying reading denies opening). A new open
// succeeds only when it is compatible with every open already there, both
// ways: the new opener's access is allowed by each existing share value, and
// each existing opener's access is allowed by the new share value.
#pragma once

#include "platform/file.h"

namespace fb::platform {

inline bool share_denies_read(Share share) {
    return share == Share::DenyRead || share == Share::DenyAll;
}
inline bool share_denies_write(Share share) {
    return share == Share::DenyWrite || share == Share::DenyAll;
}

// Whether an opener with (access, share) may join one that holds
// (open_access, open_share).
inline bool share_compatible(Access open_access, Share open_share, Access access, Share share) {
    // Every opener reads.
    if (share_denies_read(open_share) || share_denies_read(share)) return false;
    if (access == Access::ReadWrite && share_denies_write(open_share)) return false;
    if (open_access == Access::ReadWrite && share_denies_write(share)) return false;
    return true;
}

}  // namespace fb::platform
