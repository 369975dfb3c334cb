// Open modes and their merge; see open_mode.h.
#include "tps/open_mode.h"

namespace fb::tps {

std::uint32_t mode_access(std::uint32_t mode) {
    // The access value is the low two bits: 0 read only, 1 write only, 2 read/write.
    return mode & 0x03;
}

std::uint32_t mode_share(std::uint32_t mode) {
    // A share value of 0 becomes deny none, so 0x02 and 0x42 share alike.
    const std::uint32_t share = mode & 0xF0;
    return share == 0 ? open_mode::kDenyNone : share;
}

std::uint32_t normalize_mode(std::uint32_t mode) {
    return mode_access(mode) | mode_share(mode);
}

bool is_write_only(std::uint32_t mode) {
    return mode_access(mode) == open_mode::kWriteOnly;
}

platform::Access system_access(std::uint32_t mode) {
    // Any access value other than 0, write only included, opens the file for reading and writing.
    return mode_access(mode) == 0 ? platform::Access::Read : platform::Access::ReadWrite;
}

platform::Share system_share(std::uint32_t mode) {
    switch (mode_share(mode)) {
        case open_mode::kDenyAll:
            return platform::Share::DenyAll;
        case open_mode::kDenyWrite:
            return platform::Share::DenyWrite;
        case open_mode::kDenyRead:
            return platform::Share::DenyRead;
        default:
            return platform::Share::DenyNone;
    }
}

std::uint32_t merge_modes(std::uint32_t old_mode, std::uint32_t new_mode) {
    const std::uint32_t old_access = mode_access(old_mode);
    const std::uint32_t new_access = mode_access(new_mode);
    const std::uint32_t access = old_access == new_access ? old_access : open_mode::kReadWrite;
    const std::uint32_t old_share = mode_share(old_mode);
    const std::uint32_t new_share = mode_share(new_mode);
    // Deny all is the result whenever the two shares differ and neither is deny none. For example,
    // 0x20 with 0x30 keeps access 0 and gives share 0x10, so the merge is 0x10.
    std::uint32_t share = open_mode::kDenyAll;
    if (old_share == new_share) {
        share = old_share;
    } else if (new_share == open_mode::kDenyNone) {
        share = old_share;
    } else if (old_share == open_mode::kDenyNone) {
        share = new_share;
    }
    return access | share;
}

}  // namespace fb::tps
