// The record-start table of a packed image: a find that begins at the
// table's nearest start must give exactly what a find from the image's first
// record gives (presence, position, key length, bytes, checks), for every
// record and every key between them, on page shapes whose record starts fall
// inside literal and repeat steps of the compressed stream; damaged images
// and images whose keys do not ascend get no table.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tps/packed_pages.h"
#include "tps/page_codec.h"

namespace fb::tps {
namespace {

using Buf = std::vector<std::uint8_t>;

Bytes b(const std::string& s) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

struct Shape {
    const char* name;
    std::uint8_t level;
    std::size_t records;
    std::size_t key_length;
    std::size_t data;  // bytes after the key
    int runs;          // 0: varied bytes; n: runs of spaces n bytes long
    bool empty_first;  // a leaf's empty first record
};

std::string key_of(const Shape& s, std::size_t i) {
    std::string k(s.key_length, 'k');
    const std::size_t n = 10 + 3 * i;
    k[s.key_length - 2] = static_cast<char>(n >> 8);
    k[s.key_length - 1] = static_cast<char>(n & 0xFF);
    return k;
}

Page make_page(const Shape& s, std::mt19937& rng, std::vector<std::string>& keys) {
    Page p;
    p.level = s.level;
    keys = {"", std::string(1, '\0')};
    if (s.empty_first) p.insert(0, Bytes(), 0, 0);
    for (std::size_t i = 0; i < s.records; ++i) {
        const std::string k = key_of(s, i);
        std::string rec = k;
        for (std::size_t d = 0; d < s.data; ++d) {
            if (s.runs == 0) {
                rec.push_back(static_cast<char>('a' + rng() % 26));
            } else {
                // Runs of spaces between short words, of a length that moves
                // the record starts about within the steps.
                const std::size_t period = static_cast<std::size_t>(s.runs) + 3 + i % 5;
                rec.push_back(d % period < static_cast<std::size_t>(s.runs) ? ' '
                                                                            : 'a' + rng() % 3);
            }
        }
        p.insert(p.count(), b(rec), static_cast<std::uint16_t>(k.size()),
                 s.level == 0 ? 0 : static_cast<PageNo>(100 + i));
        keys.push_back(k);
        std::string before = k;
        before.pop_back();
        keys.push_back(before);
        std::string between = k;
        between.back() = static_cast<char>(between.back() + 1);
        keys.push_back(between);
        keys.push_back(k + "x");
    }
    keys.push_back(std::string(s.key_length + 1, '\xFF'));
    p.recompute_estimate();
    return p;
}

void expect_same(const Status& plain_status, const ImageRecord& plain, const Status& status,
                 const ImageRecord& r) {
    ASSERT_EQ(status.code, plain_status.code);
    ASSERT_EQ(status.extended_code, plain_status.extended_code);
    if (!plain_status.ok()) return;
    EXPECT_EQ(r.level, plain.level);
    ASSERT_EQ(r.found, plain.found);
    if (!plain.found) return;
    EXPECT_EQ(r.index, plain.index);
    EXPECT_EQ(r.key_length, plain.key_length);
    EXPECT_EQ(r.record, plain.record);
}

TEST(RecordStarts, FindsFromAStartAsFromTheFirstRecord) {
    const Shape shapes[] = {
        {"one record", 0, 1, 6, 30, 12, true},
        {"one record, no empty one", 0, 1, 6, 30, 12, false},
        {"many tiny records", 0, 900, 4, 0, 0, true},
        {"tiny records with runs", 0, 600, 4, 8, 5, true},
        {"records crossing runs", 0, 80, 6, 200, 40, true},
        {"runs longer than records", 0, 60, 6, 120, 150, true},
        {"varied bytes, stored as they are", 0, 40, 6, 100, 0, true},
        {"keys past the 63 bytes a record borrows", 0, 30, 90, 40, 9, true},
        {"the longest page", 0, 160, 8, 370, 30, true},
        {"index page", 1, 50, 8, 0, 0, false},
    };
    std::mt19937 rng(11);
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        std::vector<std::string> keys;
        const Page p = make_page(s, rng, keys);
        Buf img;
        ASSERT_TRUE(encode_page(p, img).ok());
        const Bytes content = image_content(img);
        for (std::size_t every : {1u, 3u, 4u, 16u}) {
            SCOPED_TRACE(every);
            RecordStarts starts;
            build_record_starts(content, img.size(), every, starts);
            ASSERT_EQ(starts.state, RecordStarts::State::Built);
            ASSERT_EQ(starts.starts.size(), (p.count() + every - 1) / every);
            EXPECT_GE(starts.bytes(), starts.starts.size() * sizeof(RecordStarts::Start));
            for (const std::string& k : keys) {
                SCOPED_TRACE(k);
                ImageRecord plain, r;
                const Status ps = find_in_image(content, img.size(), b(k), plain);
                const Status ts = find_in_image(content, img.size(), starts, b(k), r);
                ASSERT_TRUE(ps.ok());
                expect_same(ps, plain, ts, r);
            }
            // Every record, as the decoded page holds it.
            Page decoded;
            ASSERT_TRUE(decode_page(img, 1, decoded).ok());
            for (std::size_t i = 0; i < decoded.count(); ++i) {
                if (decoded.key_length(i) == 0) continue;
                ImageRecord r;
                ASSERT_TRUE(find_in_image(content, img.size(), starts, decoded.key(i), r).ok());
                ASSERT_TRUE(r.found) << i;
                EXPECT_EQ(r.index, i);
                const Bytes want = decoded.record(i);
                EXPECT_EQ(r.record, Buf(want.begin(), want.end())) << i;
            }
        }
        if (s.name == std::string("the longest page")) {
            EXPECT_GT(img.size(), 40 * kUnit);
        }
        if (s.runs != 0 && s.records * s.data >= 2000) {
            EXPECT_LT(img[4] | img[5] << 8, img[6] | img[7] << 8) << "not packed";
        }
    }
}

// Damage gives no table unless the image still decodes; a find through the
// table then gives the find from the first record's results and checks, and
// a refused table leaves finds as they were.
TEST(RecordStarts, DamagedImagesGetNoTableAndKeepTheirChecks) {
    const Shape s = {"rows", 0, 60, 6, 90, 20, true};
    std::mt19937 rng(17);
    std::vector<std::string> keys;
    const Page p = make_page(s, rng, keys);
    Buf good;
    ASSERT_TRUE(encode_page(p, good).ok());
    ASSERT_LT(good[4] | good[5] << 8, good[6] | good[7] << 8) << "not packed";

    // A page length the stored size does not round to: 1477 either way.
    RecordStarts starts;
    build_record_starts(good, good.size(), 4, starts);
    ASSERT_EQ(starts.state, RecordStarts::State::Built);
    ImageRecord r;
    const Status wrong = find_in_image(good, good.size() + kUnit, starts, b(keys[5]), r);
    EXPECT_EQ(wrong.extended_code, 1477);
    RecordStarts none;
    build_record_starts(good, good.size() + kUnit, 4, none);
    EXPECT_EQ(none.state, RecordStarts::State::Refused);
    EXPECT_TRUE(none.starts.empty());

    int refused = 0, built = 0;
    for (int round = 0; round < 3000; ++round) {
        Buf img = good;
        const int hits = 1 + static_cast<int>(rng() % 3);
        for (int h = 0; h < hits; ++h)
            img[rng() % img.size()] = static_cast<std::uint8_t>(rng());
        RecordStarts t;
        build_record_starts(img, img.size(), 1 + rng() % 5, t);
        Page decoded;
        const bool decodes = decode_page(img, 1, decoded).ok();
        if (t.state == RecordStarts::State::Built) {
            ASSERT_TRUE(decodes) << round;
            ++built;
        } else {
            ASSERT_EQ(t.state, RecordStarts::State::Refused);
            ASSERT_TRUE(t.starts.empty());
            ++refused;
        }
        for (int k = 0; k < 4; ++k) {
            const std::string& key = keys[rng() % keys.size()];
            ImageRecord plain, with;
            const Status ps = find_in_image(img, img.size(), b(key), plain);
            const Status ts = find_in_image(img, img.size(), t, b(key), with);
            expect_same(ps, plain, ts, with);
        }
    }
    EXPECT_GT(refused, 100);
    EXPECT_GT(built, 10);

    // Keys that do not ascend (a record swapped for the one after it, the
    // stream otherwise sound): no table, though a find may read the image.
    Page swapped = p;
    const Buf a(p.record(10).begin(), p.record(10).end());
    const Buf c(p.record(11).begin(), p.record(11).end());
    swapped.erase(10);
    swapped.erase(10);
    swapped.insert(10, Bytes(c), p.key_length(11), 0);
    swapped.insert(11, Bytes(a), p.key_length(10), 0);
    Buf img;
    ASSERT_TRUE(encode_page(swapped, img).ok());
    RecordStarts t;
    build_record_starts(img, img.size(), 2, t);
    EXPECT_EQ(t.state, RecordStarts::State::Refused);
}

// The table is built once per image, weighs in the budget, goes with its
// image, and never costs the image it was built for.
TEST(RecordStarts, TableLivesAndGoesWithItsImage) {
    const Shape s = {"rows", 0, 120, 6, 60, 20, true};
    std::mt19937 rng(3);
    std::vector<std::string> keys;
    Buf img;
    ASSERT_TRUE(encode_page(make_page(s, rng, keys), img).ok());
    const Bytes content = image_content(img);

    PackedPages images(1u << 20);
    images.put(1, content, img.size());
    images.put(2, content, img.size());
    const std::uint64_t plain = images.bytes();
    const PackedImage* one = images.find_with_starts(1, 4);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->starts.state, RecordStarts::State::Built);
    const std::uint64_t table = one->starts.bytes();
    EXPECT_GT(table, 0u);
    EXPECT_EQ(images.bytes(), plain + table);
    const RecordStarts::Start* first = one->starts.starts.data();
    EXPECT_EQ(images.find_with_starts(1, 4)->starts.starts.data(), first) << "built again";
    EXPECT_EQ(images.find(2)->starts.state, RecordStarts::State::None);

    // A new image of the page drops the table.
    images.put(1, content, img.size());
    EXPECT_EQ(images.find(1)->starts.state, RecordStarts::State::None);
    EXPECT_EQ(images.bytes(), plain);
    ASSERT_NE(images.find_with_starts(1, 4), nullptr);
    images.erase(1);
    EXPECT_EQ(images.bytes(), plain / 2);
    EXPECT_EQ(images.find_with_starts(1, 4), nullptr);

    // A budget that holds two images but not two with tables: building the
    // second table drops the other image, never its own.
    const std::uint64_t one_image = plain / 2;
    PackedPages tight(2 * one_image + table / 2);
    tight.put(1, content, img.size());
    tight.put(2, content, img.size());
    ASSERT_NE(tight.find_with_starts(1, 4), nullptr);
    EXPECT_EQ(tight.count(), 1u);
    EXPECT_EQ(tight.find(2), nullptr);
    const PackedImage* kept = tight.find(1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->starts.state, RecordStarts::State::Built);
    EXPECT_LE(tight.bytes(), tight.budget());
    // Alone past the budget, the image and its table stay.
    tight.set_budget(one_image);
    tight.put(3, content, img.size());
    ASSERT_NE(tight.find_with_starts(3, 4), nullptr);
    EXPECT_EQ(tight.count(), 1u);
    tight.clear();
    EXPECT_EQ(tight.bytes(), 0u);
}

}  // namespace
}  // namespace fb::tps
