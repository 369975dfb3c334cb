// Open modes of a table: an access value in the low two bits (0 read only,
// 1 write only, 2 read/write) and a share value (0x10 deny all, 0x20 deny
// write, 0x30 deny read, 0x40 deny none; 0 counts as deny none).
//
// Tables that open one physical file share its handle, opened with the merge
// of their modes: equal access values stay, different ones become read/write;
// equal share values stay, a new deny-none keeps the old share, an old
// deny-none takes the new one, and any other difference is deny all.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace fb::tps {

namespace open_mode {
inline constexpr std::uint32_t kReadOnly = 0x00;
inline constexpr std::uint32_t kWriteOnly = 0x01;
inline constexpr std::uint32_t kReadWrite = 0x02;
inline constexpr std::uint32_t kDenyAll = 0x10;
inline constexpr std::uint32_t kDenyWrite = 0x20;
inline constexpr std::uint32_t kDenyRead = 0x30;
inline constexpr std::uint32_t kDenyNone = 0x40;
}  // namespace open_mode

// The mode with a share value of 0 read as deny none.
std::uint32_t normalize_mode(std::uint32_t mode);
std::uint32_t mode_access(std::uint32_t mode);  // low two bits
std::uint32_t mode_share(std::uint32_t mode);   // 0x10..0x40

bool is_write_only(std::uint32_t mode);
// The system open: reading, or reading and writing when the access value is not 0.
platform::Access system_access(std::uint32_t mode);
platform::Share system_share(std::uint32_t mode);

// The mode of a physical file already open with `old_mode` that a table opens
// with `new_mode`.
std::uint32_t merge_modes(std::uint32_t old_mode, std::uint32_t new_mode);

}  // namespace fb::tps
