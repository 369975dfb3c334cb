#include "tps/page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tps/page_codec.h"

namespace fb::tps {
namespace {

Bytes b(const std::string& s) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

std::string text(Bytes bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Model {
    std::string record;
    std::uint16_t key_length;
    PageNo child;
};

void expect_same(const Page& page, const std::vector<Model>& model, const std::string& where) {
    ASSERT_EQ(page.count(), model.size()) << where;
    for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(text(page.record(i)), model[i].record) << where << " record " << i;
        ASSERT_EQ(page.key_length(i), model[i].key_length) << where << " record " << i;
        if (!page.is_leaf()) {
            ASSERT_EQ(page.child(i), model[i].child) << where << " record " << i;
        }
    }
    EXPECT_EQ(page.computed_estimate(), [&] {
        std::int64_t e = static_cast<std::int64_t>(kPageHeaderBytes);
        for (const Model& m : model)
            e += static_cast<std::int64_t>(m.record.size()) + page.overhead();
        return e;
    }()) << where;
}

// A page of three records "k1", "k2", "k3" (3-byte keys) with data.
Page three(std::uint8_t level) {
    Page p;
    p.level = level;
    p.insert(0, b("k1=aaaa"), 3, 11);
    p.insert(1, b("k2=bbbb"), 3, 12);
    p.insert(2, b("k3=cccc"), 3, 13);
    p.image_valid = true;
    return p;
}

TEST(Page, ReplaceKeepsEveryOtherRecordAndTheChild) {
    struct Case {
        const char* name;
        std::string with;
    };
    const Case cases[] = {
        {"same length", "k2=BBBB"},
        {"shorter", "k2=B"},
        {"key part only", "k2="},
        {"longer", "k2=" + std::string(300, 'L')},
    };
    for (std::uint8_t level : {std::uint8_t{0}, std::uint8_t{1}}) {
        for (const Case& c : cases) {
            Page p = three(level);
            p.replace(1, b(c.with), 3);
            EXPECT_FALSE(p.image_valid) << c.name;
            expect_same(p, {{"k1=aaaa", 3, 11}, {c.with, 3, 12}, {"k3=cccc", 3, 13}}, c.name);
        }
    }
}

TEST(Page, ReplaceWithItsOwnBytes) {
    // The new record may lie in the page itself: a record's own bytes, a
    // shorter piece of them, and another record's bytes that are longer.
    Page p = three(0);
    p.replace(0, p.record(0), 3);
    p.replace(1, p.record(1).first(5), 3);
    Page q = three(0);
    q.replace(0, b("k1="), 3);
    q.replace(0, q.record(2), 3);  // longer than what k1 holds now
    expect_same(p, {{"k1=aaaa", 3, 0}, {"k2=bb", 3, 0}, {"k3=cccc", 3, 0}}, "own bytes");
    expect_same(q, {{"k3=cccc", 3, 0}, {"k2=bbbb", 3, 0}, {"k3=cccc", 3, 0}}, "other bytes");
}

// Many replaces, inserts and erases against a plain model: the bytes left
// behind by shortened and moved records (and their compaction) never show,
// and the page's image decodes to the same records.
TEST(Page, MixedChangesMatchAModelAndSurviveTheCodec) {
    std::mt19937 rng(7);
    for (std::uint8_t level : {std::uint8_t{0}, std::uint8_t{1}}) {
        Page page;
        page.level = level;
        std::vector<Model> model;
        int next_key = 0;
        for (int step = 0; step < 4000; ++step) {
            const unsigned what = rng() % 10;
            const std::size_t length = 6 + rng() % (rng() % 4 == 0 ? 300 : 40);
            if (model.empty() || (what < 3 && model.size() < 40)) {
                char key[16];
                std::snprintf(key, sizeof key, "%06d", next_key);
                next_key += 2;
                std::string rec = std::string(key) + std::string(length - 6, 'a' + step % 26);
                const std::size_t at = model.size();  // keys only grow
                page.insert(at, b(rec), 6, step);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), {rec, 6, step});
            } else if (what < 8) {
                const std::size_t at = rng() % model.size();
                std::string rec = model[at].record.substr(0, 6) +
                                  std::string(length - 6, static_cast<char>('A' + step % 26));
                page.replace(at, b(rec), 6);
                model[at].record = rec;
            } else {
                const std::size_t at = rng() % model.size();
                page.erase(at);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            }
            ASSERT_NO_FATAL_FAILURE(expect_same(page, model, "step " + std::to_string(step)));
        }
        page.recompute_estimate();
        page.number = 3;
        std::vector<std::uint8_t> image;
        ASSERT_LE(page.estimate, static_cast<std::int64_t>(kMaxPageBytes));
        ASSERT_TRUE(encode_page(page, image).ok());
        finish_image(page, image);
        Page back;
        ASSERT_TRUE(decode_page(Bytes(image), 3, back).ok());
        expect_same(back, model, "decoded");
    }
}

// Key order is unsigned bytes, then the shorter first, for keys of any length
// (the word-wise compare must agree with the byte-wise one everywhere: bytes
// above 0x7F, differences in any byte of a word, tails shorter than a word).
TEST(CompareKeys, OrdersAsUnsignedBytesThenTheShorterFirst) {
    std::mt19937 rng(3);
    const std::uint8_t alphabet[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::uint8_t> a(rng() % 40);
        for (auto& c : a)
            c = alphabet[rng() % 6];
        std::vector<std::uint8_t> b = a;
        switch (rng() % 4) {
            case 0:  // one byte differs
                if (!b.empty()) b[rng() % b.size()] = alphabet[rng() % 6];
                break;
            case 1:  // cut
                b.resize(rng() % (b.size() + 1));
                break;
            case 2:  // longer
                b.push_back(alphabet[rng() % 6]);
                break;
            default:  // unrelated
                b.resize(rng() % 40);
                for (auto& c : b)
                    c = alphabet[rng() % 6];
        }
        const int want = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end())   ? -1
                         : std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end()) ? 1
                                                                                                : 0;
        const int got = compare_keys(Bytes(a), Bytes(b));
        ASSERT_EQ((got > 0) - (got < 0), want) << round;
    }
}

}  // namespace
}  // namespace fb::tps
