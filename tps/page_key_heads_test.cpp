#include "tps/page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fb::tps {
namespace {

using Key = std::vector<std::uint8_t>;

Bytes view(const Key& k) {
    return Bytes(k.data(), k.size());
}

// Positions by the plain definition of key order, over a sorted set.
struct Expected {
    std::size_t lower, upper;
    bool equal;
};
Expected expected(const std::set<Key>& keys, const Key& probe) {
    auto less = [](const Key& a, const Key& b) { return compare_keys(view(a), view(b)) < 0; };
    std::vector<Key> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end(), less);
    const auto lo = std::lower_bound(sorted.begin(), sorted.end(), probe, less);
    const auto up = std::upper_bound(sorted.begin(), sorted.end(), probe, less);
    return {static_cast<std::size_t>(lo - sorted.begin()),
            static_cast<std::size_t>(up - sorted.begin()), lo != sorted.end() && *lo == probe};
}

void expect_positions(const Page& page, const std::set<Key>& keys, const std::vector<Key>& probes) {
    ASSERT_EQ(page.count(), keys.size());
    for (const Key& p : probes) {
        SCOPED_TRACE(std::string(p.begin(), p.end()));
        const Expected e = expected(keys, p);
        bool equal = !e.equal;
        EXPECT_EQ(page.lower_bound(view(p), equal), e.lower);
        EXPECT_EQ(equal, e.equal);
        EXPECT_EQ(page.lower_bound(view(p)), e.lower);
        EXPECT_EQ(page.upper_bound(view(p)), e.upper);
    }
}

// A record is its key followed by two data bytes.
void insert_key(Page& page, const Key& k) {
    Key record = k;
    record.push_back(0xEE);
    record.push_back(0xEF);
    page.insert(page.lower_bound(view(k)), view(record), static_cast<std::uint16_t>(k.size()));
}

Key key_of(std::string_view s) {
    return Key(s.begin(), s.end());
}

// Keys that share a long prefix and differ in bytes before and after the
// first four beyond it, with zero bytes and lengths that make zero padding
// ambiguous.
std::vector<Key> tricky_keys() {
    using namespace std::string_literals;
    std::vector<Key> out;
    for (const std::string& tail :
         {""s, "A"s, "A\0"s, "A\0\0"s, "AAAA"s, "AAAAB"s, "AAAA\0"s, "AAA\0"s, "A\0\0\0\0B"s,
          "AAAAAAAA"s, "AAAAAAAAB"s, "AAAAAAAAC"s, "AAAAAAAA\0"s, "AAAAAAAAA\0"s,
          "A\0\0\0\0\0\0\0\0B"s, "B"s, "B\x01"s, "\xFF\xFF"s, "A\x80"s})
        out.push_back(key_of("TABLEKEY" + tail));
    return out;
}

std::vector<Key> probes_for(const std::vector<Key>& keys) {
    using namespace std::string_literals;
    std::vector<Key> probes = keys;
    for (const std::string& s :
         {""s, "T"s, "TABLE"s, "TABLEKEX"s, "TABLEKEZ"s, "TABLEKEY"s, "UNRELATED"s, "TABLEKEYA"s,
          "TABLEKEYAAAAAAAAAA"s, "TABLEKEY\xFF\xFF\xFF"s, "A"s, "TABLEKEY\0"s,
          "TABLEKEYA\0\0\0\0\0\0\0\0\0"s})
        probes.push_back(key_of(s));
    return probes;
}

TEST(PageKeyHeads, SearchesGiveThePlainPositions) {
    // Pages with and without the empty key and a key shorter than the shared
    // part: each search with heads must land where the plain order says.
    struct Case {
        const char* name;
        bool with_empty;
        bool with_short;
    };
    const Case cases[] = {{"shared prefix", false, false},
                          {"with the empty record", true, false},
                          {"with a shorter key", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Key> keys = tricky_keys();
        if (c.with_empty) keys.push_back({});
        if (c.with_short) keys.push_back(key_of("TAB"));
        Page page;
        std::set<Key> present;
        for (const Key& k : keys) {
            if (present.insert(k).second) insert_key(page, k);
        }
        const std::vector<Key> probes = probes_for(keys);
        expect_positions(page, present, probes);
        page.keep_key_heads();
        ASSERT_TRUE(page.has_key_heads());
        expect_positions(page, present, probes);
    }
}

TEST(PageKeyHeads, KeptThroughInsertsErasesAndSplits) {
    std::mt19937 rng(7);
    auto random_key = [&] {
        // A shared 6-byte prefix, then a short tail from a small alphabet.
        Key k = key_of("PREFIX");
        const std::size_t n = rng() % 12;
        for (std::size_t i = 0; i < n; ++i)
            k.push_back(
                static_cast<std::uint8_t>("\0\x01"
                                          "AB\xFF"[rng() % 5]));
        return k;
    };
    Page page;
    std::set<Key> present;
    for (int i = 0; i < 40; ++i) {
        const Key k = random_key();
        if (present.insert(k).second) insert_key(page, k);
    }
    page.keep_key_heads();
    std::vector<Key> probes;
    for (int i = 0; i < 60; ++i)
        probes.push_back(random_key());
    for (int round = 0; round < 300; ++round) {
        const unsigned what = rng() % 10;
        if (what < 6) {
            const Key k = random_key();
            if (present.insert(k).second) insert_key(page, k);
        } else if (what < 9 && !present.empty()) {
            const std::size_t i = rng() % page.count();
            const Bytes k = page.key(i);
            present.erase(Key(k.begin(), k.end()));
            page.erase(i);
        } else if (page.count() > 4) {
            // The upper half leaves, as in a split.
            Page upper;
            const std::size_t from = page.count() / 2;
            for (std::size_t i = from; i < page.count(); ++i) {
                const Bytes k = page.key(i);
                present.erase(Key(k.begin(), k.end()));
            }
            page.move_tail(from, upper);
        }
        EXPECT_TRUE(page.has_key_heads() || page.count() == 0);
        expect_positions(page, present, probes);
        if (page.count() == 0) page.keep_key_heads();
        if (HasFailure()) return;
    }
    // A key outside the shared prefix makes a page forget its heads, and
    // searches stay right.
    Page fresh;
    for (const Key& k : present)
        insert_key(fresh, k);
    fresh.keep_key_heads();
    const Key outside = key_of("OTHER");
    present.insert(outside);
    insert_key(fresh, outside);
    EXPECT_FALSE(fresh.has_key_heads());
    probes.push_back(outside);
    expect_positions(fresh, present, probes);
    fresh.keep_key_heads();
    expect_positions(fresh, present, probes);
}

}  // namespace
}  // namespace fb::tps
