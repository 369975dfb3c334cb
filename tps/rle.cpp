#include "tps/rle.h"

#include <cstring>

namespace fb::tps::rle {

namespace {

void put_count(std::vector<std::uint8_t>& out, std::size_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

bool get_long_count(std::span<const std::uint8_t> in, std::size_t& pos, std::uint64_t& value);

// Reads one count; false when the input ends inside it. Values too large to
// matter saturate so that the caller's range check rejects them. Counts below
// 0x80 (nearly all of them) take one byte.
inline bool get_count(std::span<const std::uint8_t> in, std::size_t& pos, std::uint64_t& value) {
    if (pos >= in.size()) return false;
    const std::uint8_t b = in[pos];
    if (b < 0x80) {
        ++pos;
        value = b;
        return true;
    }
    return get_long_count(in, pos, value);
}

bool get_long_count(std::span<const std::uint8_t> in, std::size_t& pos, std::uint64_t& value) {
    value = in[pos++] - 0x80u;
    unsigned shift = 7;
    for (;;) {
        if (pos >= in.size()) return false;
        std::uint8_t c = in[pos++];
        if (shift < 40)
            value |= static_cast<std::uint64_t>(c & 0x7F) << shift;
        else if ((c & 0x7F) != 0)
            value = UINT64_MAX;
        shift += 7;
        if (c < 0x80) return true;
    }
}

}  // namespace

bool compress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
    out.clear();
    const std::size_t n = in.size();
    std::size_t p = 0;
    std::size_t i = 0;
    while (i < n) {
        std::size_t j = i + 1;
        while (j < n && in[j] == in[i])
            ++j;
        if (j - i >= 4) {
            put_count(out, i + 1 - p);
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(p),
                       in.begin() + static_cast<std::ptrdiff_t>(i + 1));
            put_count(out, j - i - 1);
            p = j;
        }
        i = j;
    }
    if (p == 0) {
        out.clear();
        return false;
    }
    put_count(out, n - p);
    out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(p), in.end());
    return true;
}

Status decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    std::size_t remaining = out.size();
    std::size_t pos = 0;
    std::size_t written = 0;
    while (remaining > 0) {
        std::uint64_t literal = 0;
        if (!get_count(in, pos, literal) || literal > remaining || literal > in.size() - pos) {
            return Status::check(522);
        }
        // Runs are short in text padded with spaces: where both buffers have
        // room, a short one is copied as one 16-byte block (the bytes past
        // it are written over by what follows).
        if (literal <= 16 && remaining >= 16 && in.size() - pos >= 16) {
            std::memcpy(out.data() + written, in.data() + pos, 16);
        } else if (literal > 0) {
            std::memcpy(out.data() + written, in.data() + pos, literal);
        }
        pos += literal;
        written += literal;
        remaining -= literal;
        if (remaining == 0) break;
        std::uint64_t repeat = 0;
        if (!get_count(in, pos, repeat) || repeat > remaining) return Status::check(530);
        if (repeat > 0) {
            if (written == 0) return Status::check(530);
            const std::uint8_t b = out[written - 1];
            if (repeat <= 16 && remaining >= 16) {
                std::memset(out.data() + written, b, 16);
            } else {
                std::memset(out.data() + written, b, repeat);
            }
            written += repeat;
            remaining -= repeat;
        }
    }
    return Status::success();
}

}  // namespace fb::tps::rle
