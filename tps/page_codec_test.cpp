#include "tps/page_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace fb::tps {
namespace {

using Buf = std::vector<std::uint8_t>;

Bytes b(const std::string& s) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

void add(Page& p, const std::string& rec, std::size_t key_len, PageNo child = 0) {
    p.insert(p.count(), b(rec), static_cast<std::uint16_t>(key_len), child);
}

std::uint32_t u16(const Buf& img, std::size_t at) {
    return img[at] | img[at + 1] << 8;
}

void expect_check(const Status& s, int check) {
    EXPECT_EQ(s.code, Error::FileSystemError);
    EXPECT_EQ(s.extended_code, check);
}

TEST(PageCodec, LeafStreamBytes) {
    Page p;
    p.number = 2;
    add(p, "", 0);
    add(p, "abcXY", 3);   // L and K change
    add(p, "abdXY", 3);   // same L and K: no length bytes, shares "ab"
    add(p, "abdXYZ", 6);  // both change, shares 5
    p.recompute_estimate();
    Buf img;
    ASSERT_TRUE(encode_page(p, img).ok());
    finish_image(p, img);
    ASSERT_EQ(img.size(), 256u);
    EXPECT_EQ(img[0] | img[1] << 8, 512 + 2 * 256);
    const Buf expected_stream = {
        0xC0, 0,   0,   0,   0,                           // the empty record
        0xC0, 5,   0,   3,   0, 'a', 'b', 'c', 'X', 'Y',  // nothing shared with ""
        0x02, 'd', 'X', 'Y',                              // P = 2, lengths as before
        0xC5, 6,   0,   6,   0, 'Z',                      // P = 5
    };
    const std::size_t unpacked = 13 + expected_stream.size();
    EXPECT_EQ(u16(img, 4), unpacked);
    EXPECT_EQ(u16(img, 6), unpacked);
    EXPECT_EQ(u16(img, 8), static_cast<std::uint32_t>(p.estimate));
    EXPECT_EQ(u16(img, 10), 4u);
    EXPECT_EQ(img[12], 0);
    EXPECT_EQ(Buf(img.begin() + 13, img.begin() + static_cast<std::ptrdiff_t>(unpacked)),
              expected_stream);
    for (std::size_t i = unpacked; i < img.size(); ++i)
        ASSERT_EQ(img[i], 0xB0) << i;

    Page back;
    ASSERT_TRUE(decode_page(img, 2, back).ok());
    ASSERT_EQ(back.count(), 4u);
    EXPECT_EQ(back.estimate, p.estimate);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(compare_keys(back.record(i), p.record(i)), 0);
        EXPECT_EQ(back.key_length(i), p.key_length(i));
    }
}

TEST(PageCodec, SharedPrefixIsCappedAt63) {
    Page p;
    const std::string common(100, 'q');
    add(p, common + "1", 101);
    add(p, common + "2", 101);
    p.recompute_estimate();
    Buf img;
    ASSERT_TRUE(encode_page(p, img).ok());
    // second record: flag 63 without length bits, then bytes 63..100
    const std::size_t second = 13 + 1 + 4 + 101;
    EXPECT_EQ(img[second], 63);
    Page back;
    ASSERT_TRUE(decode_page(img, 0, back).ok());
    EXPECT_EQ(compare_keys(back.record(1), b(common + "2")), 0);
}

TEST(PageCodec, IndexPageKeepsChildNumbersOutsideTheCompression) {
    Page p;
    p.number = 9;
    p.level = 1;
    std::vector<std::string> keys;
    for (int i = 0; i < 30; ++i)
        keys.push_back(std::string(1, char('a' + i % 26)) + std::string(200, 'z'));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (std::size_t i = 0; i < keys.size(); ++i)
        add(p, keys[i], keys[i].size(), 1000 + i);
    p.recompute_estimate();
    Buf img;
    ASSERT_TRUE(encode_page(p, img).ok());
    finish_image(p, img);
    EXPECT_LT(u16(img, 4), u16(img, 6)) << "runs of z compress";
    EXPECT_EQ(img[12], 1);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::size_t at = 13 + 4 * i;
        EXPECT_EQ(img[at] | img[at + 1] << 8, 1000 + static_cast<int>(i));
    }
    Page back;
    ASSERT_TRUE(decode_page(img, 9, back).ok());
    ASSERT_EQ(back.count(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(back.child(i), static_cast<PageNo>(1000 + i));
        EXPECT_EQ(compare_keys(back.key(i), b(keys[i])), 0);
    }
}

TEST(PageCodec, SavingLessThanAUnitStoresUnpacked) {
    // Unpacked 13 + 5 + 300 = 318 (2 units); the run of 100 packs the stream to
    // about 210 bytes, 1 unit: compressed. With a run of 50 the packed image
    // is about 260 bytes, still 2 units: unpacked.
    for (std::size_t run : {std::size_t{100}, std::size_t{50}}) {
        Page p;
        std::string rec;
        for (std::size_t i = 0; rec.size() < 300 - run; ++i)
            rec += static_cast<char>('a' + i % 7);
        rec += std::string(run, '#');
        add(p, rec, 1);
        p.recompute_estimate();
        Buf img;
        ASSERT_TRUE(encode_page(p, img).ok());
        const std::size_t stored = u16(img, 4), unpacked = u16(img, 6);
        EXPECT_EQ(unpacked, 318u);
        if (run == 100) {
            EXPECT_LT(stored, unpacked);
            EXPECT_EQ(img.size(), 256u);
        } else {
            EXPECT_EQ(stored, unpacked);
            EXPECT_EQ(img.size(), 512u);
        }
    }
}

// The encoder packs into a buffer kept per thread: a thread whose first page
// is empty, then pages ever larger (the buffer grows under each), still gets
// every image back exactly.
TEST(PageCodec, PagesLargerThanAnyBeforeInTheirThreadRoundTrip) {
    std::thread([] {
        for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{20}, std::size_t{400}}) {
            SCOPED_TRACE(n);
            Page p;
            for (std::size_t i = 0; i < n; ++i) {
                char key[24];
                std::snprintf(key, sizeof key, "k%05zu", i);
                add(p, std::string(key) + std::string(i % 13, 'x') + "tail", 6);
            }
            p.recompute_estimate();
            Buf img;
            ASSERT_TRUE(encode_page(p, img).ok());
            Page back;
            ASSERT_TRUE(decode_page(Bytes(img.data(), img.size()), 2, back).ok());
            ASSERT_EQ(back.count(), p.count());
            for (std::size_t i = 0; i < n; ++i) {
                const Bytes a = p.record(i), c = back.record(i);
                EXPECT_TRUE(std::equal(a.begin(), a.end(), c.begin(), c.end())) << i;
            }
        }
    }).join();
}

TEST(PageCodec, EncodeChecks) {
    Page p;
    add(p, std::string(400, 'x'), 4);
    p.estimate = 100;  // below the real size
    Buf img;
    expect_check(encode_page(p, img), 1659);

    Page big;
    std::mt19937 rng(3);
    for (int r = 0; r < 2; ++r) {
        std::string rec;
        for (int i = 0; i < 8000; ++i)
            rec += static_cast<char>(rng() % 251);
        rec[0] = static_cast<char>(r);
        add(big, rec, 1);
    }
    big.recompute_estimate();
    expect_check(encode_page(big, img), 1678);
}

struct Corruption {
    const char* name;
    std::function<void(Buf&)> damage;
    int check;
};

TEST(PageCodec, DamagedImagesGiveTheirCheck) {
    Page p;
    add(p, "", 0);
    add(p, "key1" + std::string(300, 'r'), 4);
    add(p, "key2" + std::string(300, 's'), 4);
    p.recompute_estimate();
    Buf good;
    ASSERT_TRUE(encode_page(p, good).ok());
    ASSERT_LT(u16(good, 4), u16(good, 6));  // compressed

    const Corruption cases[] = {
        {"stored size rounds to another length", [](Buf& i) { i[5] = 2; }, 1477},
        {"stored size zero",
         [](Buf& i) {
             i[4] = 0;
             i[5] = 0;
         },
         1477},
        {"unpacked size larger than the compressed stream",
         [](Buf& i) {
             i[6] = static_cast<std::uint8_t>(i[6] + 1);
             if (i[6] == 0) ++i[7];
         },
         530},
        {"one record fewer", [](Buf& i) { i[10] = 2; }, 1602},
        {"one record more", [](Buf& i) { i[10] = 4; }, 1602},
        {"literal count overruns", [](Buf& i) { i[13] = 0x7F; }, 522},
        {"repeat count overruns",
         [](Buf& i) {
             // The first repeat count follows the first literal.
             const std::size_t lit = i[13];
             i[13 + 1 + lit] = 0x7F;
         },
         530},
        {"index page whose child numbers pass the end",
         [](Buf& i) {
             i[12] = 1;
             i[10] = 0xFF;
             i[11] = 0x7F;
         },
         1602},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Buf img = good;
        c.damage(img);
        Page back;
        expect_check(decode_page(img, 0, back), c.check);
        // Kept without its fill, the image is refused alike.
        expect_check(decode_page(image_content(img), img.size(), 0, back), c.check);
        ImageRecord r;
        if (c.check == 1477)
            expect_check(find_in_image(image_content(img), img.size(), b("key1"), r), 1477);
    }
    // Content cut short of the stored size, or a length the stored size does
    // not round to.
    Page back;
    ImageRecord r;
    const Bytes content = image_content(good);
    ASSERT_LT(content.size(), good.size());
    expect_check(decode_page(content.first(content.size() - 1), good.size(), 0, back), 1477);
    expect_check(find_in_image(content.first(content.size() - 1), good.size(), b("key1"), r), 1477);
    expect_check(decode_page(content.first(12), good.size(), 0, back), 1477);
    expect_check(decode_page(content, good.size() + kUnit, 0, back), 1477);
    expect_check(find_in_image(content, good.size() + kUnit, b("key1"), r), 1477);

    // An unpacked image whose record length runs past the stream.
    back = Page();
    Page small;
    add(small, "", 0);
    add(small, "abc", 3);
    small.recompute_estimate();
    Buf img;
    ASSERT_TRUE(encode_page(small, img).ok());
    Buf longer = img;
    longer[4] = longer[6] = static_cast<std::uint8_t>(img[6] + 1);  // a stray byte after
    img[13 + 5 + 1] = 200;                                          // second record's length
    expect_check(decode_page(img, 0, back), 1602);
    expect_check(decode_page(longer, 0, back), 1602);
}

TEST(PageCodec, RandomDamageNeverCrashes) {
    Page p;
    std::mt19937 rng(11);
    add(p, "", 0);
    for (int i = 0; i < 40; ++i) {
        std::string rec = "k" + std::to_string(1000 + i) + std::string(rng() % 60, 'v');
        add(p, rec, 5);
    }
    p.recompute_estimate();
    Buf good;
    ASSERT_TRUE(encode_page(p, good).ok());
    for (int round = 0; round < 3000; ++round) {
        Buf img = good;
        const int hits = 1 + static_cast<int>(rng() % 4);
        for (int h = 0; h < hits; ++h)
            img[rng() % img.size()] = static_cast<std::uint8_t>(rng());
        Page back;
        Status s = decode_page(img, 0, back);
        if (!s.ok()) {
            EXPECT_EQ(s.code, Error::FileSystemError);
        }
    }
}

// A damaged shared-prefix count makes a record repeat or precede the one
// before it; the page is refused instead of handing out keys out of order.
TEST(PageCodec, KeysThatDoNotAscendAreRefused) {
    Page p;
    add(p, "", 0);
    add(p, "abc1", 3);
    add(p, "abd2", 3);
    p.recompute_estimate();
    Buf good;
    ASSERT_TRUE(encode_page(p, good).ok());
    ASSERT_EQ(u16(good, 4), u16(good, 6));  // not compressed
    Page back;
    ASSERT_TRUE(decode_page(good, 0, back).ok());

    // Stream: [flag 0xC0, L, K] [flag 0xC0, 4, 3, "abc1"] [flag 0x02, "d2"].
    const std::size_t third = 13 + 5 + 5 + 4;
    ASSERT_EQ(good[third], 0x02);
    Buf equal = good;  // "abc1" shares 2, then "c1": the same key as before
    equal[third + 1] = 'c';
    equal[third + 2] = '1';
    expect_check(decode_page(equal, 0, back), kPageOrderCheck);
    Buf lower = good;  // "ab" + "b2" sorts before "abc1"
    lower[third + 1] = 'b';
    expect_check(decode_page(lower, 0, back), kPageOrderCheck);

    // An index page whose two separators are equal.
    const Buf index = [] {
        Buf i(256, 0xB0);
        const std::uint8_t head[] = {0, 0, 0, 0, 28, 0, 28, 0, 40, 0, 2, 0};
        std::copy(std::begin(head), std::end(head), i.begin());
        i[12] = 1;  // level 1: two child numbers follow
        for (int b = 13; b < 21; ++b)
            i[b] = 0;
        const std::uint8_t stream[] = {0xC0, 1, 0, 1, 0, 'm', 0x01};
        std::copy(std::begin(stream), std::end(stream), i.begin() + 21);
        return i;
    }();
    expect_check(decode_page(index, 0, back), kPageOrderCheck);
}

// A record found in the image must be exactly what decoding the page and
// searching it finds: same presence, position, key length and bytes.
// The same holds for the image kept without its fill (image_content), which
// also decodes to the same page.
void expect_lookups_match(const Page& page, const Buf& image,
                          const std::vector<std::string>& keys) {
    Page decoded;
    ASSERT_TRUE(decode_page(image, 1, decoded).ok());
    const Bytes content = image_content(image);
    Page from_content;
    ASSERT_TRUE(decode_page(content, image.size(), 1, from_content).ok());
    ASSERT_EQ(from_content.count(), decoded.count());
    for (std::size_t i = 0; i < decoded.count(); ++i) {
        const Bytes x = decoded.record(i), y = from_content.record(i);
        ASSERT_EQ(Buf(x.begin(), x.end()), Buf(y.begin(), y.end())) << i;
        ASSERT_EQ(decoded.key_length(i), from_content.key_length(i)) << i;
        if (!decoded.is_leaf()) {
            ASSERT_EQ(decoded.child(i), from_content.child(i)) << i;
        }
    }
    ImageRecord r, rc;
    for (const std::string& k : keys) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(find_in_image(image, b(k), r).ok());
        ASSERT_TRUE(find_in_image(content, image.size(), b(k), rc).ok());
        EXPECT_EQ(rc.found, r.found);
        EXPECT_EQ(rc.index, r.index);
        EXPECT_EQ(rc.record, r.record);
        EXPECT_EQ(r.level, page.level);
        const std::size_t i = decoded.lower_bound(b(k));
        const bool there = i < decoded.count() && compare_keys(decoded.key(i), b(k)) == 0 &&
                           decoded.key_length(i) != 0;
        ASSERT_EQ(r.found, there);
        if (!there) continue;
        EXPECT_EQ(r.index, i);
        EXPECT_EQ(r.key_length, decoded.key_length(i));
        const Bytes want = decoded.record(i);
        EXPECT_EQ(Buf(r.record.begin(), r.record.end()), Buf(want.begin(), want.end()));
    }
}

struct LookupCase {
    const char* name;
    std::uint8_t level;
    std::size_t records;
    std::size_t key_length;  // of every record but the first (empty) one
    std::size_t data;        // bytes after the key
    bool padded;             // data of runs (compressed) or of varied bytes
};

TEST(PageCodec, FindsOneRecordInAnImageAsDecodingDoes) {
    const LookupCase cases[] = {
        {"rows, packed", 0, 40, 6, 300, true},
        {"rows, stored as they are", 0, 40, 6, 100, false},
        {"one record", 0, 1, 6, 10, true},
        {"keys longer than 64 bytes", 0, 30, 90, 40, true},
        {"keys of exactly 64 bytes", 0, 30, 64, 20, false},
        {"key parts only", 0, 60, 12, 0, false},
        {"index page", 1, 50, 8, 0, false},
    };
    std::mt19937 rng(5);
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        p.level = c.level;
        std::vector<std::string> keys = {"", std::string(1, '\0')};
        if (c.level == 0) add(p, "", 0);
        for (std::size_t i = 0; i < c.records; ++i) {
            // Keys share a long common start (up to and past the 63 bytes a
            // record may borrow) and differ near their end.
            std::string k(c.key_length, 'k');
            const std::size_t n = 10 + 3 * i;
            k[c.key_length - 2] = static_cast<char>(n >> 8);
            k[c.key_length - 1] = static_cast<char>(n & 0xFF);
            std::string rec = k;
            for (std::size_t d = 0; d < c.data; ++d)
                rec.push_back(c.padded ? (d % 50 < 45 ? ' ' : 'x')
                                       : static_cast<char>('a' + rng() % 26));
            add(p, rec, k.size(), c.level == 0 ? 0 : static_cast<PageNo>(100 + i));
            keys.push_back(k);
            std::string before = k;  // just before: shorter, and one less
            before.pop_back();
            keys.push_back(before);
            std::string between = k;
            between.back() = static_cast<char>(between.back() + 1);
            keys.push_back(between);
            keys.push_back(k + "x");
        }
        keys.push_back(std::string(c.key_length + 1, '\xFF'));
        p.recompute_estimate();
        Buf img;
        ASSERT_TRUE(encode_page(p, img).ok());
        if (c.padded && c.data >= 100) {
            ASSERT_LT(u16(img, 4), u16(img, 6)) << "not packed";
        }
        if (!c.padded) {
            ASSERT_EQ(u16(img, 4), u16(img, 6)) << "packed";
        }
        expect_lookups_match(p, img, keys);
    }
}

// Damaged images give a check or a record of the image's bytes, never a read
// outside the image; where decoding refuses the header the lookup does too.
TEST(PageCodec, LookupsInDamagedImagesStayInside) {
    Page p;
    add(p, "", 0);
    std::mt19937 rng(13);
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) {
        const std::string k = "k" + std::to_string(1000 + i);
        add(p, k + std::string(rng() % 60, ' ') + "v", k.size());
        keys.push_back(k);
    }
    p.recompute_estimate();
    Buf good;
    ASSERT_TRUE(encode_page(p, good).ok());
    ImageRecord r;
    Buf longer = good;  // a unit more than the stored size rounds to
    longer.insert(longer.end(), kUnit, 0xB0);
    expect_check(find_in_image(longer, b(keys.back()), r), 1477);
    expect_check(find_in_image(Buf(good.begin(), good.begin() + 255), b(keys[0]), r), 1477);
    Buf bad_head = good;
    bad_head[6] = 0;  // unpacked size below the header
    bad_head[7] = 0;
    expect_check(find_in_image(bad_head, b(keys[0]), r), 1602);
    for (int round = 0; round < 3000; ++round) {
        Buf img = good;
        const int hits = 1 + static_cast<int>(rng() % 4);
        for (int h = 0; h < hits; ++h)
            img[rng() % img.size()] = static_cast<std::uint8_t>(rng());
        const Status s = find_in_image(img, b(keys[rng() % keys.size()]), r);
        if (!s.ok()) {
            EXPECT_EQ(s.code, Error::FileSystemError);
        } else if (r.found) {
            EXPECT_LE(r.record.size(), kMaxRecordLength);
        }
    }
}

}  // namespace
}  // namespace fb::tps
