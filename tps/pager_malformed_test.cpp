// Damaged files: every kind of damage gives its error, never a crash or a hang.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "platform/memory_file.h"
#include "tps/integrity.h"
#include "tps/pager.h"

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;
using Buf = std::vector<std::uint8_t>;

class PagerMalformedTest : public ::testing::Test {
  protected:
    // Builds the good file: 300 rows keyed "row10000" to "row10299", each padded with 120 copies
    // of 'a', 'b' or 'c' in turn, enough for a root above one level of leaves; the assertions
    // below require exactly that shape.
    void SetUp() override {
        std::unique_ptr<Pager> p;
        ASSERT_TRUE(
            Pager::open(fs_, "/good.tps", Access::ReadWrite, Share::DenyNone, true, p).ok());
        ASSERT_TRUE(p->begin_access().ok());
        for (int i = 0; i < 300; ++i) {
            std::string key = "row" + std::to_string(10000 + i);
            ASSERT_TRUE(
                p->insert(key + std::string(120, static_cast<char>('a' + i % 3)), key.size()).ok());
        }
        ASSERT_TRUE(p->end_access().ok());
        // Where things are: the root and its first leaf (the tree has two levels).
        root_ = p->header().root_page;
        const Page* page = nullptr;
        ASSERT_TRUE(p->inspect_page(root_, page).ok());
        ASSERT_EQ(page->level, 1);
        // child(1) is taken as the leaf whose bytes the damage cases edit; its page number is kept
        // for leaf_at().
        leaf_ = page->child(1);
        ASSERT_TRUE(p->close().ok());
        // Every case starts from this snapshot of the closed, committed file.
        good_ = fs_.contents("/good.tps");
    }

    // Opens a copy with damage and reads everything; returns the first failure.
    Status load(const Buf& bytes) {
        EXPECT_TRUE(fs_.set_contents("/bad.tps", bytes).ok());
        std::unique_ptr<Pager> p;
        FB_TRY(Pager::open(fs_, "/bad.tps", Access::ReadWrite, Share::DenyNone, false, p));
        Cursor c;
        bool found = false;
        FB_TRY(p->first(c, found));
        while (found)
            FB_TRY(p->next(c, found));
        return Status::success();
    }

    // Byte offset of the leaf: 512 plus 256 per page number, e.g. leaf 3 gives 512 + 768 = 1280.
    std::size_t leaf_at() const { return 512 + 256 * static_cast<std::size_t>(leaf_); }

    platform::MemoryFileSystem fs_;
    Buf good_;
    PageNo root_ = 0;
    PageNo leaf_ = 0;
};

// One damage case: apply edits a copy of the file, given the leaf offset, and error plus check are
// the code and extended code load() must return; check is 0 for the two header cases.
struct Damage {
    const char* name;
    std::function<void(Buf&, std::size_t leaf)> apply;
    Error error;
    int check;
};

TEST_F(PagerMalformedTest, EachDamageGivesItsError) {
    // The untouched copy must load, so any failure below comes from its damage alone.
    ASSERT_TRUE(load(good_).ok());
    // Reads two little-endian 16-bit values from the leaf, at +4 and +6, and requires the first to
    // be smaller; the size and count cases rely on this.
    ASSERT_LT(good_[leaf_at() + 4] | good_[leaf_at() + 5] << 8,
              good_[leaf_at() + 6] | good_[leaf_at() + 7] << 8)
        << "the leaf is compressed";
    const Damage cases[] = {
        {"short header", [](Buf& b, std::size_t) { b.resize(100); }, Error::InvalidDataFile, 0},
        {"wrong magic", [](Buf& b, std::size_t) { b[0x0E] = 0x75; }, Error::InvalidDataFile, 0},
        {"truncated inside a page", [](Buf& b, std::size_t) { b.resize(b.size() - 100); },
         Error::FileSystemError, 2172},
        {"root in no zone",
         [](Buf& b, std::size_t) {
             b[0x1C] = 0xF0;
             b[0x1D] = 0xFF;
         },
         Error::FileSystemError, 1735},
        {"stored size of another length", [](Buf& b, std::size_t at) { b[at + 5] += 1; },
         Error::FileSystemError, 1477},
        {"literal count overruns",
         [](Buf& b, std::size_t at) {
             b[at + 13] = 0xFF;
             b[at + 14] = 0x7F;
         },
         Error::FileSystemError, 522},
        {"repeat count overruns",
         [](Buf& b, std::size_t at) {
             // The byte at +13 is read as a length, and the pair after that many bytes is
             // overwritten; e.g. a value of 5 puts 0xFF, 0x7F at +19 and +20.
             const std::size_t literal = b[at + 13];
             b[at + 14 + literal] = 0xFF;
             b[at + 15 + literal] = 0x7F;
         },
         Error::FileSystemError, 530},
        {"record stream shorter than the unpacked size",
         [](Buf& b, std::size_t at) { b[at + 10] -= 1; }, Error::FileSystemError, 1602},
        {"child pointing back up",
         [this](Buf& b, std::size_t) {
             // Root's first child number := the root itself.
             const std::size_t r = 512 + 256 * static_cast<std::size_t>(root_);
             // Writes root_ little-endian into four bytes at +13 of the root page; e.g. root 2
             // gives 02 00 00 00.
             for (int i = 0; i < 4; ++i)
                 b[r + 13 + i] = static_cast<std::uint8_t>(root_ >> (8 * i));
         },
         Error::FileSystemError, 1894},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy each time, so damage from one case never reaches the next.
        Buf bad = good_;
        c.apply(bad, leaf_at());
        Status s = load(bad);
        EXPECT_EQ(s.code, c.error);
        EXPECT_EQ(s.extended_code, c.check);
    }
}

TEST_F(PagerMalformedTest, RandomDamageNeverCrashes) {
    std::mt19937 rng(5);
    for (int round = 0; round < 400; ++round) {
        Buf bad = good_;
        // One to six bytes are changed per round, with a fixed seed so a failure repeats.
        const int hits = 1 + static_cast<int>(rng() % 6);
        for (int h = 0; h < hits; ++h) {
            // Mostly page and header bytes that mean something.
            std::size_t at = rng() % bad.size();
            // Half the time the position moves to the first 20 bytes of its 256-byte block, e.g.
            // 1000 becomes 768 plus 0 to 19.
            if (rng() % 2 == 0) at = (at & ~std::size_t{255}) + rng() % 20;
            // Moving down to a block start can still land past the end of a short last block; such
            // hits go into the first 512 bytes instead.
            if (at >= bad.size()) at = rng() % 512;
            bad[at] = static_cast<std::uint8_t>(rng());
        }
        ASSERT_TRUE(fs_.set_contents("/bad.tps", bad).ok());
        std::unique_ptr<Pager> p;
        // A file that fails to open is just skipped; only a crash or hang would fail this test.
        if (!Pager::open(fs_, "/bad.tps", Access::ReadWrite, Share::DenyNone, false, p).ok())
            continue;
        (void)check_integrity(*p);
        Cursor c;
        bool found = false;
        Status s = p->first(c, found);
        // The 1000-step cap ends a walk that damaged links might send round in a loop.
        for (int n = 0; s.ok() && found && n < 1000; ++n)
            s = p->next(c, found);
        // Changes and a commit on a damaged file fail cleanly or succeed.
        if (p->begin_access().ok()) {
            (void)p->insert(std::string_view("row10150x"), 8);
            (void)p->erase(std::string_view("row10007"));
            (void)p->end_access();
        }
        (void)p->close();
    }
}

}  // namespace
}  // namespace fb::tps
