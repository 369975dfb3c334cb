// A write that fails anywhere in an add, put or delete: the operation leaves
// the table as it was, or (once its commit point passed) as it would be after
// it, never half-changed, and the file goes on working.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "tps/open_table.h"
#include "tps/test_layouts.h"

namespace fb::tps {
namespace {

int code(const Status& s) {
    return static_cast<int>(s.code);
}

void fill(OpenTable& t, int num, std::string_view name) {
    testing::fill_person(t.buffer(), num, name);
}

// Rows as "num:name:note" in key order, read by a separate open.
std::vector<std::string> rows_of(platform::FileSystem& fs, const std::string& name) {
    OpenTable t(fs);
    t.declare(testing::people_with_note());
    t.set_per_thread(true);  // a physical file object of its own
    EXPECT_EQ(code(t.open(name, 0x42)), 0);
    std::vector<std::string> out;
    EXPECT_EQ(code(t.set_key(0)), 0);
    while (t.next().ok()) {
        std::int32_t n = 0;
        std::memcpy(&n, t.buffer().data(), 4);
        out.push_back(std::to_string(n) + ":" + t.buffer().substr(4, 8) + ":" + t.memos()[0]);
    }
    return out;
}

struct Operation {
    const char* name;
    std::function<Status(OpenTable&)> run;
};

TEST(FailedWrite, EveryWriteOfAnOperationFailingLeavesBeforeOrAfter) {
    const Operation operations[] = {
        {"add",
         [](OpenTable& t) {
             fill(t, 7, "seven");
             t.memos()[0] = std::string(250, 'n');
             return t.add();
         }},
        {"put",
         [](OpenTable& t) {
             fill(t, 2, "");
             Status s = t.get(0);
             if (!s.ok()) return s;
             t.buffer()[4] = 'Z';
             t.memos()[0] = "changed note";
             return t.put();
         }},
        {"delete",
         [](OpenTable& t) {
             fill(t, 2, "");
             Status s = t.get(0);
             if (!s.ok()) return s;
             return t.erase();
         }},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        std::vector<std::string> before, after;
        std::uint64_t writes = 0;
        for (std::uint64_t fail = 0;; ++fail) {
            platform::MemoryFileSystem fs;
            ASSERT_TRUE(fs.make_directory("/d").ok());
            OpenTable t(fs);
            t.declare(testing::people_with_note());
            ASSERT_EQ(code(t.create("/d/p")), 0);
            ASSERT_EQ(code(t.open("/d/p", 0x42)), 0);
            for (int i = 1; i <= 3; ++i) {
                fill(t, i, "n" + std::to_string(i));
                t.memos()[0] = std::string(100 * i, 'a' + i);
                ASSERT_EQ(code(t.add()), 0);
            }
            before = rows_of(fs, "/d/p");
            const std::uint64_t start = fs.write_count();
            if (fail > 0) fs.fail_write(fail);
            const Status s = op.run(t);
            fs.clear_faults();
            const std::vector<std::string> now = rows_of(fs, "/d/p");
            if (fail == 0) {
                ASSERT_EQ(code(s), 0);
                writes = fs.write_count() - start;
                after = now;
                continue;
            }
            ASSERT_NE(before, after);
            if (s.ok()) {
                EXPECT_EQ(now, after) << "write " << fail << " of " << writes;
            } else {
                EXPECT_TRUE(now == before || now == after) << "write " << fail << " of " << writes;
            }
            // The file goes on working (a table that reported the failed
            // write as 90 is opened again first).
            if (!s.ok()) {
                (void)t.close();
                ASSERT_EQ(code(t.open("/d/p", 0x42)), 0) << "write " << fail;
            }
            fill(t, 50, "later");
            EXPECT_EQ(code(t.add()), 0) << "write " << fail;
            if (fail >= writes) break;
        }
        EXPECT_GT(writes, 2u);
    }
}

}  // namespace
}  // namespace fb::tps
