// Page images. A page of k units is k * 256 bytes:
//   0   4  page address: file offset of the page's home slot, 512 + 256 * n
//   4   2  stored size: meaningful bytes of the image as stored
//   6   2  unpacked size: header + child numbers + record stream, expanded
//   8   2  size estimate of the page when it was written
//   10  2  record count
//   12  1  level: 0 leaf, h >= 1 index page h levels above the leaves
//   13  4 * count  child numbers (index pages only, never compressed)
//   then the record stream, run-length compressed exactly when
//   stored size < unpacked size; the tail after stored size is 0xB0.
// The stored size rounded up to 256 is always the page's length.
//
// Record stream, per record: a flag byte (0x80: a 16-bit length follows,
// 0x40: a 16-bit key length follows, bits 0-5: P, the count of leading bytes
// shared with the previous record, at most 63), the lengths that changed, and
// the record's bytes from P on. The first record of a page carries both
// lengths and P = 0. A stream is stored compressed only when that saves at
// least one whole unit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tps/error.h"
#include "tps/page.h"

namespace fb::tps {

// Internal check: a page image whose key parts do not ascend strictly (a
// damaged prefix-compression byte or record), so that no walk over the page
// can see its records out of order.
inline constexpr int kPageOrderCheck = 1604;

// Builds the image of page, k * 256 bytes, with the address and the child
// numbers left zero (finish_image fills them in when the page is written).
// An unpacked size above the page's estimate is check 1659; an image that
// needs more than 59 units is check 1678.
Status encode_page(const Page& page, std::vector<std::uint8_t>& image);

// Fills in the page address (page.number must be real) and the child numbers.
void finish_image(const Page& page, std::span<std::uint8_t> image);

// Parses a k * 256-byte image read from page number's slot: a stored size
// that does not round to the image's length is check 1477, a compressed
// stream that overruns checks 522/530, a record stream that does not end at
// the unpacked size (or does not fit it) check 1602, key parts that do not
// ascend strictly within the page check 1604 (kPageOrderCheck).
Status decode_page(Bytes image, PageNo number, Page& out);

// The bytes of an image that carry its content: the image up to its stored
// size (at least its 13-byte header while the image has them). The fill after
// it is never read, so a page kept in memory keeps only these.
Bytes image_content(Bytes image);

// decode_page for an image of which only the first bytes are at hand (at
// least its content, as image_content gives it): `length` is the page's whole
// length. It gives exactly what decode_page gives for the whole image; a
// stored size past the bytes at hand is check 1477.
Status decode_page(Bytes image, std::size_t length, PageNo number, Page& out);

// One record looked up in an image without decoding the page.
struct ImageRecord {
    std::uint8_t level = 0;  // the image's level
    bool found = false;      // a record with exactly the sought key part
    std::size_t index = 0;   // its position in the page
    std::size_t key_length = 0;
    std::vector<std::uint8_t> record;  // its bytes
};

// Finds the record whose key part is exactly `key` in a page image, reading
// the record stream (and expanding a compressed one) only up to the first
// key part not below `key`; the records before it are never copied. Meant
// for images that decode_page has accepted (the key order is taken as it
// comes), but safe on any bytes: a header or a stream that does not hold
// together, as far as it is read, gives the checks of decode_page (1477,
// 522/530, 1602).
Status find_in_image(Bytes image, Bytes key, ImageRecord& out);
// The same for an image of which only the first bytes are at hand, as the
// decode_page above.
Status find_in_image(Bytes image, std::size_t length, Bytes key, ImageRecord& out);

}  // namespace fb::tps
