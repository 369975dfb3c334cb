/*
 * Tests RowMemos against an in-memory pager with one table (number 5) whose layout has a
 * 64000-byte text memo and a binary blob. SetUp opens one write access for the whole test and
 * stores rows 9 and 11, so that row 10's segments lie between neighbours that must stay untouched.
 * The tests check segment counts and code page conversion, which segments a rewrite touches,
 * emptying, the watched-row compare, and reading a row that has no segments. The `records` and
 * `touched` helpers snapshot the file's records and list the memo and segment numbers that differ
 * between two snapshots.
 */
#include "tps/memo_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/memory_file.h"
#include "tps/record_kinds.h"

namespace fb::tps {
namespace {

constexpr std::uint32_t kTable = 5;

// Memo 0: text of 64000 bytes; memo 1: a binary blob.
TableLayout documents() {
    TableLayout l;
    MemoDecl text;
    text.label = "D:TEXT";
    text.size = 64000;
    MemoDecl picture;
    picture.label = "D:PICTURE";
    picture.flags = memo_flags::kBlob | memo_flags::kBinary;
    l.memos = {text, picture};
    l.oem = true;
    return l;
}

// Cyrillic text without spaces, `n` bytes of Windows-1251.
std::string cyrillic(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>(0xC0 + i % 64);
    return s;
}

std::string memo(const std::string& text) {
    std::string b = text;
    b.resize(64000, ' ');
    return b;
}

std::string picture(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 13 + 5);
    return s;
}

class MemoStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Pager::open(fs_, "/docs.tps", platform::Access::ReadWrite,
                                platform::Share::DenyNone, true, pager_)
                        .ok());
        ASSERT_TRUE(pager_->begin_access().ok());
        memos_ = std::make_unique<RowMemos>(*pager_, kTable, layout_, true);
        // Neighbouring rows whose segments must never be touched.
        ASSERT_TRUE(memos_->store(9, {memo("before"), picture(3)}).ok());
        ASSERT_TRUE(memos_->store(11, {memo("after"), picture(4)}).ok());
    }
    void TearDown() override {
        if (pager_ && pager_->active()) {
            EXPECT_TRUE(pager_->end_access().ok());
        }
    }

    std::set<std::string> records() {
        std::set<std::string> out;
        Cursor at;
        bool found = false;
        EXPECT_TRUE(pager_->first(at, found).ok());
        while (found) {
            out.emplace(at.record_view());
            EXPECT_TRUE(pager_->next(at, found).ok());
        }
        return out;
    }

    // Memo and segment numbers of the records that differ between two states of the file.
    static std::vector<std::pair<int, int>> touched(const std::set<std::string>& a,
                                                    const std::set<std::string>& b) {
        std::set<std::pair<int, int>> out;
        auto collect = [&](const std::set<std::string>& x, const std::set<std::string>& y) {
            for (const std::string& r : x) {
                if (y.count(r)) continue;
                auto key = parse_memo_key(std::string_view(r).substr(0, 12));
                EXPECT_TRUE(key.has_value());
                EXPECT_EQ(key->record, 10u);
                out.emplace(key->memo, key->segment);
            }
        };
        collect(a, b);
        collect(b, a);
        return {out.begin(), out.end()};
    }

    platform::MemoryFileSystem fs_;
    std::unique_ptr<Pager> pager_;
    TableLayout layout_ = documents();
    std::unique_ptr<RowMemos> memos_;
};

TEST_F(MemoStoreTest, StoreReadRewriteOfOneRow) {
    const std::string text = cyrillic(64000);
    const std::string pic = picture(10241);
    ASSERT_TRUE(memos_->store(10, {memo(text), pic}).ok());

    std::vector<StoredSegment> stored;
    ASSERT_TRUE(read_stored_segments(*pager_, kTable, 10, 0, stored).ok());
    ASSERT_EQ(stored.size(), 250u);
    EXPECT_EQ(stored.back().number, 249);
    EXPECT_EQ(stored_bytes(stored), platform::ansi_to_oem(text));  // text kept in CP866
    ASSERT_TRUE(read_stored_segments(*pager_, kTable, 10, 1, stored).ok());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].bytes.substr(4) + stored[1].bytes, pic);  // binary: byte for byte

    std::vector<std::string> contents;
    ASSERT_TRUE(memos_->read(10, contents).ok());
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[0], memo(text));
    EXPECT_EQ(contents[1], pic);

    // A changed tail rewrites only the segments from the change on.
    std::string tail = text;
    std::fill(tail.begin() + 63700, tail.end(), '\xDF');
    auto before = records();
    ASSERT_TRUE(memos_->rewrite(10, {memo(tail), pic}).ok());
    EXPECT_EQ(touched(before, records()), (std::vector<std::pair<int, int>>{{0, 248}, {0, 249}}));
    ASSERT_TRUE(memos_->read(10, contents).ok());
    EXPECT_EQ(contents[0], memo(tail));

    // Emptied: a memo of spaces and a blob of size 0 keep no segments.
    ASSERT_TRUE(memos_->rewrite(10, {std::string(64000, ' '), ""}).ok());
    ASSERT_TRUE(read_stored_segments(*pager_, kTable, 10, 0, stored).ok());
    EXPECT_TRUE(stored.empty());
    ASSERT_TRUE(read_stored_segments(*pager_, kTable, 10, 1, stored).ok());
    EXPECT_TRUE(stored.empty());
    ASSERT_TRUE(memos_->read(10, contents).ok());
    EXPECT_EQ(contents[0], std::string(64000, ' '));
    EXPECT_EQ(contents[1], "");

    // The neighbours are intact.
    ASSERT_TRUE(memos_->read(9, contents).ok());
    EXPECT_EQ(contents[0], memo("before"));
    EXPECT_EQ(contents[1], picture(3));
    ASSERT_TRUE(memos_->read(11, contents).ok());
    EXPECT_EQ(contents[0], memo("after"));
}

TEST_F(MemoStoreTest, WatchedRowSeesAnotherWritersMemoChange) {
    ASSERT_TRUE(
        memos_->store(10, {memo(platform::utf8_to_ansi("первая редакция")), picture(100)}).ok());
    std::vector<std::string> contents, copies;
    ASSERT_TRUE(memos_->read(10, contents, &copies).ok());
    bool changed = true;
    ASSERT_TRUE(memos_->changed_since(10, copies, changed).ok());
    EXPECT_FALSE(changed);
    // A blob change is not part of the compare.
    ASSERT_TRUE(memos_->rewrite(10, {contents[0], picture(200)}).ok());
    ASSERT_TRUE(memos_->changed_since(10, copies, changed).ok());
    EXPECT_FALSE(changed);
    ASSERT_TRUE(
        memos_->rewrite(10, {memo(platform::utf8_to_ansi("вторая редакция")), picture(200)}).ok());
    ASSERT_TRUE(memos_->changed_since(10, copies, changed).ok());
    EXPECT_TRUE(changed);
}

TEST_F(MemoStoreTest, RowWithoutSegmentsReadsEmpty) {
    std::vector<std::string> contents = {"junk", "junk"};
    ASSERT_TRUE(memos_->read(99, contents).ok());
    EXPECT_EQ(contents[0], std::string(64000, ' '));
    EXPECT_EQ(contents[1], "");
}

}  // namespace
}  // namespace fb::tps
