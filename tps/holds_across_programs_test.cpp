// Two programs (two processes) on one file through the operating system's
// files: holds refuse the other program's holds and changes, a watched row
// changed by the other program refuses the put with 89, a timed table lock
// is traced, and every operation ends its access so the other program can
// write between any two operations.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tps/open_table.h"
#include "tps/physical_file.h"
#include "tps/stopping_file_system.h"
#include "tps/table_transaction.h"
#include "tps/test_layouts.h"
#include "tps/trace_log.h"
#include "tps/transaction.h"

namespace fb::tps {
namespace {

int code(const Status& s) {
    return static_cast<int>(s.code);
}

void fill(OpenTable& t, int num, std::string_view name) {
    testing::fill_person(t.buffer(), num, name);
}

int get(OpenTable& t, int num) {
    fill(t, num, "");
    return code(t.get(0));
}

// One direction of talk between the processes: small numbers.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fd), 0); }
    ~Pipe() {
        close(fd[0]);
        close(fd[1]);
    }
    void send(int value) { EXPECT_EQ(write(fd[1], &value, sizeof value), ssize_t(sizeof value)); }
    int receive() {
        int value = -1;
        if (read(fd[0], &value, sizeof value) != ssize_t(sizeof value)) return -1;
        return value;
    }
};

class TwoProcesses : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/fb_holds_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        name_ = dir_ + "/people.tps";
        OpenTable t;
        t.declare(testing::people_with_note());
        ASSERT_EQ(code(t.create(name_)), 0);
        ASSERT_EQ(code(t.open(name_, 0x42)), 0);
        for (int i = 1; i <= 3; ++i) {
            fill(t, i, "n" + std::to_string(i));
            ASSERT_EQ(code(t.add()), 0);
        }
        ASSERT_EQ(code(t.close()), 0);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs `child` in a new process (which dies after 30 seconds at the
    // latest) and returns its exit status.
    template <typename F>
    pid_t start(F child) {
        const pid_t pid = fork();
        if (pid == 0) {
            alarm(30);
            // A file system object of its own: nothing of the parent's lists.
            StoppingFileSystem fs(platform::os_file_system());
            child(fs);
            _exit(0);
        }
        return pid;
    }
    static bool ended_well(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    static std::unique_ptr<OpenTable> opened(platform::FileSystem& fs, const std::string& name) {
        auto t = std::make_unique<OpenTable>(fs);
        t->declare(testing::people_with_note());
        if (!t->open(name, 0x42).ok()) return nullptr;
        return t;
    }

    std::string dir_;
    std::string name_;
};

TEST_F(TwoProcesses, HoldsAndWatchesCross) {
    Pipe to_child, to_parent;
    const pid_t pid = start([&](platform::FileSystem& fs) {
        if (to_child.receive() != 1) _exit(2);
        auto t = opened(fs, name_);
        to_parent.send(t ? 0 : -1);
        if (!t) _exit(3);
        t->hold(1);  // the parent holds row 2: given up after a second
        to_parent.send(get(*t, 2));
        to_parent.send(get(*t, 2));  // reading without a hold is fine
        t->buffer()[4] = 'C';
        to_parent.send(code(t->put()));  // the row is held: 5
        t->watch();
        to_parent.send(get(*t, 3));
        if (to_child.receive() != 2) _exit(4);  // the parent changed row 3
        t->buffer()[4] = 'C';
        to_parent.send(code(t->put()));
        if (to_child.receive() != 3) _exit(5);  // the parent released row 2
        t->hold(1);
        to_parent.send(get(*t, 2));
        t->buffer()[4] = 'C';
        to_parent.send(code(t->put()));
        if (to_child.receive() != 4) _exit(6);
        to_parent.send(code(t->close()));  // gives the hold back
    });
    auto t = opened(platform::os_file_system(), name_);
    ASSERT_TRUE(t);
    t->hold();
    ASSERT_EQ(get(*t, 2), 0);
    to_child.send(1);
    EXPECT_EQ(to_parent.receive(), 0);   // opened
    EXPECT_EQ(to_parent.receive(), 43);  // hold refused
    EXPECT_EQ(to_parent.receive(), 0);   // plain read
    EXPECT_EQ(to_parent.receive(), 5);   // put on a held row
    EXPECT_EQ(to_parent.receive(), 0);   // watched read of row 3
    ASSERT_EQ(get(*t, 3), 0);
    t->buffer()[4] = 'P';
    ASSERT_EQ(code(t->put()), 0);
    to_child.send(2);
    EXPECT_EQ(to_parent.receive(), 89);
    ASSERT_EQ(code(t->release()), 0);
    to_child.send(3);
    EXPECT_EQ(to_parent.receive(), 0);  // the child holds row 2 now
    EXPECT_EQ(to_parent.receive(), 0);  // and changes it
    t->hold(1);
    EXPECT_EQ(get(*t, 2), 43);
    to_child.send(4);
    EXPECT_EQ(to_parent.receive(), 0);
    EXPECT_TRUE(ended_well(pid));
    t->hold(1);
    ASSERT_EQ(get(*t, 2), 0);
    EXPECT_EQ(t->buffer()[4], 'C');
    ASSERT_EQ(get(*t, 3), 0);
    EXPECT_EQ(t->buffer()[4], 'P');  // the watched put stored nothing
}

TEST_F(TwoProcesses, ATimedTableLockGivesUpAndIsTraced) {
    Pipe to_child, to_parent;
    const pid_t pid = start([&](platform::FileSystem& fs) {
        auto t = opened(fs, name_);
        if (!t || !t->lock().ok()) _exit(2);
        to_parent.send(0);
        if (to_child.receive() != 1) _exit(3);
        to_parent.send(code(t->unlock()));
        if (to_child.receive() != 2) _exit(4);
    });
    auto t = opened(platform::os_file_system(), name_);
    ASSERT_TRUE(t);
    ASSERT_EQ(to_parent.receive(), 0);
    std::vector<std::string> lines;
    set_trace_sink([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(code(t->lock(1)), 32);
    set_trace_sink({});
    // Every attempt failed at the byte; every second given up is a line.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("LockFile failed with error ", 0), 0u) << lines.front();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Locking failed with error 32"), lines.end());
    to_child.send(1);
    EXPECT_EQ(to_parent.receive(), 0);
    EXPECT_EQ(code(t->lock(1)), 0);
    to_child.send(2);
    EXPECT_TRUE(ended_well(pid));
}

// Between any two operations of this program the other program writes: no
// operation leaves its access (a reader slot or the writer gate) behind, and
// the next operation sees what the other program stored.
TEST_F(TwoProcesses, EveryOperationEndsItsAccess) {
    Pipe to_child, to_parent;
    const pid_t pid = start([&](platform::FileSystem& fs) {
        auto t = opened(fs, name_);
        if (!t) _exit(2);
        for (int n = 100;; ++n) {
            const int go = to_child.receive();
            if (go != 1) break;
            fill(*t, n, "child");
            to_parent.send(code(t->add()));  // waits for the commit lock: every slot free
        }
    });
    auto t = opened(platform::os_file_system(), name_);
    ASSERT_TRUE(t);
    int child_rows = 0;
    auto child_adds = [&](const char* after) {
        SCOPED_TRACE(after);
        to_child.send(1);
        EXPECT_EQ(to_parent.receive(), 0);
        ++child_rows;
    };
    std::uint32_t count = 0;
    ASSERT_EQ(code(t->set()), 0);
    child_adds("set");
    ASSERT_EQ(code(t->next()), 0);
    child_adds("next");
    ASSERT_EQ(get(*t, 2), 0);
    child_adds("get");
    t->buffer()[4] = 'X';
    ASSERT_EQ(code(t->put()), 0);
    child_adds("put");
    fill(*t, 50, "parent");
    ASSERT_EQ(code(t->add()), 0);
    child_adds("add");
    t->hold(1);
    ASSERT_EQ(get(*t, 1), 0);
    child_adds("held read");
    ASSERT_EQ(code(t->erase()), 0);
    child_adds("erase");
    bool at_end = false;
    ASSERT_EQ(code(t->end_of_table(at_end)), 0);
    child_adds("end test");
    ASSERT_EQ(code(t->records(count)), 0);
    child_adds("records");
    // Each read sees what the other program stored just before it.
    ASSERT_EQ(code(t->records(count)), 0);
    EXPECT_EQ(count, 3u + 1u - 1u + static_cast<std::uint32_t>(child_rows));
    fill(*t, 100 + child_rows - 1, "");
    EXPECT_EQ(code(t->get(0)), 0);
    to_child.send(0);
    EXPECT_TRUE(ended_well(pid));
}

// A change or a delete of a row the other program holds is refused (5 and
// 33), alone, in a transaction over the file and in a transaction over the
// tables; once the hold is given back it goes through. Only the transaction
// over the tables keeps the changed row's byte placed until it ends (the
// other program's hold is refused meanwhile); otherwise nothing is left
// placed and the other program holds the row at once.
TEST_F(TwoProcesses, ChangesRefuseHeldRowsAndPlaceTheirByteOnlyInTableTransactions) {
    enum class Mode { Alone, FileTransaction, TableTransaction };
    struct Case {
        const char* name;
        Mode mode;
        bool erase;
        int row;
        int refused;
        int probe;  // the parent's one-second hold of the row after the change
    };
    const Case cases[] = {
        {"put alone", Mode::Alone, false, 10, 5, 0},
        {"put in a file transaction", Mode::FileTransaction, false, 11, 5, 0},
        {"put in a table transaction", Mode::TableTransaction, false, 12, 5, 43},
        {"erase alone", Mode::Alone, true, 13, 33, 35},
        {"erase in a file transaction", Mode::FileTransaction, true, 14, 33, 0},
        {"erase in a table transaction", Mode::TableTransaction, true, 15, 33, 43},
    };
    {
        auto t = opened(platform::os_file_system(), name_);
        ASSERT_TRUE(t);
        for (const Case& c : cases) {
            fill(*t, c.row, "row");
            ASSERT_EQ(code(t->add()), 0);
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe to_child, to_parent;
        const pid_t pid = start([&](platform::FileSystem& fs) {
            if (to_child.receive() != 1) _exit(2);
            auto t = opened(fs, name_);
            if (!t) _exit(3);
            std::unique_ptr<Transaction> file_tx;
            std::unique_ptr<TableTransaction> table_tx;
            if (c.mode == Mode::FileTransaction) {
                file_tx = std::make_unique<Transaction>(fs);
                if (!file_tx->logout(t->physical_file()->pager()).ok()) _exit(4);
            } else if (c.mode == Mode::TableTransaction) {
                table_tx = std::make_unique<TableTransaction>();
                OpenTable* tables[] = {t.get()};
                if (!table_tx->logout(std::chrono::seconds(2), tables).ok()) _exit(5);
            }
            auto change = [&] {
                const int got = get(*t, c.row);
                if (got != 0) return got;
                t->buffer()[4] = 'C';
                return code(c.erase ? t->erase() : t->put());
            };
            to_parent.send(change());  // the parent holds the row
            if (to_child.receive() != 2) _exit(6);
            to_parent.send(change());  // given back
            if (to_child.receive() != 3) _exit(7);
            int ended = 0;
            if (file_tx) ended = code(file_tx->commit());
            if (table_tx) ended = code(table_tx->commit());
            to_parent.send(ended);
        });
        auto t = opened(platform::os_file_system(), name_);
        ASSERT_TRUE(t);
        t->hold(1);
        ASSERT_EQ(get(*t, c.row), 0);
        to_child.send(1);
        EXPECT_EQ(to_parent.receive(), c.refused);
        ASSERT_EQ(code(t->release()), 0);
        to_child.send(2);
        EXPECT_EQ(to_parent.receive(), 0);
        t->hold(1);
        EXPECT_EQ(get(*t, c.row), c.probe);
        if (c.probe == 0) {
            ASSERT_EQ(code(t->release()), 0);
        }
        to_child.send(3);
        EXPECT_EQ(to_parent.receive(), 0);  // committed
        EXPECT_TRUE(ended_well(pid));
        // What the change stored.
        const int after = get(*t, c.row);
        if (c.erase) {
            EXPECT_EQ(after, 35);
        } else {
            ASSERT_EQ(after, 0);
            EXPECT_EQ(t->buffer()[4], 'C');
        }
    }
}

}  // namespace
}  // namespace fb::tps
