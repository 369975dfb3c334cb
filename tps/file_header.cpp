/*
 * Converts the header between its 512-byte image and FileHeader, and compares two headers field by
 * field without encoding them. encode zeroes the image first, so reserved bytes come out as 0,
 * then writes each field at its offset; decode checks the magic before reading anything and fills
 * out only on success.
 */
#include "tps/file_header.h"

#include <array>
#include <cstring>

namespace fb::tps {

namespace {

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

}  // namespace

void FileHeader::encode(std::span<std::uint8_t, kSize> out) const {
    std::uint8_t* p = out.data();
    std::memset(p, 0, kSize);
    put32(p + 0x00, 0);
    put16(p + 0x04, static_cast<std::uint32_t>(kSize));
    put32(p + 0x06, shadow_start);
    put32(p + 0x0A, shadow_end);
    std::memcpy(p + 0x0E, kMagic, 4);
    // The counter goes most significant byte first: 0x01020304 is stored as 01 02 03 04.
    p[0x14] = static_cast<std::uint8_t>(last_number >> 24);
    p[0x15] = static_cast<std::uint8_t>(last_number >> 16);
    p[0x16] = static_cast<std::uint8_t>(last_number >> 8);
    p[0x17] = static_cast<std::uint8_t>(last_number);
    put32(p + 0x18, change_count);
    put32(p + 0x1C, static_cast<std::uint32_t>(root_page));
    // Starts fill 0x20..0x10F and ends 0x110..0x1FF, so the 60 pairs run to the last byte of the
    // 512.
    for (int k = 0; k < kZones; ++k) {
        put32(p + 0x20 + 4 * k, zones.start[k]);
        put32(p + 0x110 + 4 * k, zones.end[k]);
    }
}

Status FileHeader::decode(std::span<const std::uint8_t, kSize> in, FileHeader& out) {
    const std::uint8_t* p = in.data();
    if (std::memcmp(p + 0x0E, kMagic, 4) != 0) return Status::error(Error::InvalidDataFile);
    FileHeader h;
    h.shadow_start = get32(p + 0x06);
    h.shadow_end = get32(p + 0x0A);
    h.last_number = std::uint32_t{p[0x14]} << 24 | std::uint32_t{p[0x15]} << 16 |
                    std::uint32_t{p[0x16]} << 8 | std::uint32_t{p[0x17]};
    h.change_count = get32(p + 0x18);
    h.root_page = get32(p + 0x1C);
    for (int k = 0; k < kZones; ++k) {
        h.zones.start[k] = get32(p + 0x20 + 4 * k);
        h.zones.end[k] = get32(p + 0x110 + 4 * k);
    }
    // Out is assigned only here, so a wrong magic leaves the caller's header unchanged.
    out = h;
    return Status::success();
}

bool same_header(const FileHeader& a, const FileHeader& b) {
    // Adding a member changes sizeof and stops the build until the comparison below covers it too.
    static_assert(sizeof(FileHeader) == 4 * sizeof(std::uint32_t) + sizeof(PageNo) + sizeof(Zones),
                  "a field added to the header must be compared here");
    // Every field is written whole and nothing else varies, so equal fields
    // are equal bytes. Compared field by field: an idle reader asks this at
    // every operation.
    return a.shadow_start == b.shadow_start && a.shadow_end == b.shadow_end &&
           a.last_number == b.last_number && a.change_count == b.change_count &&
           static_cast<std::uint32_t>(a.root_page) == static_cast<std::uint32_t>(b.root_page) &&
           a.zones.start == b.zones.start && a.zones.end == b.zones.end;
}

}  // namespace fb::tps
