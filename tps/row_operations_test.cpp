// Walks in key order that keep their place between steps: whatever another
// program (a second physical file object) or this program changes between two
// steps, the next step reaches exactly the row a fresh find after (before) the
// last row's entry reaches; gets and walks after a rolled-back transaction
// see the rows as they were.
#include "tps/open_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory_file.h"
#include "tps/table_transaction.h"
#include "tps/test_layouts.h"

namespace fb::tps {
namespace {

using testing::field;

int code(const Status& s) {
    return static_cast<int>(s.code);
}

// LONG number (unique key 0), STRING(120) name (key 1 with duplicates): wide
// enough that a few hundred rows make leaves of entries split and empty out.
constexpr std::size_t kNameSize = 120;
TableLayout wide() {
    TableLayout l;
    l.fields.push_back(field(FieldType::Long, 0, "W:NUM", 4));
    l.fields.push_back(field(FieldType::String, 4, "W:NAME", kNameSize));
    l.record_length = 4 + kNameSize;
    KeyDecl k;
    k.label = "W:KEY";
    k.components = {{0, false}};
    l.keys.push_back(k);
    KeyDecl k2;
    k2.label = "W:BYNAME";
    k2.attributes = key_attr::kDuplicates;
    k2.components = {{1, false}};
    l.keys.push_back(k2);
    return l;
}

std::string name_of(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "n%06d", n);
    return buf;
}

void fill(OpenTable& t, std::int32_t num, const std::string& name) {
    std::string& r = t.buffer();
    r.assign(4 + kNameSize, ' ');
    std::memcpy(r.data(), &num, 4);
    r.replace(4, name.size(), name);
}

std::string name_in(const OpenTable& t) {
    std::string n = const_cast<OpenTable&>(t).buffer().substr(4, kNameSize);
    n.erase(n.find_last_not_of(' ') + 1);
    return n;
}

// The rows as the test expects them: record number -> name. Key 1 orders
// them by name, then by record number.
using Row = std::pair<std::string, std::uint32_t>;
struct Model {
    std::map<std::uint32_t, std::string> rows;
    std::int32_t next_num = 1;

    std::set<Row> ordered() const {
        std::set<Row> out;
        for (const auto& [record, name] : rows)
            out.insert({name, record});
        return out;
    }
    // The records after (before) `from` in key 1 order, as a fresh find reaches them.
    std::vector<std::uint32_t> from(const Row& at, bool forward) const {
        const std::set<Row> all = ordered();
        std::vector<std::uint32_t> out;
        if (forward) {
            for (auto it = all.upper_bound(at); it != all.end(); ++it)
                out.push_back(it->second);
        } else {
            for (auto it = all.lower_bound(at); it != all.begin();)
                out.push_back((--it)->second);
        }
        return out;
    }
};

// One program's changes, made through `t` and noted in the model.
struct Changer {
    OpenTable& t;
    Model& m;

    void add(const std::string& name) {
        fill(t, m.next_num++, name);
        ASSERT_EQ(code(t.add()), 0) << name;
        m.rows[t.current_record()] = name;
    }
    void erase(std::uint32_t record) {
        ASSERT_EQ(code(t.get_record(record)), 0) << record;
        ASSERT_EQ(code(t.erase()), 0) << record;
        m.rows.erase(record);
    }
    void rename(std::uint32_t record, const std::string& name) {
        ASSERT_EQ(code(t.get_record(record)), 0) << record;
        std::int32_t num = 0;
        std::memcpy(&num, t.buffer().data(), 4);
        fill(t, num, name);
        ASSERT_EQ(code(t.put()), 0) << record;
        m.rows[record] = name;
    }
};

// Where the walker stands: its last row, and the rows around it in key order.
struct Place {
    Row at;
    std::vector<std::uint32_t> after, before;
};

struct Case {
    const char* what;
    bool by_this_program;  // the walker's own table changes the file
    std::function<void(Changer&, const Place&)> change;
};

const Case kCases[] = {
    {"nothing changes", false, [](Changer&, const Place&) {}},
    {"rows added before, at and after the position", false,
     [](Changer& c, const Place& p) {
         c.add(name_of(5));               // long before
         c.add(p.at.first);               // the same name: a later record, so after
         c.add(p.at.first + "0");         // right after
         c.add(name_of(3 * 1000 + 7));    // far after
         c.add(p.at.first.substr(0, 6));  // right before
     }},
    {"the current row deleted", false, [](Changer& c, const Place& p) { c.erase(p.at.second); }},
    {"the current and the next rows deleted", false,
     [](Changer& c, const Place& p) {
         c.erase(p.at.second);
         c.erase(p.after.at(0));
     }},
    {"the current row's key moved ahead", false,
     [](Changer& c, const Place& p) { c.rename(p.at.second, name_of(2500)); }},
    {"the current row's key moved back", false,
     [](Changer& c, const Place& p) { c.rename(p.at.second, name_of(1)); }},
    {"the next row's key moved onto the position", false,
     [](Changer& c, const Place& p) { c.rename(p.after.at(0), p.at.first); }},
    {"many rows added right after the position (its leaf splits)", false,
     [](Changer& c, const Place& p) {
         for (int i = 0; i < 120; ++i)
             c.add(p.at.first + "x" + name_of(i));
     }},
    {"the rows around the position deleted (leaves empty out)", false,
     [](Changer& c, const Place& p) {
         for (std::size_t i = 0; i < 60; ++i)
             c.erase(p.after.at(i));
         for (std::size_t i = 0; i < 60; ++i)
             c.erase(p.before.at(i));
     }},
    {"this program adds rows right after the position (its leaf splits)", true,
     [](Changer& c, const Place& p) {
         for (int i = 0; i < 120; ++i)
             c.add(p.at.first + "x" + name_of(i));
     }},
    {"this program deletes the current row and the rows after it", true,
     [](Changer& c, const Place& p) {
         c.erase(p.at.second);
         for (std::size_t i = 0; i < 60; ++i)
             c.erase(p.after.at(i));
     }},
    {"this program moves the current row's key back", true,
     [](Changer& c, const Place& p) { c.rename(p.at.second, name_of(1)); }},
};

class KeptWalkTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(mem_.make_directory("/d").ok()); }

    // A file of `rows` rows named by even numbers 10, 20, ..., opened by two
    // programs: the walker (a per-thread physical file) and the other one.
    void make(platform::FileSystem& fs, const std::string& path, int rows) {
        model_ = Model{};
        {
            OpenTable t(fs);
            t.declare(wide());
            const Status created = t.create(path);
            ASSERT_EQ(code(created), 0) << created.extended_code;
            ASSERT_EQ(code(t.open(path, 0x42)), 0);
            Changer c{t, model_};
            for (int i = 1; i <= rows; ++i)
                c.add(name_of(10 * i));
            ASSERT_EQ(code(t.close()), 0);
        }
        walker_ = std::make_unique<OpenTable>(fs);
        walker_->declare(wide());
        walker_->set_per_thread(true);
        ASSERT_EQ(code(walker_->open(path, 0x42)), 0);
        other_ = std::make_unique<OpenTable>(fs);
        other_->declare(wide());
        ASSERT_EQ(code(other_->open(path, 0x42)), 0);
        ASSERT_NE(walker_->physical_file(), other_->physical_file());
    }

    // The records the walker reaches from here to the end in one direction.
    std::vector<std::uint32_t> walk_on(bool forward) {
        std::vector<std::uint32_t> out;
        for (;;) {
            const Status s = forward ? walker_->next() : walker_->previous();
            if (s.code == Error::RecordNotAvailable) break;
            EXPECT_EQ(code(s), 0);
            if (!s.ok()) break;
            out.push_back(walker_->current_record());
            EXPECT_EQ(name_in(*walker_), model_.rows[walker_->current_record()]);
        }
        return out;
    }

    // Runs one case: the walker steps `steps` rows in a direction, the case
    // changes the file, and the walker goes on to the end.
    void run(const Case& c, bool forward, int steps) {
        SCOPED_TRACE(std::string(c.what) + (forward ? ", forward" : ", backward"));
        ASSERT_EQ(code(walker_->set_key(1)), 0);
        std::uint32_t record = 0;
        for (int i = 0; i < steps; ++i) {
            ASSERT_EQ(code(forward ? walker_->next() : walker_->previous()), 0);
            record = walker_->current_record();
        }
        Place p;
        p.at = {model_.rows.at(record), record};
        p.after = model_.from(p.at, true);
        p.before = model_.from(p.at, false);
        Changer changer{c.by_this_program ? *walker_ : *other_, model_};
        c.change(changer, p);
        if (HasFatalFailure()) return;
        EXPECT_EQ(walk_on(forward), model_.from(p.at, forward));
    }

    platform::MemoryFileSystem mem_;
    Model model_;
    std::unique_ptr<OpenTable> walker_, other_;
};

TEST_F(KeptWalkTest, StepsReachWhatAFreshFindReaches) {
    for (const bool forward : {true, false}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.what);
            make(mem_, "/d/w", 300);
            if (HasFatalFailure()) return;
            run(c, forward, 97);
            if (HasFatalFailure()) return;
            walker_.reset();
            other_.reset();
        }
    }
}

TEST_F(KeptWalkTest, StepsSeeAnotherProgramsCommitsInARealFile) {
    char dir[] = "/tmp/fb_kept_walk_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/w.tps";
    make(platform::os_file_system(), path, 150);
    if (!HasFatalFailure()) {
        // Every change is a commit of its own that the walker's pager learns of
        // only from the file's header.
        run(Case{"mixed changes", false,
                 [](Changer& c, const Place& p) {
                     c.erase(p.at.second);
                     c.add(p.at.first + "0");
                     c.rename(p.after.at(1), name_of(1));
                     c.add(name_of(5));
                 }},
            true, 40);
    }
    walker_.reset();
    other_.reset();
    std::filesystem::remove_all(dir);
}

TEST_F(KeptWalkTest, GetsAndWalksAfterARollbackSeeTheRowsAsTheyWere) {
    make(mem_, "/d/r", 200);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(code(walker_->set_key(1)), 0);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(code(walker_->next()), 0);
    const std::uint32_t record = walker_->current_record();
    const Row at{model_.rows.at(record), record};
    const Model before = model_;
    Row last;
    {
        TableTransaction tx;
        ASSERT_EQ(code(tx.logout(std::chrono::seconds(2), {walker_.get()})), 0);
        Changer c{*walker_, model_};
        const std::vector<std::uint32_t> after = model_.from(at, true);
        for (int i = 0; i < 120; ++i)
            c.add(at.first + "x" + name_of(i));
        c.erase(record);
        c.erase(after.at(0));
        c.rename(after.at(1), name_of(1));
        ASSERT_FALSE(HasFatalFailure());
        // Inside the transaction the walk sees its changes: two steps on from
        // its place it stands on rows added in the transaction.
        const std::vector<std::uint32_t> expected = model_.from(at, true);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(code(walker_->next()), 0);
            ASSERT_EQ(walker_->current_record(), expected.at(i));
        }
        last = {model_.rows.at(walker_->current_record()), walker_->current_record()};
        ASSERT_EQ(before.rows.count(last.second), 0u);
        ASSERT_EQ(code(tx.rollback()), 0);
    }
    model_ = before;
    // The walk goes on after the entry of its last row, which the rollback
    // took away: to the rows as they were.
    EXPECT_EQ(walk_on(true), model_.from(last, true));
    // Gets by the unique key: rows added and rolled back are gone, the rows
    // deleted or changed and rolled back are there as they were.
    for (const auto& [rec, name] : before.rows) {
        std::int32_t num = 0;
        ASSERT_EQ(code(other_->get_record(rec)), 0);
        std::memcpy(&num, other_->buffer().data(), 4);
        fill(*walker_, num, "");
        ASSERT_EQ(code(walker_->get(0)), 0) << rec;
        EXPECT_EQ(walker_->current_record(), rec);
        EXPECT_EQ(name_in(*walker_), name);
    }
    fill(*walker_, before.next_num, "");
    EXPECT_EQ(code(walker_->get(0)), 35);
    // A walk started again, either way, sees exactly the rows from before.
    std::vector<std::uint32_t> all;
    for (const Row& r : model_.ordered())
        all.push_back(r.second);
    ASSERT_EQ(code(walker_->set_key(1)), 0);
    EXPECT_EQ(walk_on(true), all);
    ASSERT_EQ(code(walker_->set_key(1)), 0);
    EXPECT_EQ(walk_on(false), std::vector<std::uint32_t>(all.rbegin(), all.rend()));
}

}  // namespace
}  // namespace fb::tps
