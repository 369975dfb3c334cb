/*
 * Tests the run-length codec against exact encodings, round trips, and an independent reader of
 * its repeat steps. Fixed cases pin the bytes produced for short streams and for multi-byte
 * counts. Random streams and an exhaustive sweep of offsets, run lengths and tails check that
 * every run of four or more equal bytes, and no shorter one, becomes exactly one repeat of full
 * length. Malformed streams must report check 522 or 530 as FileSystemError, and expansion in
 * steps through expand must match a single decompress call.
 */
#include "tps/rle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace fb::tps {
namespace {

using Buf = std::vector<std::uint8_t>;

Buf bytes(std::string_view s) {
    return Buf(s.begin(), s.end());
}

struct EncodeCase {
    const char* name;
    Buf input;
    bool compressible;
    Buf expected;
};

TEST(Rle, EncodesRunsOfFourOrMoreOnly) {
    Buf long_literal;
    for (int i = 0; i < 200; ++i)
        long_literal.push_back(static_cast<std::uint8_t>(i));
    Buf long_case = long_literal;
    long_case.insert(long_case.end(), 300, 0x55);
    // The literal is 201 bytes: the 200 distinct bytes plus the run's first 0x55. Since 201 & 0x7F
    // is 0x49, the first byte is 0xC9, and 201 >> 7 leaves 0x01.
    Buf long_expected = {0xC9, 0x01};  // literal count 201 in base 128
    long_expected.insert(long_expected.end(), long_literal.begin(), long_literal.end());
    long_expected.push_back(0x55);
    // The run leaves 299 copies after its first byte: 299 & 0x7F is 0x2B, giving 0xAB, and 299 >>
    // 7 leaves 0x02.
    long_expected.push_back(0xAB);  // repeat count 299 = 0x2B | 0x80, then 0x02
    long_expected.push_back(0x02);
    // The stream ends with a zero literal count because nothing follows the run.
    long_expected.push_back(0x00);

    // A run of three stays inside a literal, as "cccdddd" shows: ccc goes in with the run's first
    // d. When bytes follow the last run, as in "aaaabc", the final literal carries them and no
    // trailing zero is written.
    const EncodeCase cases[] = {
        {"no run", bytes("abcdef"), false, {}},
        {"run of three", bytes("xaaay"), false, {}},
        {"empty", {}, false, {}},
        {"run of four ends the stream", bytes("aaaa"), true, {0x01, 'a', 0x03, 0x00}},
        {"literal before run", bytes("xaaaa"), true, {0x02, 'x', 'a', 0x03, 0x00}},
        {"literal after run", bytes("aaaabc"), true, {0x01, 'a', 0x03, 0x02, 'b', 'c'}},
        {"two runs", bytes("aaaaabbbb"), true, {0x01, 'a', 0x04, 0x01, 'b', 0x03, 0x00}},
        {"run of three then four", bytes("cccdddd"), true, {0x04, 'c', 'c', 'c', 'd', 0x03, 0x00}},
        {"counts of 128 and more", long_case, true, long_expected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Buf out;
        EXPECT_EQ(rle::compress(c.input, out), c.compressible);
        EXPECT_EQ(out, c.expected);
        // Only compressible cases are decoded, since a false return leaves out empty and nothing
        // is stored in coded form.
        if (c.compressible) {
            Buf back(c.input.size());
            ASSERT_TRUE(rle::decompress(out, back).ok());
            EXPECT_EQ(back, c.input);
        }
    }
}

TEST(Rle, ReaderStopsBeforeTheFinalZeroCount) {
    Buf out(4);
    // The final zero count is missing, yet decoding succeeds because the reader stops once 4 bytes
    // are written.
    ASSERT_TRUE(rle::decompress(Buf{0x01, 'a', 0x03}, out).ok());
    EXPECT_EQ(out, bytes("aaaa"));
}

TEST(Rle, RoundTripsRandomStreams) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        Buf in;
        const int pieces = static_cast<int>(rng() % 20);
        for (int p = 0; p < pieces; ++p) {
            const std::uint8_t b = static_cast<std::uint8_t>(rng() % 4);
            // One piece in three is up to 399 bytes long and the rest at most 5; with only four
            // byte values, neighbouring pieces often merge into longer runs.
            const std::size_t len = rng() % 3 == 0 ? rng() % 400 : rng() % 6;
            in.insert(in.end(), len, b);
        }
        Buf packed;
        // Streams with no run of 4 are skipped, since compress produces nothing to decode.
        if (!rle::compress(in, packed)) continue;
        Buf back(in.size());
        ASSERT_TRUE(rle::decompress(packed, back).ok());
        ASSERT_EQ(back, in);
    }
}

// Reads a compressed stream step by step: the runs it encodes as repeats,
// as [start, end) of the output (the run's first byte ends the literal).
std::vector<std::pair<std::size_t, std::size_t>> repeats_of(const Buf& packed, std::size_t size) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t pos = 0, written = 0;
    // Decodes one base-128 count without saturation; at() throws on a truncated stream instead of
    // reading past its end.
    auto count = [&] {
        std::size_t value = 0;
        for (unsigned shift = 0;; shift += 7) {
            const std::uint8_t b = packed.at(pos++);
            value |= static_cast<std::size_t>(b & 0x7F) << shift;
            if (b < 0x80) return value;
        }
    };
    while (written < size) {
        const std::size_t literal = count();
        pos += literal;
        written += literal;
        // No repeat count follows the last literal once the output is full. A repeat extends the
        // literal's last byte, so its run starts at written - 1; for "xaaaa", literal 2 and repeat
        // 3 give [1, 5).
        if (written >= size) break;
        const std::size_t repeat = count();
        runs.push_back({written - 1, written + repeat});
        written += repeat;
    }
    return runs;
}

// Every run of 4 or more equal bytes, and no shorter one, is a repeat step
// of its full length, wherever it lies (the encoder tests several positions
// at once), and the stream expands to its input.
TEST(Rle, EveryRunOfFourAndOnlyThoseIsARepeat) {
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        Buf in;
        // Every tenth round allows up to 600 bytes so the wide scan loops are reached; the other
        // rounds stay under 40.
        const std::size_t size = rng() % (round % 10 == 0 ? 600 : 40);
        // One to four letters from 0x20 upward; with a single letter the whole input is one run.
        const std::uint32_t alphabet = 1 + rng() % 4;
        while (in.size() < size) {
            const std::size_t len = 1 + (rng() % 8 == 0 ? rng() % 200 : rng() % 5);
            in.insert(in.end(), len, static_cast<std::uint8_t>(0x20 + rng() % alphabet));
        }
        std::vector<std::pair<std::size_t, std::size_t>> expected;
        // The expected runs are the maximal stretches of equal bytes, as [start, end), kept only
        // when 4 or longer. Merged pieces are measured here as a whole, not piece by piece.
        for (std::size_t i = 0; i < in.size();) {
            std::size_t j = i + 1;
            while (j < in.size() && in[j] == in[i])
                ++j;
            if (j - i >= 4) expected.push_back({i, j});
            i = j;
        }
        Buf packed;
        // compress must return true exactly when at least one such run exists.
        ASSERT_EQ(rle::compress(in, packed), !expected.empty()) << "round " << round;
        if (expected.empty()) {
            EXPECT_TRUE(packed.empty());
            continue;
        }
        EXPECT_EQ(repeats_of(packed, in.size()), expected) << "round " << round;
        Buf back(in.size());
        ASSERT_TRUE(rle::decompress(packed, back).ok());
        ASSERT_EQ(back, in) << "round " << round;
    }
}

// Runs placed at every offset and of every length around the widths the
// encoder scans at once (6, 8, 16 and 64 bytes), with their ends near the end
// of the input too: each run of 4 or more is one repeat of its exact length,
// and runs of 3 stay literal.
TEST(Rle, RunsAtEveryOffsetAndLengthNearTheScanWidths) {
    for (std::size_t offset = 0; offset <= 40; ++offset) {
        for (std::size_t run = 3; run <= 150; ++run) {
            for (const std::size_t tail : {std::size_t{0}, std::size_t{1}, std::size_t{5},
                                           std::size_t{19}, std::size_t{40}}) {
                // Literal bytes never repeat a neighbour; the run is 0x20.
                Buf in;
                // Alternating 0x41 and 0x42 means no two literal neighbours are equal and none
                // equals the 0x20 run; the tail cycles 0x61 to 0x63 for the same reason.
                for (std::size_t i = 0; i < offset; ++i)
                    in.push_back(static_cast<std::uint8_t>(0x41 + i % 2));
                in.insert(in.end(), run, 0x20);
                for (std::size_t i = 0; i < tail; ++i)
                    in.push_back(static_cast<std::uint8_t>(0x61 + i % 3));
                SCOPED_TRACE("offset " + std::to_string(offset) + ", run " + std::to_string(run) +
                             ", tail " + std::to_string(tail));
                Buf packed;
                // A run of 3 leaves the input with no run at all, so nothing is compressed.
                ASSERT_EQ(rle::compress(in, packed), run >= 4);
                if (run < 4) continue;
                using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
                // The single repeat must span exactly from offset to offset + run, whatever the
                // tail.
                EXPECT_EQ(repeats_of(packed, in.size()), (Runs{{offset, offset + run}}));
                Buf back(in.size());
                ASSERT_TRUE(rle::decompress(packed, back).ok());
                ASSERT_EQ(back, in);
            }
        }
    }
}

struct BadCase {
    const char* name;
    Buf input;
    std::size_t expected_size;
    int check;
};

TEST(Rle, OverrunsAreReportedNotFollowed) {
    // In the huge cases, a byte at shift 42 sets bits past 40, so the reader saturates the count
    // and its range check refuses it. "Input ends before a count" runs out at the repeat count
    // (530); "empty input" runs out at the first literal count (522).
    const BadCase cases[] = {
        {"literal longer than expected", {0x05, 'a', 'b', 'c', 'd', 'e'}, 4, 522},
        {"literal longer than the input", {0x04, 'a', 'b'}, 4, 522},
        {"repeat longer than expected", {0x01, 'a', 0x05}, 4, 530},
        {"huge multi-byte repeat", {0x01, 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 4, 530},
        {"huge multi-byte literal", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 4, 522},
        {"repeat with nothing written", {0x00, 0x04}, 4, 530},
        {"input ends before a count", {0x01, 'a'}, 4, 530},
        {"input ends inside a count", {0x01, 'a', 0x83}, 4, 530},
        {"empty input", {}, 1, 522},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Buf out(c.expected_size);
        Status s = rle::decompress(c.input, out);
        // Both checks surface as FileSystemError, with the check number carried as the extended
        // code.
        EXPECT_EQ(s.code, Error::FileSystemError);
        EXPECT_EQ(s.extended_code, c.check);
    }
}

// Expanding in steps (as a lookup that stops early does) must write what one
// whole expansion writes, report the same faults, and never go backwards.
TEST(Rle, ExpansionInStepsWritesWhatAWholeOneWrites) {
    std::mt19937 rng(21);
    for (int round = 0; round < 300; ++round) {
        Buf in;
        const int pieces = 1 + static_cast<int>(rng() % 20);
        for (int p = 0; p < pieces; ++p) {
            const std::uint8_t b = static_cast<std::uint8_t>(rng() % 4);
            const std::size_t len = rng() % 3 == 0 ? rng() % 400 : rng() % 6;
            in.insert(in.end(), len, b);
        }
        Buf packed;
        if (!rle::compress(in, packed)) continue;
        const bool damaged = round % 3 == 0;
        // Every third round XORs one byte with a nonzero value, so the byte surely changes; the
        // stepped expansion must then fail exactly as the whole one does, or succeed with the same
        // bytes.
        if (damaged) packed[rng() % packed.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        Buf whole(in.size());
        const Status w = rle::decompress(packed, whole);
        Buf stepped(in.size());
        rle::Expansion at;
        Status s = Status::success();
        while (s.ok() && at.written < stepped.size()) {
            const std::size_t before = at.written;
            // Each step asks for 1 to 64 bytes beyond what is already written. A step finishes a
            // literal or repeat whole, so it may write past upto, hence the greater-or-equal
            // check.
            const std::size_t upto = before + 1 + rng() % 64;
            s = rle::expand(packed, stepped, at, upto);
            if (!s.ok()) break;
            ASSERT_GE(at.written, std::min(upto, stepped.size()));
        }
        ASSERT_EQ(s.code, w.code) << round;
        ASSERT_EQ(s.extended_code, w.extended_code) << round;
        if (w.ok()) {
            ASSERT_EQ(stepped, whole) << round;
            // Only an undamaged stream must give back its input; a damaged one that still decodes
            // may differ from it.
            if (!damaged) {
                ASSERT_EQ(whole, in) << round;
            }
        }
    }
}

}  // namespace
}  // namespace fb::tps
