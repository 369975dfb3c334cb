// A change right after a get takes the row as the get converted it only while
// the stored bytes are still those the get read: a row changed in between by
// another program, by another table of this program or by this table's own
// earlier change has its key entries moved from what is stored now, so no
// entry of a name the row no longer has stays behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/codepage.h"
#include "platform/memory_file.h"
#include "tps/integrity.h"
#include "tps/open_table.h"
#include "tps/physical_file.h"
#include "tps/transaction.h"

namespace fb::tps {
namespace {

constexpr const char* kName = "/d/put";
constexpr const char* kFile = "/d/put.TPS";
constexpr std::uint8_t kByNum = 0, kByName = 1;

int code(const Status& s) {
    return static_cast<int>(s.code);
}

FieldDecl field(FieldType type, std::uint16_t offset, const char* label, std::uint16_t size) {
    FieldDecl f;
    f.type = type;
    f.offset = offset;
    f.label = label;
    f.size = size;
    return f;
}

// LONG number (unique key 0), STRING(8) name (key 1 with duplicates), text
// stored in the OEM code page.
TableLayout oem_people() {
    TableLayout l;
    l.fields = {field(FieldType::Long, 0, "P:NUM", 4), field(FieldType::String, 4, "P:NAME", 8)};
    l.record_length = 12;
    KeyDecl by_num;
    by_num.label = "P:KEY";
    by_num.components = {{0, false}};
    KeyDecl by_name;
    by_name.label = "P:BYNAME";
    by_name.attributes = key_attr::kDuplicates;
    by_name.components = {{1, false}};
    l.keys = {by_num, by_name};
    l.oem = true;
    return l;
}

void fill(OpenTable& t, std::int32_t num, const char* name_utf8) {
    std::string r(12, ' ');
    std::memcpy(r.data(), &num, 4);
    const std::string name = platform::utf8_to_ansi(name_utf8);
    r.replace(4, std::min<std::size_t>(name.size(), 8), name.substr(0, 8));
    std::memcpy(t.buffer().data(), r.data(), r.size());
}

void set_name(OpenTable& t, const char* name_utf8) {
    std::string r(t.buffer());
    std::int32_t num = 0;
    std::memcpy(&num, r.data(), 4);
    fill(t, num, name_utf8);
}

// Gets row 7 through `t` and changes its name.
void rename_row_7(OpenTable& t, const char* name_utf8) {
    fill(t, 7, "");
    ASSERT_EQ(code(t.get(kByNum)), 0);
    set_name(t, name_utf8);
    ASSERT_EQ(code(t.put()), 0);
}

// The record number found by name, or 0.
std::uint32_t record_named(OpenTable& t, const char* name_utf8) {
    fill(t, 0, name_utf8);
    const Status s = t.get(kByName);
    if (s.code == Error::RecordNotFound) return 0;
    EXPECT_EQ(code(s), 0);
    return t.current_record();
}

class PutAfterGet : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs_.make_directory("/d").ok());
        table_.declare(oem_people());
        ASSERT_EQ(code(table_.create(kName)), 0);
        ASSERT_EQ(code(table_.open(kName, 0x42)), 0);
        for (std::int32_t n = 1; n <= 30; ++n) {
            fill(table_, n, n == 7 ? "Анна" : "Борис");
            ASSERT_EQ(code(table_.add()), 0);
        }
    }

  public:
    std::unique_ptr<OpenTable> another(bool own_file) {
        auto t = std::make_unique<OpenTable>(fs_);
        t->declare(oem_people());
        t->set_per_thread(own_file);  // own_file: a physical file of its own (another program)
        EXPECT_EQ(code(t->open(kName, 0x42)), 0);
        return t;
    }

  protected:
    void expect_sound_file() {
        std::unique_ptr<Pager> p;
        ASSERT_TRUE(
            Pager::open(fs_, kFile, platform::Access::Read, platform::Share::DenyNone, false, p)
                .ok());
        IntegrityReport r = check_integrity(*p);
        EXPECT_TRUE(r.ok) << r.fault;
        EXPECT_TRUE(p->end_access().ok());
    }

    platform::MemoryFileSystem fs_;
    OpenTable table_{fs_};
};

struct Between {
    const char* name;
    bool in_transaction;
    // What happens to row 7 between this table's get and its put; the name
    // row 7 has once it is done.
    std::function<const char*(PutAfterGet&, OpenTable& ours)> act;
};

TEST_F(PutAfterGet, KeyEntriesFollowTheStoredRowWhateverChangedItBetween) {
    using Act = std::function<const char*(PutAfterGet&, OpenTable & ours)>;
    const Act nothing = [](PutAfterGet&, OpenTable&) { return "Анна"; };
    const Act other_table = [](PutAfterGet& f, OpenTable&) {
        rename_row_7(*f.another(false), "Глеб");
        return "Глеб";
    };
    const Act this_table = [](PutAfterGet&, OpenTable& ours) {
        set_name(ours, "Дина");
        EXPECT_EQ(code(ours.put()), 0);
        return "Дина";
    };
    const Between cases[] = {
        {"nothing", false, nothing},
        {"nothing, in a transaction", true, nothing},
        {"another program renamed it", false,
         [](PutAfterGet& f, OpenTable&) {
             auto other = f.another(true);
             rename_row_7(*other, "Вера");
             EXPECT_EQ(code(other->close()), 0);
             return "Вера";
         }},
        {"another table of this program renamed it", false, other_table},
        {"another table of this program renamed it, in a transaction", true, other_table},
        {"this table renamed it", false, this_table},
        {"this table renamed it, in a transaction", true, this_table},
    };
    std::int32_t round = 0;
    for (const Between& c : cases) {
        SCOPED_TRACE(c.name);
        // Row 7 back to its first name for each case.
        fill(table_, 7, "");
        ASSERT_EQ(code(table_.get(kByNum)), 0);
        set_name(table_, "Анна");
        ASSERT_EQ(code(table_.put()), 0);

        std::unique_ptr<Transaction> tx;
        if (c.in_transaction) {
            tx = std::make_unique<Transaction>(fs_);
            ASSERT_EQ(code(tx->logout(table_.physical_file()->pager())), 0);
        }
        fill(table_, 7, "");
        ASSERT_EQ(code(table_.get(kByNum)), 0);
        const std::uint32_t record = record_named(table_, "Анна");
        ASSERT_NE(record, 0u);
        fill(table_, 7, "");
        ASSERT_EQ(code(table_.get(kByNum)), 0);
        const char* between = c.act(*this, table_);
        set_name(table_, round % 2 == 0 ? "Жанна" : "Зоя");
        ASSERT_EQ(code(table_.put()), 0);
        if (tx) {
            ASSERT_EQ(code(tx->commit()), 0);
        }

        EXPECT_EQ(record_named(table_, round % 2 == 0 ? "Жанна" : "Зоя"), record);
        EXPECT_EQ(record_named(table_, "Анна"), 0u);
        EXPECT_EQ(record_named(table_, between), 0u);
        EXPECT_NE(record_named(table_, "Борис"), 0u);
        expect_sound_file();
        ++round;
    }
}

// A watched row changed by another program in between is refused, and the
// refused change leaves the row and its entries as the other program left
// them; a rolled-back change leaves the next change to move the entries of
// the row as it was before the transaction.
TEST_F(PutAfterGet, RefusedAndRolledBackChangesLeaveTheEntriesOfTheStoredRow) {
    fill(table_, 7, "");
    table_.watch();
    ASSERT_EQ(code(table_.get(kByNum)), 0);
    {
        auto other = another(true);
        rename_row_7(*other, "Вера");
        ASSERT_EQ(code(other->close()), 0);
    }
    set_name(table_, "Жанна");
    EXPECT_EQ(code(table_.put()), static_cast<int>(Error::RecordChanged));
    EXPECT_NE(record_named(table_, "Вера"), 0u);
    EXPECT_EQ(record_named(table_, "Жанна"), 0u);
    EXPECT_EQ(record_named(table_, "Анна"), 0u);

    {
        fill(table_, 7, "");
        ASSERT_EQ(code(table_.get(kByNum)), 0);
        Transaction tx(fs_);
        ASSERT_EQ(code(tx.logout(table_.physical_file()->pager())), 0);
        set_name(table_, "Зоя");
        ASSERT_EQ(code(table_.put()), 0);
        tx.rollback();
    }
    // The stored row is "Вера" again; this table's last image says "Зоя".
    set_name(table_, "Жанна");
    ASSERT_EQ(code(table_.put()), 0);
    EXPECT_NE(record_named(table_, "Жанна"), 0u);
    EXPECT_EQ(record_named(table_, "Вера"), 0u);
    EXPECT_EQ(record_named(table_, "Зоя"), 0u);
    expect_sound_file();
}

}  // namespace
}  // namespace fb::tps
