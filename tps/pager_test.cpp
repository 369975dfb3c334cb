/*
 * Tests the pager against an in-memory file system, through the file "/data.tps". SetUp opens a
 * fresh pager. Each test changes records between begin_access and end_access, then often reopens
 * so that a new pager reads what was committed. Results are read back through keys(), which walks
 * first then next, and through check_integrity. The tests cover the file's layout after a first
 * commit, an empty file left unchanged, another program's commits kept on close, ordered finds and
 * steps, cursors across erasures and commits, rejected changes with their check numbers, the
 * number counter's limit, and separators and released pages in a deeper tree.
 */
#include "tps/pager.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_file.h"
#include "tps/integrity.h"

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;

// A failed check comes back as a FileSystemError whose extended_code carries the check number; the
// streamed text names which expected check did not match.
void expect_check(const Status& s, int check) {
    EXPECT_EQ(s.code, Error::FileSystemError) << "check " << check;
    EXPECT_EQ(s.extended_code, check);
}

// Three bytes: "K", the high byte of i, then its low byte. key_of(258) is 'K',1,2 and comes after
// key_of(257), 'K',1,1; FindsAndStepsInKeyOrder relies on keys sorting as i does.
std::string key_of(int i) {
    std::string k = "K";
    k += static_cast<char>(i >> 8);
    k += static_cast<char>(i);
    return k;
}

class PagerTest : public ::testing::Test {
  protected:
    void SetUp() override { open(); }

    void open() {
        ASSERT_TRUE(
            Pager::open(fs_, "/data.tps", Access::ReadWrite, Share::DenyNone, true, pager_).ok());
    }
    // pager_ is reset before open() refills it, so the next reads go through a new pager with
    // nothing cached from the old one.
    void reopen() {
        ASSERT_TRUE(pager_->close().ok());
        pager_.reset();
        open();
    }
    // The record is key and data joined, and the key length marks where the key ends: put("abc",
    // "12") inserts "abc12" with key length 3. An ASSERT here leaves only this helper, so the
    // calling test goes on after a failed insert.
    void put(const std::string& key, const std::string& data) {
        ASSERT_TRUE(pager_->insert(key + data, key.size()).ok()) << key;
    }
    // first seeks past the empty key, so the empty record is never listed.
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        Cursor c;
        bool found = false;
        EXPECT_TRUE(pager_->first(c, found).ok());
        while (found) {
            out.emplace_back(c.key_view());
            EXPECT_TRUE(pager_->next(c, found).ok());
        }
        return out;
    }
    void expect_sound() {
        IntegrityReport r = check_integrity(*pager_);
        EXPECT_TRUE(r.ok) << r.fault;
    }

    platform::MemoryFileSystem fs_;
    std::unique_ptr<Pager> pager_;
};

TEST_F(PagerTest, NewFileAfterFirstCommitIsHeaderAndOneLeaf) {
    ASSERT_TRUE(pager_->begin_access().ok());
    put("abc", "12");
    ASSERT_TRUE(pager_->end_access().ok());
    reopen();  // closing truncates what lies beyond the zones (the commit's shadow copy)
    const std::vector<std::uint8_t> file = fs_.contents("/data.tps");
    // A 512-byte header plus one 256-byte page; the commit's shadow copy is gone because the close
    // trimmed it.
    ASSERT_EQ(file.size(), 512u + 256u);
    EXPECT_EQ(file[0x0E], 0x74);
    EXPECT_EQ(file[0x1C], 0);       // root is page 0
    EXPECT_EQ(file[0x110 + 4], 1);  // zone 1 ends at unit 1
    const std::uint8_t* page = file.data() + 512;
    EXPECT_EQ(page[0] | page[1] << 8, 512);  // its address
    // The count includes the empty record, which every file holds, as well as "abc12".
    EXPECT_EQ(page[10], 2);                  // two records
    EXPECT_EQ(page[12], 0);                  // a leaf
    const std::vector<std::uint8_t> stream(page + 13, page + 13 + 15);
    const std::vector<std::uint8_t> expected = {0xC0, 0, 0,   0,   0,   0xC0, 5,  0,
                                                3,    0, 'a', 'b', 'c', '1',  '2'};
    EXPECT_EQ(stream, expected);
    EXPECT_EQ(page[28], 0xB0);
    expect_sound();
}

TEST_F(PagerTest, EmptyFileStaysEmptyWithoutChanges) {
    ASSERT_TRUE(pager_->begin_access().ok());
    ASSERT_TRUE(pager_->end_access().ok());
    reopen();
    // With no change, nothing was written, so the file stays at zero bytes.
    EXPECT_TRUE(fs_.contents("/data.tps").empty());
}

// Closing tidies the end of the file (what lies beyond the zones) only while
// the file's header is the one the closing pager holds: another program's
// commits since this pager last looked stay.
TEST_F(PagerTest, ClosingAfterAnotherProgramsCommitsKeepsThem) {
    ASSERT_TRUE(pager_->begin_access().ok());
    put(key_of(0), "first");
    ASSERT_TRUE(pager_->end_access().ok());
    std::unique_ptr<Pager> other;
    ASSERT_TRUE(
        Pager::open(fs_, "/data.tps", Access::ReadWrite, Share::DenyNone, false, other).ok());
    ASSERT_TRUE(other->begin_access().ok());
    for (int i = 1; i < 600; ++i)
        ASSERT_TRUE(other->insert(key_of(i) + std::string(100, 'o'), 3).ok());
    ASSERT_TRUE(other->end_access().ok());
    // This pager has not looked at the file since the other one grew it.
    reopen();
    // Key 0 from this pager plus keys 1 to 599 from the other one.
    EXPECT_EQ(keys().size(), 600u);
    ASSERT_TRUE(pager_->end_access().ok());
    ASSERT_TRUE(other->close().ok());
    ASSERT_TRUE(pager_->begin_access().ok());
    put(key_of(700), "late");
    ASSERT_TRUE(pager_->end_access().ok());
    reopen();
    // The late record joins the 600: the other program's records outlived both closes.
    EXPECT_EQ(keys().size(), 601u);
    expect_sound();
}

TEST_F(PagerTest, FindsAndStepsInKeyOrder) {
    ASSERT_TRUE(pager_->begin_access().ok());
    for (int i = 0; i < 2000; i += 2)
        put(key_of(i), std::string(i % 50, 'd'));
    Cursor c;
    bool found = false;
    ASSERT_TRUE(pager_->find_exact(key_of(100), c, found).ok());
    ASSERT_TRUE(found);
    // 100 % 50 is 0, so the record carries no data bytes.
    EXPECT_EQ(c.data_view(), std::string(0, 'd'));
    ASSERT_TRUE(pager_->find_exact(key_of(101), c, found).ok());
    EXPECT_FALSE(found);
    ASSERT_TRUE(pager_->find_after(key_of(101), c, found).ok());
    EXPECT_EQ(c.key_view(), key_of(102));
    ASSERT_TRUE(pager_->find_after(key_of(102), c, found).ok());
    EXPECT_EQ(c.key_view(), key_of(104));
    ASSERT_TRUE(pager_->find_at_or_after(key_of(104), c, found).ok());
    EXPECT_EQ(c.key_view(), key_of(104));
    ASSERT_TRUE(pager_->find_before(key_of(104), c, found).ok());
    EXPECT_EQ(c.key_view(), key_of(102));
    // key_of(0) is the smallest stored key, and only the empty record lies before it.
    ASSERT_TRUE(pager_->find_before(key_of(0), c, found).ok());
    EXPECT_FALSE(found) << "the empty record is never reported";
    ASSERT_TRUE(pager_->find_before(std::string_view(), c, found).ok());
    EXPECT_FALSE(found);
    ASSERT_TRUE(pager_->find_after(key_of(1998), c, found).ok());
    EXPECT_FALSE(found);
    ASSERT_TRUE(pager_->last(c, found).ok());
    EXPECT_EQ(c.key_view(), key_of(1998));
    int expect = 1998;
    while (found) {
        ASSERT_EQ(c.key_view(), key_of(expect));
        expect -= 2;
        ASSERT_TRUE(pager_->previous(c, found).ok());
    }
    // Stepping back from 1998 to 0 by twos visits 1000 keys and leaves expect at -2.
    EXPECT_EQ(expect, -2);
    ASSERT_TRUE(pager_->end_access().ok());
    reopen();
    std::vector<std::string> all = keys();
    ASSERT_EQ(all.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(all[i], key_of(2 * i));
    expect_sound();
}

TEST_F(PagerTest, CursorSurvivesChangesAndCommits) {
    ASSERT_TRUE(pager_->begin_access().ok());
    for (int i = 0; i < 600; ++i)
        put(key_of(i), "x");
    Cursor c;
    bool found = false;
    ASSERT_TRUE(pager_->find_exact(key_of(10), c, found).ok());
    ASSERT_TRUE(pager_->erase(key_of(11)).ok());
    ASSERT_TRUE(pager_->commit().ok());
    // The commit moved the generation, so next re-seeks after key_of(10); with 11 erased, it lands
    // on 12.
    ASSERT_TRUE(pager_->next(c, found).ok());
    ASSERT_TRUE(found);
    EXPECT_EQ(c.key_view(), key_of(12));
    ASSERT_TRUE(pager_->erase(key_of(12)).ok());
    // The cursor's key 12 is gone, so previous seeks before it and skips the erased 11.
    ASSERT_TRUE(pager_->previous(c, found).ok());
    EXPECT_EQ(c.key_view(), key_of(10));
    ASSERT_TRUE(pager_->end_access().ok());
}

TEST_F(PagerTest, ChecksOfChanges) {
    // Outside an access nothing changes.
    expect_check(pager_->insert(std::string_view("a"), 1), 1194);
    expect_check(pager_->erase(std::string_view("a")), 1203);
    std::uint32_t n = 0;
    expect_check(pager_->issue_number(n), 1163);

    ASSERT_TRUE(pager_->begin_access().ok());
    put("a", "1");
    // "a" is already there; a key length of 1 makes "a2" a record with key "a".
    expect_check(pager_->insert(std::string_view("a2"), 1), 706);
    expect_check(pager_->insert(std::string_view(""), 0), 706);  // the empty record exists
    expect_check(pager_->erase(std::string_view("b")), 780);
    expect_check(pager_->erase(std::string_view("")), 780);
    expect_check(pager_->insert(std::string(15094, 'x'), 4), 824);
    expect_check(pager_->insert(std::string("k"), 2), 824);  // key part longer than the record
    // The largest record that can stand alone in a page: 13 + 15076 + 5 = 15094.
    EXPECT_TRUE(pager_->insert("big" + std::string(15073, 'x'), 3).ok());
    const std::string too_big = "bih" + std::string(15074, 'x');
    expect_check(pager_->insert(too_big, 3), 1364);
    // A key must fit an index page beside the empty separator: 13 + 9 + K + 9.
    expect_check(pager_->insert(std::string(15064, 'y'), 15064), 1364);
    EXPECT_TRUE(pager_->insert(std::string(15063, 'y'), 15063).ok());
    ASSERT_TRUE(pager_->end_access().ok());
    reopen();
    // Keys come back ordered by their bytes: 'a' < 'b' < 'y'.
    EXPECT_EQ(keys(), (std::vector<std::string>{"a", "big", std::string(15063, 'y')}));
    expect_sound();
}

TEST_F(PagerTest, NumberCounterStopsAfterTopByte253) {
    ASSERT_TRUE(pager_->begin_access().ok());
    std::uint32_t n = 0;
    ASSERT_TRUE(pager_->issue_number(n).ok());
    EXPECT_EQ(n, 1u);
    // Set just below the limit: the next issue gives 0xFDFFFFFF, and the issue after that is
    // refused with 1173.
    ASSERT_TRUE(pager_->set_last_number(0xFDFFFFFE).ok());
    ASSERT_TRUE(pager_->issue_number(n).ok());
    EXPECT_EQ(n, 0xFDFFFFFFu);
    expect_check(pager_->issue_number(n), 1173);
    ASSERT_TRUE(pager_->end_access().ok());
    reopen();
    EXPECT_EQ(pager_->header().last_number, 0xFDFFFFFFu);
    const std::vector<std::uint8_t> file = fs_.contents("/data.tps");
    // The header stores the counter's top byte first: 0xFD at 0x14, down to 0xFF at 0x17.
    EXPECT_EQ(file[0x14], 0xFD);  // big-endian
    EXPECT_EQ(file[0x17], 0xFF);
}

// A tree of three levels at least, built from records of 300 bytes.
class PagerTreeTest : public PagerTest {
  protected:
    void build(int n) {
        ASSERT_TRUE(pager_->begin_access().ok());
        for (int i = 0; i < n; ++i)
            put(key_of(i), std::string(300, static_cast<char>('a' + i % 26)));
        ASSERT_TRUE(pager_->end_access().ok());
    }
    // The root's children, and the first keys of the leaves under the root's
    // first index child.
    const Page* page(PageNo n) {
        // Null if the page cannot be read, after a failed expectation.
        const Page* p = nullptr;
        EXPECT_TRUE(pager_->inspect_page(n, p).ok());
        return p;
    }
};

TEST_F(PagerTreeTest, DeletingAFirstRecordReplacesTheSeparator) {
    build(200);
    const Page* root = page(pager_->header().root_page);
    ASSERT_GE(root->level, 1);
    // Find a leaf that is not the first: the second child down the left edge.
    PageNo parent_no = pager_->header().root_page;
    const Page* parent = root;
    // Walks down the left edge of the tree to the index page just above the leaves, whose second
    // child is a leaf that is not the first.
    while (parent->level > 1) {
        parent_no = parent->child(0);
        parent = page(parent_no);
    }
    ASSERT_GE(parent->count(), 2u);
    const std::string sep(reinterpret_cast<const char*>(parent->key(1).data()),
                          parent->key(1).size());
    const PageNo leaf_no = parent->child(1);
    const Page* leaf = page(leaf_no);
    const std::string first(reinterpret_cast<const char*>(leaf->key(0).data()),
                            leaf->key(0).size());
    const std::string second(reinterpret_cast<const char*>(leaf->key(1).data()),
                             leaf->key(1).size());
    // After the build, the separator equals the first key of the leaf beneath it.
    EXPECT_EQ(sep, first);

    ASSERT_TRUE(pager_->begin_access().ok());
    // Erasing that first key must raise the separator to the leaf's new first key.
    ASSERT_TRUE(pager_->erase(first).ok());
    ASSERT_TRUE(pager_->end_access().ok());
    reopen();
    parent = page(parent_no);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(parent->key(1).data()), parent->key(1).size()),
        second);
    expect_sound();
}

TEST_F(PagerTreeTest, EmptiedLeavesAreReleasedAndZonesStayDense) {
    build(400);
    const std::uint64_t before = fs_.contents("/data.tps").size();
    // Delete a stretch in the middle: whole leaves empty out.
    ASSERT_TRUE(pager_->begin_access().ok());
    for (int i = 100; i < 300; ++i)
        ASSERT_TRUE(pager_->erase(key_of(i)).ok());
    ASSERT_TRUE(pager_->end_access().ok());
    reopen();
    const std::uint64_t after = fs_.contents("/data.tps").size();
    // Half of the 400 records go, and the file must shrink below two thirds of its earlier size.
    EXPECT_LT(after, before * 2 / 3) << "released pages give their space back";
    expect_sound();
    std::vector<std::string> all = keys();
    ASSERT_EQ(all.size(), 200u);
    EXPECT_EQ(all[99], key_of(99));
    // Keys 100 to 299 are gone, so position 100 now holds key 300.
    EXPECT_EQ(all[100], key_of(300));

    // Everything but the empty record goes: one leaf remains.
    ASSERT_TRUE(pager_->begin_access().ok());
    for (const std::string& k : all)
        ASSERT_TRUE(pager_->erase(k).ok());
    ASSERT_TRUE(pager_->end_access().ok());
    reopen();
    EXPECT_TRUE(keys().empty());
    // Pages are never merged: what is left is the left edge of the tree.
    IntegrityReport r = check_integrity(*pager_);
    EXPECT_TRUE(r.ok) << r.fault;
    // One page per level remains, so the page count equals the height.
    EXPECT_EQ(r.pages, static_cast<std::size_t>(r.height));
    // The 512-byte header plus 256 bytes for each page left.
    EXPECT_EQ(fs_.contents("/data.tps").size(), 512u + 256u * r.pages);
}

}  // namespace
}  // namespace fb::tps
