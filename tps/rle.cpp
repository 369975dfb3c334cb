#include "tps/rle.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fb::tps::rle {

namespace {

std::uint8_t* put_count(std::uint8_t* out, std::size_t value) {
    while (value >= 0x80) {
        *out++ = static_cast<std::uint8_t>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<std::uint8_t>(value);
    return out;
}

// The first position at or after `from` where 4 equal bytes begin, or n.
// Called from the start of a run of equal bytes, it finds the start of the
// next run of 4 or more. With SSE2, sixteen positions are tried at once
// while 19 bytes are left: the bytes at k, k + 1, k + 2 and k + 3 are
// compared lane by lane. Then eight positions at once while 9 bytes are
// left: byte m of x ^ (x >> 8) is zero when bytes m and m + 1 are equal, so
// three such zero bytes in a row mark 4 equal bytes. Then byte by byte.
std::size_t next_run(const std::uint8_t* s, std::size_t n, std::size_t from) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    std::size_t k = from;
#if defined(__SSE2__)
    for (; k + 19 <= n; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 2));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 3));
        const __m128i all = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)),
                                          _mm_cmpeq_epi8(c, d));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(all));
        if (mask != 0) return k + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    for (; k + 9 <= n; k += 6) {
        std::uint64_t x = 0, y = 0;
        std::memcpy(&x, s + k, 8);
        std::memcpy(&y, s + k + 1, 8);
        if constexpr (std::endian::native == std::endian::big) {
            x = __builtin_bswap64(x);
            y = __builtin_bswap64(y);
        }
        const std::uint64_t e = x ^ y;
        // 0x80 in each byte of e that is zero, nothing elsewhere.
        const std::uint64_t zero = ~(((e & kLow7) + kLow7) | e | kLow7);
        // Starts at bytes 0..5 only: theirs are the bytes this load fully sees.
        const std::uint64_t start = zero & (zero >> 8) & (zero >> 16) & 0x0000FFFFFFFFFFFFULL;
        if (start != 0) return k + static_cast<std::size_t>(std::countr_zero(start)) / 8;
    }
    for (; k + 3 < n; ++k) {
        if (s[k] == s[k + 1] && s[k] == s[k + 2] && s[k] == s[k + 3]) return k;
    }
    return n;
}

// The end of the run of byte c that covers s[j - 1]: the first position at or
// after j that does not hold c, or n. With SSE2, 64 bytes at a time, then 16,
// then 8 at a time as words, then byte by byte.
std::size_t run_end(const std::uint8_t* s, std::size_t n, std::size_t j, std::uint8_t c) {
#if defined(__SSE2__)
    const __m128i all_c = _mm_set1_epi8(static_cast<char>(c));
    auto same = [&](std::size_t at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)), all_c);
    };
    auto mask = [](__m128i v) { return static_cast<std::uint64_t>(_mm_movemask_epi8(v)); };
    for (; j + 64 <= n; j += 64) {
        const __m128i a = same(j), b = same(j + 16), c16 = same(j + 32), d = same(j + 48);
        if (mask(_mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c16, d))) == 0xFFFF) continue;
        const std::uint64_t all = mask(a) | mask(b) << 16 | mask(c16) << 32 | mask(d) << 48;
        return j + static_cast<std::size_t>(std::countr_one(all));
    }
    for (; j + 16 <= n; j += 16) {
        const std::uint64_t m = mask(same(j));
        if (m != 0xFFFF) return j + static_cast<std::size_t>(std::countr_one(m));
    }
#endif
    const std::uint64_t all_c8 = 0x0101010101010101ULL * c;
    for (; j + 8 <= n; j += 8) {
        std::uint64_t x = 0;
        std::memcpy(&x, s + j, 8);
        if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
        if (x != all_c8) return j + static_cast<std::size_t>(std::countr_zero(x ^ all_c8)) / 8;
    }
    while (j < n && s[j] == c)
        ++j;
    return j;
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
    const std::size_t n = in.size();
    // A run of 4 or more costs no more than its bytes, but for a literal
    // count of 128 or more (at most 9 bytes more, per 128 literal bytes);
    // the last count takes at most 10: the output fits n + n / 2 + 16.
    // It is written into a buffer that only grows (no filling on each call),
    // with 16 bytes to spare, then copied out.
    thread_local std::vector<std::uint8_t> scratch;
    if (scratch.size() < n + n / 2 + 32) scratch.resize(n + n / 2 + 32);
    const std::uint8_t* const s = in.data();
    std::uint8_t* const base = scratch.data();
    std::uint8_t* o = base;
    std::size_t p = 0;
    for (std::size_t i = next_run(s, n, 0); i < n; i = next_run(s, n, i)) {
        // The run's end (padding runs are long).
        const std::size_t j = run_end(s, n, i + 4, s[i]);
        o = put_count(o, i + 1 - p);
        // Literals are short in text padded with spaces: one of up to 16
        // bytes is copied as one 16-byte block when the input has them (the
        // bytes past it are written over by what follows, or lie in the spare).
        if (i + 1 - p <= 16 && p + 16 <= n) {
            std::memcpy(o, s + p, 16);
        } else {
            std::memcpy(o, s + p, i + 1 - p);
        }
        o += i + 1 - p;
        o = put_count(o, j - i - 1);
        p = j;
        i = j;
    }
    if (p == 0) {
        out.clear();
        return false;
    }
    o = put_count(o, n - p);
    if (n > p) std::memcpy(o, s + p, n - p);
    o += n - p;
    out.assign(base, o);
    return true;
}

Status decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    Expansion at;
    return expand(in, out, at, out.size());
}

Status expand(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, Expansion& at,
              std::size_t upto) {
    if (upto > out.size()) upto = out.size();
    std::size_t pos = at.in_pos;
    std::size_t written = at.written;
    bool repeat_next = at.repeat_next;
    Status s = Status::success();
    while (written < upto) {
        const std::size_t remaining = out.size() - written;
        if (!repeat_next) {
            std::uint64_t literal = 0;
            if (!get_count(in, pos, literal) || literal > remaining || literal > in.size() - pos) {
                s = Status::check(522);
                break;
            }
            // Runs are short in text padded with spaces: where both buffers
            // have room, a short one is copied as one 16-byte block (the bytes
            // past it are written over by what follows).
            if (literal <= 16 && remaining >= 16 && in.size() - pos >= 16) {
                std::memcpy(out.data() + written, in.data() + pos, 16);
            } else if (literal > 0) {
                std::memcpy(out.data() + written, in.data() + pos, literal);
            }
            pos += literal;
            written += literal;
            repeat_next = true;
            continue;
        }
        std::uint64_t repeat = 0;
        if (!get_count(in, pos, repeat) || repeat > remaining) {
            s = Status::check(530);
            break;
        }
        if (repeat > 0) {
            if (written == 0) {
                s = Status::check(530);
                break;
            }
            const std::uint8_t b = out[written - 1];
            if (repeat <= 16 && remaining >= 16) {
                std::memset(out.data() + written, b, 16);
            } else {
                std::memset(out.data() + written, b, repeat);
            }
            written += repeat;
        }
        repeat_next = false;
    }
    at.in_pos = pos;
    at.written = written;
    at.repeat_next = repeat_next;
    return s;
}

}  // namespace fb::tps::rle
