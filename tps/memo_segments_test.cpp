/*
 * Tests the memo and blob segment functions: cutting contents into segment strings, reading them
 * back with padding or zero fill, code page conversion, the blob size limit, rewrite plans and the
 * change check. as_stored numbers cut segments 0, 1, 2 … as the file holds them, and read
 * functions are fed that output, so each cut is checked by a round trip. apply_plan plays the
 * table layer, applying a plan to a map keyed by segment number. It flags a delete of an absent
 * segment or an insert over a present one, so the plan's order is checked too.
 */
#include "tps/memo_segments.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace fb::tps {
namespace {

// Numbers follow position, from 0, as a freshly written memo or blob would be stored.
std::vector<StoredSegment> as_stored(const std::vector<std::string>& segments) {
    std::vector<StoredSegment> out;
    for (std::size_t i = 0; i < segments.size(); ++i)
        out.push_back({static_cast<std::uint16_t>(i), segments[i]});
    return out;
}

// Text without spaces, so no trailing space is dropped by accident.
std::string letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

std::string memo_buffer(const std::string& text, std::size_t declared = 64000) {
    std::string b = text;
    // Pads with spaces to the declared size, as a memo buffer is held; the default equals
    // kMemoSizeLimit. Text longer than the declared size is cut.
    b.resize(declared, ' ');
    return b;
}

TEST(MemoSegments, CutsToTheTextWithoutTrailingSpaces) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t segments;
        std::size_t last_size;
    };
    // 64000 letters make exactly 250 full segments. In the last case, 255 letters plus "   z" is
    // 259 bytes, so segment 1 holds the final space, another space and z: 3 bytes, inner spaces
    // kept.
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"spaces only", std::string(700, ' '), 0, 0},
        {"1 byte", "x", 1, 1},
        {"256 bytes", letters(256), 1, 256},
        {"257 bytes", letters(257), 2, 1},
        {"64000 bytes", letters(64000), 250, 256},
        {"trailing spaces", "a b" + std::string(300, ' '), 1, 3},
        {"inner spaces kept", letters(255) + "   z", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string buffer = memo_buffer(c.text);
        std::vector<std::string> segs = cut_memo(buffer, false);
        ASSERT_EQ(segs.size(), c.segments);
        if (!segs.empty()) {
            EXPECT_EQ(segs.back().size(), c.last_size);
        }
        for (std::size_t i = 0; i + 1 < segs.size(); ++i)
            EXPECT_EQ(segs[i].size(), 256u);
        // Reads back padded with spaces to the declared size.
        EXPECT_EQ(read_memo(as_stored(segs), 64000, false), buffer);
    }
}

TEST(MemoSegments, TextIsStoredInOemUnlessBinary) {
    // The text is turned into Windows-1251, the code page a memo buffer holds.
    std::string text = platform::utf8_to_ansi("Письмо №1: Ёлка");
    std::string buffer = memo_buffer(text, 100);
    // A default MemoDecl has no binary flag, so with OEM set the text converts.
    MemoDecl memo;
    memo.size = 100;
    ASSERT_TRUE(memo_converts_text(memo, true));
    EXPECT_FALSE(memo_converts_text(memo, false));
    std::vector<std::string> segs = cut_memo(buffer, memo_converts_text(memo, true));
    ASSERT_EQ(segs.size(), 1u);
    // Only the text is in the segment; the padding spaces are trimmed before conversion.
    EXPECT_EQ(segs[0], platform::ansi_to_oem(text));
    EXPECT_EQ(read_memo(as_stored(segs), 100, true), buffer);

    memo.flags = memo_flags::kBinary;
    EXPECT_FALSE(memo_converts_text(memo, true));
    // Once marked binary, the segment holds the Windows-1251 bytes unchanged.
    EXPECT_EQ(cut_memo(buffer, memo_converts_text(memo, true))[0], text);
}

TEST(MemoSegments, ReadOfMissingOrOversizedMemo) {
    EXPECT_EQ(read_memo({}, 10, true), std::string(10, ' '));
    // More text than the declared size (a damaged file): the rest is dropped.
    std::vector<StoredSegment> stored = {{0, "abcdef"}, {1, "ghij"}};
    // 6 bytes come from segment 0 and 2 from segment 1; the loop then stops at the declared size.
    EXPECT_EQ(read_memo(stored, 8, false), "abcdefgh");
}

std::string all_bytes(std::size_t n) {
    std::string s(n, '\0');
    // The i / 256 term shifts each 256-byte block, so blocks differ and a misplaced block is
    // caught. Byte 0 is zero, so a NUL is carried too.
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7 + i / 256);
    return s;
}

TEST(BlobSegments, CutWithSizePrefixAndReadBack) {
    struct Case {
        std::size_t size;
        std::vector<std::size_t> segment_sizes;
        const char* prefix;
    };
    // The prefix is the size in little-endian: 10240 is 0x2800 and 30000 is 0x7530. 30000 splits
    // as 10240 + 10240 + 9520, with segment 0 four bytes longer.
    const Case cases[] = {
        {0, {}, ""},
        {1, {5}, "\x01\x00\x00\x00"},
        {10240, {10244}, "\x00\x28\x00\x00"},
        {10241, {10244, 1}, "\x01\x28\x00\x00"},
        {30000, {10244, 10240, 9520}, "\x30\x75\x00\x00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string blob = all_bytes(c.size);
        std::vector<std::string> segs;
        ASSERT_TRUE(cut_blob(blob, false, segs).ok());
        ASSERT_EQ(segs.size(), c.segment_sizes.size());
        for (std::size_t i = 0; i < segs.size(); ++i)
            EXPECT_EQ(segs[i].size(), c.segment_sizes[i]);
        if (!segs.empty()) {
            EXPECT_EQ(segs[0].substr(0, 4), std::string(c.prefix, 4));
        }
        // Starting from junk shows read_blob replaces the output, including with nothing for size
        // 0.
        std::string back = "junk";
        ASSERT_TRUE(read_blob(as_stored(segs), false, back).ok());
        EXPECT_EQ(back, blob);
    }
}

TEST(BlobSegments, BinaryBlobIsStoredByteForByteUnderOem) {
    std::string picture = all_bytes(20000);
    MemoDecl blob;
    blob.flags = memo_flags::kBlob | memo_flags::kBinary;
    std::vector<std::string> segs;
    ASSERT_TRUE(cut_blob(picture, memo_converts_text(blob, true), segs).ok());
    // 20000 bytes make segments of 10244 and 9760 bytes; without the prefix they join back to the
    // input unchanged.
    EXPECT_EQ(segs[0].substr(4) + segs[1], picture);

    // A text blob under OEM is converted, but never its size prefix.
    blob.flags = memo_flags::kBlob;
    std::string text(200, '\xC0');  // 200 = 0xC8, itself a Cyrillic letter's code
    ASSERT_TRUE(cut_blob(text, memo_converts_text(blob, true), segs).ok());
    ASSERT_EQ(segs.size(), 1u);
    // The prefix stays 0xC8 although that byte would be converted as text.
    EXPECT_EQ(segs[0].substr(0, 4), std::string("\xC8\x00\x00\x00", 4));
    EXPECT_EQ(segs[0].substr(4), std::string(200, static_cast<char>(platform::ansi_to_oem(0xC0))));
    std::string back;
    ASSERT_TRUE(read_blob(as_stored(segs), true, back).ok());
    EXPECT_EQ(back, text);
}

TEST(BlobSegments, SizeLimitIsError80) {
    EXPECT_TRUE(check_blob_size(0x28000000).ok());
    EXPECT_EQ(check_blob_size(0x28000001).code, Error::Unsupported);
    // A size above 32 bits is rejected like any other size over the limit.
    EXPECT_EQ(check_blob_size(0x100000000ull).code, Error::Unsupported);
}

TEST(BlobSegments, DamagedOrMissingSegments) {
    std::string back = "x";
    // No segment 0, or one too short for the size: empty.
    ASSERT_TRUE(read_blob({{1, "abc"}}, false, back).ok());
    EXPECT_EQ(back, "");
    ASSERT_TRUE(read_blob({{0, "ab"}}, false, back).ok());
    EXPECT_EQ(back, "");
    // Size from the prefix: later segments missing read as zeros, extra bytes are dropped.
    ASSERT_TRUE(read_blob({{0, std::string("\x06\x00\x00\x00"
                                           "abc",
                                           7)}},
                          false, back)
                    .ok());
    // The prefix says 6 but only 3 bytes are stored, so the last 3 read as zero.
    EXPECT_EQ(back, std::string("abc\0\0\0", 6));
    ASSERT_TRUE(read_blob({{0, std::string("\x02\x00\x00\x00"
                                           "abc",
                                           7)}},
                          false, back)
                    .ok());
    // A prefix of 2 keeps only "ab"; the extra byte is dropped.
    EXPECT_EQ(back, "ab");
    // A size beyond the limit cannot come from a sound file.
    EXPECT_EQ(read_blob({{0, std::string("\x01\x00\x00\x28", 4)}}, false, back).code,
              Error::InvalidDataFile);
}

// Applies a plan to stored segments, as the table layer does to the file.
std::vector<StoredSegment> apply_plan(std::vector<StoredSegment> stored,
                                      const std::vector<SegmentChange>& plan) {
    // A map keyed by number gives the result in ascending order, as as_stored produces it.
    std::map<std::uint16_t, std::string> file;
    for (auto& s : stored)
        file[s.number] = s.bytes;
    for (const SegmentChange& c : plan) {
        if (c.kind == SegmentChange::Kind::Delete) {
            EXPECT_EQ(file.erase(c.number), 1u) << "deleting a segment that is not there";
        } else {
            EXPECT_TRUE(file.emplace(c.number, c.bytes).second) << "inserting over a segment";
        }
    }
    std::vector<StoredSegment> out;
    for (auto& [n, b] : file)
        out.push_back({n, b});
    return out;
}

TEST(MemoRewrite, OnlyChangedSegmentsAndThoseAfterThem) {
    std::string old_text = letters(64000);
    std::string tail_changed = old_text;
    for (std::size_t i = 63700; i < 64000; ++i)
        tail_changed[i] = 'Z';
    std::string middle_changed = old_text;
    middle_changed[300] = '#';

    struct Case {
        const char* name;
        std::string old_text;
        std::string new_text;
        std::vector<std::uint16_t> touched;  // segment numbers deleted or inserted
    };
    // Tail: bytes 63700 onward fall in segments 248 and 249. Byte 300 is in segment 1. Shortening
    // 1700 to 600 bytes keeps segments 0 and 1, replaces the 88-byte segment 2 and deletes 3 to 6.
    // Growing 300 to 800 replaces segment 1 and adds 2 and 3. A one-byte shift changes every
    // segment.
    const Case cases[] = {
        {"unchanged", old_text, old_text, {}},
        {"tail changed", old_text, tail_changed, {248, 249}},
        {"one byte in segment 1", old_text, middle_changed, {1}},
        {"shortened", letters(1700), letters(600), {2, 3, 4, 5, 6}},
        {"grown", letters(300), letters(800), {1, 2, 3}},
        {"emptied", letters(300), "", {0, 1}},
        {"shifted by one", letters(600), "_" + letters(600), {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Old and new texts go through the full memo path: padded buffer, then cut.
        auto stored = as_stored(cut_memo(memo_buffer(c.old_text), false));
        auto fresh = cut_memo(memo_buffer(c.new_text), false);
        auto plan = plan_rewrite(stored, fresh);
        // A delete and an insert of the same number count once.
        std::vector<std::uint16_t> touched;
        for (const auto& change : plan)
            if (touched.empty() || touched.back() != change.number)
                touched.push_back(change.number);
        EXPECT_EQ(touched, c.touched);
        EXPECT_EQ(apply_plan(stored, plan), as_stored(fresh));
    }
}

TEST(MemoRewrite, StoredSegmentsWithGapsAreReplacedInOrder) {
    std::vector<StoredSegment> stored = {{0, "aaa"}, {2, "ccc"}, {5, "fff"}};
    std::vector<std::string> fresh = {"aaa", "bbb", "ccc"};
    // Segment 0 matches; 1 is missing and inserted without deletes; 2 matches; 5 lies past the
    // last new segment and is deleted.
    auto plan = plan_rewrite(stored, fresh);
    std::vector<SegmentChange> expected = {
        {SegmentChange::Kind::Insert, 1, "bbb"},
        {SegmentChange::Kind::Delete, 5, {}},
    };
    EXPECT_EQ(plan, expected);
    EXPECT_EQ(apply_plan(stored, plan), as_stored(fresh));
}

TEST(MemoCompare, StoredSegmentsAgainstTheCopyTakenOnRead) {
    std::vector<StoredSegment> stored = {{0, "abc"}, {1, "de"}};
    std::string copy = stored_bytes(stored);
    EXPECT_EQ(copy, "abcde");
    EXPECT_FALSE(stored_memo_changed(stored, copy));
    // Same length, one byte differs.
    EXPECT_TRUE(stored_memo_changed({{0, "abc"}, {1, "dX"}}, copy));
    // Fewer stored bytes leave the copy's tail unmatched.
    EXPECT_TRUE(stored_memo_changed({{0, "abc"}}, copy));
    // Segment 1 runs past the end of the copy.
    EXPECT_TRUE(stored_memo_changed({{0, "abc"}, {1, "def"}}, copy));
    EXPECT_TRUE(stored_memo_changed({}, copy));
    // No segments match only an empty copy.
    EXPECT_FALSE(stored_memo_changed({}, ""));
}

}  // namespace
}  // namespace fb::tps
