/*
 * Tests component-list parsing and indexes built on request through an open table. A case table
 * drives parse_index_components over a layout extended with an array field and a 4000-byte field.
 * A fixture creates a table of six people rows whose key 2 is declared without components, then
 * walks key 2 to show what a build, a filter, a later add or erase, a second open table, a reopen,
 * and a refused or cancelled build each leave behind.
 */
#include "tps/request_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "tps/current_error.h"
#include "tps/open_table.h"
#include "tps/test_layouts.h"

namespace fb::tps {
namespace {

// Compares codes as ints so expectations can be written as the plain numbers 76, 75, 80, 93 and 5.
int code(const Status& s) {
    return static_cast<int>(s.code);
}

TEST(IndexComponentList, Cases) {
    // After the two pushes below, ARR is field 2 and BIG is field 3, as the expected components in
    // the cases show.
    TableLayout layout = testing::people_with_note();  // P:NUM LONG, P:NAME STRING(8)
    FieldDecl arr = testing::field(FieldType::Long, 12, "P:ARR", 8);
    // Two elements make ARR an array field, which the parser refuses with 75 even though its label
    // matches.
    arr.elements = 2;
    layout.fields.push_back(arr);
    layout.fields.push_back(testing::field(FieldType::String, 20, "P:BIG", 4000));
    struct Case {
        const char* list;
        int error;
        std::vector<std::pair<int, bool>> components;  // field, descending
    };
    // "NAME NUM" fails because a blank is not a separator: the whole item is one label that names
    // no field. "BIG,BIG" fails on length, since a field named twice counts its size twice.
    const Case cases[] = {
        {"P:NAME", 0, {{1, false}}},
        {"name", 0, {{1, false}}},
        {"p:Num", 0, {{0, false}}},
        {" -P:NUM , + name ", 0, {{0, true}, {1, false}}},
        {"NAME,-NAME", 0, {{1, false}, {1, true}}},
        {"BIG", 0, {{3, false}}},
        {"", 76, {}},
        {"   ", 76, {}},
        {"P:NAME,", 76, {}},
        {",P:NAME", 76, {}},
        {"P:NAME,,NUM", 76, {}},
        {"-", 76, {}},
        {"P:NOPE", 76, {}},
        {"X:NAME", 76, {}},
        {"NAME NUM", 76, {}},
        {"BIG,BIG", 76, {}},  // 8000 bytes of components
        {"P:ARR", 75, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<KeyComponent> out;
        EXPECT_EQ(code(parse_index_components(layout, c.list, out)), c.error);
        if (c.error != 0) continue;
        ASSERT_EQ(out.size(), c.components.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].field, c.components[i].first);
            EXPECT_EQ(out[i].descending, c.components[i].second);
        }
    }
}

// people_with_note() with key 2 an index declared without components.
TableLayout with_request_index() {
    TableLayout l = testing::people_with_note();
    KeyDecl k;
    k.label = "P:ONREQUEST";
    // A dynamic index with no declared components is the only kind build_index accepts; key 0,
    // which has declared components, is refused with 80 below.
    k.attributes = key_attr::kDynamicIndex | key_attr::kDuplicates;
    l.keys.push_back(k);
    return l;
}

class RequestIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t_ = open_table();
        ASSERT_EQ(code(t_->create("/r.tps")), 0);
        ASSERT_EQ(code(t_->open("/r.tps", 0x42)), 0);
        // Rows are added out of number order, so any order a walk shows comes from key 2 and not
        // from insertion.
        const std::pair<int, const char*> rows[] = {{3, "b"}, {1, "a"}, {4, "b"},
                                                    {2, "c"}, {6, "a"}, {5, "b"}};
        for (const auto& [n, name] : rows) {
            testing::fill_person(t_->buffer(), n, name);
            ASSERT_EQ(code(t_->add()), 0);
        }
    }
    std::unique_ptr<OpenTable> open_table() {
        auto t = std::make_unique<OpenTable>(fs_);
        t->declare(with_request_index());
        return t;
    }
    // "name:number" of each row in key 2's order.
    static std::string walk(OpenTable& t) {
        // Each entry is written as the first byte of the name (offset 4) followed by the 4-byte
        // number at the buffer's start; for example, row 6 named "a" gives "a6 ".
        std::string out;
        EXPECT_EQ(code(t.set_key(2)), 0);
        while (code(t.next()) == 0) {
            std::int32_t v = 0;
            std::memcpy(&v, t.buffer().data(), 4);
            out += t.buffer().substr(4, 1) + std::to_string(v) + " ";
        }
        return out;
    }

    platform::MemoryFileSystem fs_;
    std::unique_ptr<OpenTable> t_;
};

TEST_F(RequestIndexTest, BuiltByItsComponentListAndFilterAndWalkedLikeAnyKey) {
    // Before any build the dynamic key has no entries, so the walk yields nothing.
    EXPECT_EQ(walk(*t_), "");  // never built: no entries
    ASSERT_EQ(code(t_->build_index(2, "-P:NUM")), 0);
    EXPECT_EQ(walk(*t_), "a6 b5 b4 b3 c2 a1 ");
    ASSERT_EQ(code(t_->build_index(2, "NAME, -NUM")), 0);
    // The second build replaces the first. Names ascend, and within a name the numbers descend: a6
    // a1, then b5 b4 b3, then c2.
    EXPECT_EQ(walk(*t_), "a6 a1 b5 b4 b3 c2 ");
    std::uint32_t n = 0;
    ASSERT_EQ(code(t_->records(std::uint8_t{2}, n)), 0);
    EXPECT_EQ(n, 6u);

    // Only the rows the filter accepts.
    ASSERT_EQ(code(t_->build_index(2, "NUM",
                                   [](const std::string& image) {
                                       std::int32_t v = 0;
                                       std::memcpy(&v, image.data(), 4);
                                       return v % 2 == 0;
                                   })),
              0);
    EXPECT_EQ(walk(*t_), "c2 b4 a6 ");
    ASSERT_EQ(code(t_->records(std::uint8_t{2}, n)), 0);
    EXPECT_EQ(n, 3u);
    // Get and positioned walks by the index's value.
    testing::fill_person(t_->buffer(), 4, "");
    // get(2) looks up by the number placed in the buffer: 4 finds the row named "b".
    ASSERT_EQ(code(t_->get(2)), 0);
    EXPECT_EQ(t_->buffer().substr(4, 1), "b");
    testing::fill_person(t_->buffer(), 3, "");
    // Value 3 has no entry (only evens were indexed), so the positioned walk's first next() lands
    // on 4.
    ASSERT_EQ(code(t_->set_key_value(2)), 0);
    ASSERT_EQ(code(t_->next()), 0);
    std::int32_t v = 0;
    std::memcpy(&v, t_->buffer().data(), 4);
    EXPECT_EQ(v, 4);

    // Not kept current: a new row is missing until the next build, a deleted one passed over.
    testing::fill_person(t_->buffer(), 8, "d");
    ASSERT_EQ(code(t_->add()), 0);
    testing::fill_person(t_->buffer(), 4, "");
    ASSERT_EQ(code(t_->get(2)), 0);
    ASSERT_EQ(code(t_->erase()), 0);
    // Row 8, added after the build, is missing, and row 4, erased, is passed over; only c2 and a6
    // remain.
    EXPECT_EQ(walk(*t_), "c2 a6 ");

    // The index is this open table's own: not in the file, gone when the table closes.
    auto other = open_table();
    ASSERT_EQ(code(other->open("/r.tps", 0x42)), 0);
    // A second open table of the same file sees no entries, and neither does the first one after a
    // close and reopen.
    EXPECT_EQ(walk(*other), "");
    ASSERT_EQ(code(other->close()), 0);
    ASSERT_EQ(code(t_->close()), 0);
    ASSERT_EQ(code(t_->open("/r.tps", 0x42)), 0);
    EXPECT_EQ(walk(*t_), "");
}

TEST_F(RequestIndexTest, RefusalsLeaveTheIndexBuiltBefore) {
    ASSERT_EQ(code(t_->build_index(2, "NUM")), 0);
    const std::string built = walk(*t_);
    // Ascending by number only, which is the state every refusal below must leave intact.
    ASSERT_EQ(built, "a1 c2 b3 b4 b5 a6 ");
    struct Case {
        std::uint8_t key;
        const char* list;
        int expected;
    };
    const Case cases[] = {
        {2, "P:NOPE", 76},
        {2, "", 76},
        {0, "NUM", 80},  // a key with declared components
        {7, "NUM", 80},  // no such key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const Status s = t_->build_index(c.key, c.list);
        EXPECT_EQ(code(s), c.expected);
        // The failing call also records its code as the current error.
        EXPECT_EQ(current_error().code, code(s));
        EXPECT_EQ(walk(*t_), built);
    }
    // A cancelled build.
    t_->build_settings().progress_every = 1;
    // A progress callback that returns false on every step cancels the build with 93, and the
    // earlier index survives.
    t_->build_settings().progress = [](int) { return false; };
    EXPECT_EQ(code(t_->build_index(2, "-NUM")), 93);
    EXPECT_EQ(walk(*t_), built);
    t_->build_settings().progress = {};
    // A plain build of the key leaves it alone.
    ASSERT_EQ(code(t_->build_key(2)), 0);
    EXPECT_EQ(walk(*t_), built);

    // Opened for reading only.
    auto reader = open_table();
    ASSERT_EQ(code(reader->open("/r.tps", 0x40)), 0);
    // With the table opened for reading only, a build is refused with 5.
    EXPECT_EQ(code(reader->build_index(2, "NUM")), 5);
    ASSERT_EQ(code(reader->close()), 0);
}

}  // namespace
}  // namespace fb::tps
