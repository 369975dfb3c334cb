// Run-length codec of page record streams.
//
// A compressed stream alternates literal steps and repeat steps. A literal
// step is a count C followed by C bytes copied to the output; a repeat step is
// a count N meaning N more copies of the last byte written. Counts are
// little-endian base-128 numbers: while the value is >= 0x80 a byte
// (value & 0x7F) | 0x80 is written and the value shifted right by 7, then the
// value itself. Only runs of at least 4 equal bytes are encoded as repeats (the
// run's first byte ends the literal, the other j - 1 become the repeat count).
// A stream always ends with a literal count, 0x00 when nothing is left; the
// reader stops as soon as the expected output length is reached and never
// needs that final byte.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tps/error.h"

namespace fb::tps::rle {

// Compresses in into out (cleared first). Returns false, leaving out empty,
// when the input holds no run of 4 or more equal bytes: such a stream is
// stored as it is.
bool compress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);

// Expands in so that it fills out exactly. A literal count larger than the
// bytes still expected (or than the bytes left in the input) is check 522; a
// repeat count larger than the bytes still expected (or a repeat with nothing
// written before it) is check 530.
Status decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// Where an expansion stopped: the next input byte, the bytes written, and
// whether a repeat count comes next (else a literal count).
struct Expansion {
    std::size_t in_pos = 0;
    std::size_t written = 0;
    bool repeat_next = false;
};

// Expands in into out, going on from `at`, until at least `upto` bytes (at
// most out.size()) are written, with the checks of decompress. The bytes
// before at.written are final; those after it are not yet meaningful. A
// whole expansion in steps writes exactly what decompress writes.
Status expand(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, Expansion& at,
              std::size_t upto);

}  // namespace fb::tps::rle
