// The 512-byte file header at offset 0 (all integers little-endian unless
// noted):
//   0x00  4  header address, always 0
//   0x04  2  header size, always 0x0200
//   0x06  4  shadow start: where the shadow area of an unfinished commit begins
//   0x0A  4  shadow end: just past it (equal to the start when consistent)
//   0x0E  4  magic 74 4F 70 53
//   0x12  2  reserved, 0
//   0x14  4  last number issued by the file's counter, BIG-endian
//   0x18  4  change count, raised by every commit; 0 only before the first
//   0x1C  4  root page of the record tree
//   0x20  60 x 4  zone start[0..59], first page unit of each size zone
//   0x110 60 x 4  zone end[0..59], one past the zone's last unit
#pragma once

#include <cstdint>
#include <span>

#include "tps/error.h"
#include "tps/page.h"
#include "tps/zones.h"

namespace fb::tps {

struct FileHeader {
    static constexpr std::size_t kSize = kHeaderBytes;
    static constexpr std::uint8_t kMagic[4] = {0x74, 0x4F, 0x70, 0x53};

    std::uint32_t shadow_start = 0;
    std::uint32_t shadow_end = 0;
    std::uint32_t last_number = 0;
    std::uint32_t change_count = 0;
    PageNo root_page = 0;  // negative (temporary) until the first commit
    Zones zones;

    // The in-memory header of a file that is still 0 bytes long.
    static FileHeader fresh() { return FileHeader{}; }

    // Writes the 512 bytes. The root page must have its real number.
    void encode(std::span<std::uint8_t, kSize> out) const;
    // Reads 512 bytes; a wrong magic is error 36 (not a data file).
    static Status decode(std::span<const std::uint8_t, kSize> in, FileHeader& out);

    std::uint64_t file_end() const { return zones.file_end(); }
};

// Whether two headers encode to the same 512 bytes.
bool same_header(const FileHeader& a, const FileHeader& b);

}  // namespace fb::tps
