// A table opened for reading only refuses every write with error 5 and leaves
// the file as it was, also while another table of the same file (sharing its
// physical file, or through a handle of its own) is open for writing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/memory_file.h"
#include "tps/open_table.h"
#include "tps/test_layouts.h"

namespace fb::tps {
namespace {

int code(const Status& s) {
    return static_cast<int>(s.code);
}

class ReadOnlyTableTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs_.make_directory("/d").ok());
        writer_ = table();
        ASSERT_EQ(code(writer_->create(kName)), 0);
        ASSERT_EQ(code(writer_->open(kName, 0x42)), 0);
        for (int i = 1; i <= 3; ++i)
            add(*writer_, i, "w" + std::to_string(i));
        std::string value;
        ASSERT_EQ(code(writer_->send("FLAGS=3", value)), 0);
        reader_ = table();
        // With a handle of its own (another program) or sharing the writer's
        // physical file, which is then open for reading and writing.
        reader_->set_per_thread(GetParam());
        ASSERT_EQ(code(reader_->open(kName, 0x40)), 0);
        ASSERT_EQ(reader_->physical_file() == writer_->physical_file(), !GetParam());
    }

    std::unique_ptr<OpenTable> table() {
        auto t = std::make_unique<OpenTable>(fs_);
        t->declare(testing::people_with_note());
        return t;
    }
    static void add(OpenTable& t, int num, const std::string& name) {
        testing::fill_person(t.buffer(), num, name);
        t.memos()[0] = "note " + name;
        ASSERT_EQ(code(t.add()), 0);
    }
    static void get(OpenTable& t, int num) {
        testing::fill_person(t.buffer(), num, "");
        ASSERT_EQ(code(t.get(0)), 0);
    }
    // Everything the writer sees: rows in record order with their memos,
    // entry counts of both keys and the stored flags.
    std::string dump() {
        std::string out;
        std::uint32_t n = 0;
        EXPECT_EQ(code(writer_->records(n)), 0);
        out += "rows " + std::to_string(n);
        for (std::uint8_t k = 0; k < 2; ++k) {
            EXPECT_EQ(code(writer_->records(k, n)), 0);
            out += " key" + std::to_string(k) + " " + std::to_string(n);
        }
        std::string flags;
        EXPECT_EQ(code(writer_->send("FLAGS", flags)), 0);
        out += " flags " + flags + "\n";
        EXPECT_EQ(code(writer_->set()), 0);
        while (writer_->next().ok())
            out += std::to_string(writer_->current_record()) + ":" + writer_->buffer() + ":" +
                   writer_->memos()[0] + "\n";
        return out;
    }

    static constexpr const char* kName = "/d/books";
    platform::MemoryFileSystem fs_;
    std::unique_ptr<OpenTable> writer_, reader_;
};

TEST_P(ReadOnlyTableTest, EveryWriteIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<Status(OpenTable&)> op;
    };
    const Case cases[] = {
        {"add",
         [](OpenTable& t) {
             testing::fill_person(t.buffer(), 9, "new");
             return t.add();
         }},
        {"append",
         [](OpenTable& t) {
             testing::fill_person(t.buffer(), 9, "new");
             return t.append();
         }},
        {"put",
         [](OpenTable& t) {
             get(t, 2);
             t.buffer()[4] = 'X';
             t.memos()[0] = "changed";
             return t.put();
         }},
        {"put held",
         [](OpenTable& t) {
             t.hold(1);
             get(t, 2);
             t.buffer()[4] = 'X';
             Status s = t.put();
             (void)t.release();
             return s;
         }},
        {"delete",
         [](OpenTable& t) {
             get(t, 3);
             return t.erase();
         }},
        {"empty", [](OpenTable& t) { return t.empty(); }},
        {"build", [](OpenTable& t) { return t.build(); }},
        {"build key", [](OpenTable& t) { return t.build_key(1); }},
        {"pack", [](OpenTable& t) { return t.pack(); }},
        {"set flags",
         [](OpenTable& t) {
             std::string value;
             return t.send("FLAGS=77", value);
         }},
    };
    const std::string before = dump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(code(c.op(*reader_)), 5);
        EXPECT_EQ(dump(), before);
        EXPECT_TRUE(reader_->is_open());
    }

    // The read-only table still reads, and sees what the writer adds.
    std::string flags;
    EXPECT_EQ(code(reader_->send("FLAGS", flags)), 0);
    EXPECT_EQ(flags, "3");
    add(*writer_, 4, "w4");
    get(*reader_, 4);
    EXPECT_EQ(reader_->buffer().substr(4, 2), "w4");
    EXPECT_EQ(testing::trimmed_memo(reader_->memos()[0]), "note w4");
    std::uint32_t n = 0;
    EXPECT_EQ(code(reader_->records(n)), 0);
    EXPECT_EQ(n, 4u);

    // And the writer changes and deletes as before.
    get(*writer_, 1);
    writer_->buffer()[4] = 'Y';
    EXPECT_EQ(code(writer_->put()), 0);
    get(*writer_, 2);
    EXPECT_EQ(code(writer_->erase()), 0);
    get(*reader_, 1);
    EXPECT_EQ(reader_->buffer()[4], 'Y');
    testing::fill_person(reader_->buffer(), 2, "");
    EXPECT_EQ(code(reader_->get(0)), 35);
}

INSTANTIATE_TEST_SUITE_P(OwnHandleOrShared, ReadOnlyTableTest, ::testing::Bool());

}  // namespace
}  // namespace fb::tps
