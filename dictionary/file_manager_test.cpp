/*
 * Exercises FileManager the way windows use it: each test opens files through
 * relation_manager(...).open(), moves records through thread_records(), and checks the result, the
 * message boxes captured by a recording host, and the number of program ends. The fixture gives
 * every test a fresh temporary database folder and replaces program termination with a counter, so
 * fatal messages can be checked without the process stopping. Conflicts with other users are
 * staged in several ways: second threads that build their own managers or hold tps tables
 * directly, a forked process, a file system that injects work between two steps of opening, and
 * bytes altered on disk. Helpers count records with a separate manager so that the thread's own
 * file state is left alone.
 */
#include "dictionary/file_manager.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "dictionary/error_reporter.h"
#include "dictionary/fixed_text.h"
#include "dictionary/globals.h"
#include "dictionary/recording_message_box.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "platform/codepage.h"
#include "tps/table_transaction.h"

namespace fb::dict {
namespace {

// Message texts are compared in the program's ANSI code page, so the UTF-8 literals of the
// expected texts are converted before comparing.
std::string ansi(const char* utf8) {
    return platform::utf8_to_ansi(utf8);
}

class FileManagerTest : public ::testing::Test {
  protected:
    // mkdtemp fills in the XXXXXX of the template in place, so the char array must be writable and
    // its result becomes the test's database folder.
    void SetUp() override {
        char dir[] = "/tmp/fb_managers_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        // The trailing slash matters: file paths are built as this path followed by the file's
        // name, giving names such as dir_ + "/!gtv.tps".
        globals().set_database_path(dir_ + "/");
        ErrorReporter::instance().clear_context();
        // The hook replaces ending the program with a counter, so messages 12, 26, 29 and 42 can
        // be asserted and the test goes on; the previous hook is restored in TearDown.
        previous_hook_ = ErrorReporter::set_terminate_hook([this] { ++ended; });
        // Managers are per thread, so this thread gets its own set before any test calls
        // file_manager() or relation_manager().
        build_thread_managers();
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the managers go first, while the hook and the folder they
        // may still use are in place, and the folder is removed last.
        free_thread_managers();
        ErrorReporter::set_terminate_hook(previous_hook_);
        ErrorReporter::instance().clear_context();
        std::filesystem::remove_all(dir_);
    }

    // Record count of a file, read by a table of its own.
    std::uint32_t count(FileId file) {
        // A manager of its own has its own engine table, so counting neither moves the position of
        // the thread's manager nor opens the file on its behalf.
        FileManager other(file);
        // add_use() stands in for a window's open; without it ensure_open() would report message
        // 42.
        other.add_use();
        EXPECT_TRUE(other.ensure_open());
        std::uint32_t n = 0;
        EXPECT_TRUE(other.table().records(n).ok());
        return n;
    }

    // Prime and save a goods group; its number.
    std::int32_t add_group(const char* name) {
        // prime() puts the next automatic number into the cleared buffer and adds the record at
        // once; insert() then writes the same record back with the name set in between, so the
        // number read afterwards is the saved group's.
        FileManager& gtv = file_manager(FileId::GTV);
        EXPECT_TRUE(gtv.prime());
        thread_records().GTV.set_NAME1(name);
        EXPECT_TRUE(gtv.insert());
        return thread_records().GTV.KOD();
    }

    // fetch(0) reads by the first key using the KOD set just before, and remove() works on the row
    // the manager read last, so the fetch must succeed first or nothing is deleted.
    bool delete_group(std::int32_t kod) {
        thread_records().GTV.set_KOD(kod);
        if (!file_manager(FileId::GTV).fetch(0)) return false;
        return relation_manager(FileId::GTV).remove();
    }

    std::string dir_;
    // boxes is declared before host, so it is constructed first and destroyed after the host that
    // routes messages to it.
    RecordingMessageBox boxes;
    ScopedMessageBoxHost host{boxes};
    int ended = 0;

  private:
    // Kept only to be put back in TearDown, so the counting hook does not outlive the test.
    ErrorReporter::TerminateHook previous_hook_;
};

// Traces the numbering: 1, 2 and 3 are added; after 3 is deleted the highest is 2, so the next is
// 3 again; after 2 is deleted the highest is 3, so the next is 4, leaving 1, 3 and 4, three
// records.
TEST_F(FileManagerTest, NumbersFollowTheHighestAndAreGivenOutAgainAfterADelete) {
    relation_manager(FileId::GTV).open();
    // relation open only counts a use; the table file appears only when the first record operation
    // (prime in add_group) opens it.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/!gtv.tps"));  // opening only counts
    EXPECT_EQ(add_group("one"), 1);
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/!gtv.tps"));
    EXPECT_EQ(add_group("two"), 2);
    EXPECT_EQ(add_group("three"), 3);
    ASSERT_TRUE(delete_group(3));
    EXPECT_EQ(add_group("three again"), 3);
    ASSERT_TRUE(delete_group(2));
    EXPECT_EQ(add_group("four"), 4);
    EXPECT_EQ(count(FileId::GTV), 3u);
    EXPECT_EQ(boxes.count(), 0u);

    // The saved record is the primed one written back, with what the form put in.
    thread_records().GTV.set_KOD(4);
    // Reading number 4 back shows that insert() wrote the form's name into the record prime() had
    // added, rather than adding a second row.
    ASSERT_TRUE(file_manager(FileId::GTV).fetch(0));
    EXPECT_EQ(thread_records().GTV.NAME1().substr(0, 4), "four");
    relation_manager(FileId::GTV).close();
    // The relation close drops the last use, which closes the file physically.
    EXPECT_FALSE(file_manager(FileId::GTV).is_open());
}

// A cancelled prime deletes the record at once, so the next prime hands out the same number 1
// rather than 2.
TEST_F(FileManagerTest, CancelledInsertLeavesNoRecordAndNoGap) {
    relation_manager(FileId::FBD).open();
    FileManager& fbd = file_manager(FileId::FBD);
    ASSERT_TRUE(fbd.prime());
    EXPECT_EQ(thread_records().FBD.KOD(), 1u);
    // The count of 1 right after prime() shows that the record is already in the file before any
    // insert().
    EXPECT_EQ(count(FileId::FBD), 1u);  // the number is taken at once
    fbd.cancel_prime();
    EXPECT_EQ(count(FileId::FBD), 0u);
    ASSERT_TRUE(fbd.prime());
    EXPECT_EQ(thread_records().FBD.KOD(), 1u);
    fbd.memo() = "body text";
    ASSERT_TRUE(fbd.insert());
    EXPECT_EQ(count(FileId::FBD), 1u);
    // Both buffers are cleared before reading back, so the values checked afterwards can only have
    // come from the file.
    thread_records().FBD.clear();
    fbd.memo().clear();
    ASSERT_TRUE(fbd.first(0));
    EXPECT_EQ(thread_records().FBD.KOD(), 1u);
    // Memo text comes back padded, hence trim_right before comparing.
    EXPECT_EQ(trim_right(fbd.memo()), "body text");
    relation_manager(FileId::FBD).close();
}

// SEC has no auto-numbered key, so prime() only clears the buffer, and both insert() calls add
// rows whose KOD is given by hand.
TEST_F(FileManagerTest, DuplicateOfAUniqueKeyNamesTheRegisteredKey) {
    relation_manager(FileId::SEC).open();
    FileManager& sec = file_manager(FileId::SEC);
    SecRecord& r = thread_records().SEC;
    ASSERT_TRUE(sec.prime());  // no auto key: a cleared buffer
    r.set_KOD(1);
    r.set_PAROL("secret");
    ASSERT_TRUE(sec.insert());
    r.set_KOD(2);
    // The second key ignores letter case, so "SECRET" collides with "secret" and the message names
    // that key by its registered name, sec:KEY_2.
    r.set_PAROL("SECRET");  // keys ignore case
    EXPECT_FALSE(sec.insert());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, ansi("Ошибка дублирования в ключе"));
    EXPECT_EQ(boxes.last().text,
              ansi("Добавление этой записи создает дублирование для ключа: sec:KEY_2"));
    r.set_KOD(1);
    r.set_PAROL("other");
    // Here the password differs but KOD 1 repeats, so the message names the first key, sec:KEY_1;
    // neither failing insert adds a row, as the count of 1 shows.
    EXPECT_FALSE(sec.insert());
    EXPECT_NE(boxes.last().text.find("sec:KEY_1"), std::string::npos);
    EXPECT_EQ(count(FileId::SEC), 1u);

    // Users without a password are all accepted.
    r.set_PAROL("");
    // Two rows with an empty password both go in, so an empty value does not count as a duplicate
    // in the second key.
    r.set_KOD(3);
    EXPECT_TRUE(sec.insert());
    r.set_KOD(4);
    EXPECT_TRUE(sec.insert());
    relation_manager(FileId::SEC).close();
}

TEST_F(FileManagerTest, MissingFolderIsMessage12AndEndsTheProgram) {
    // A folder whose parent is missing too: "/!" after a missing folder would
    // name a table of a file called like the folder.
    globals().set_database_path(dir_ + "/no/such/");
    // Opening only counts; first() triggers the physical open, whose create fails because the
    // folder is missing.
    relation_manager(FileId::SEC).open();
    EXPECT_FALSE(file_manager(FileId::SEC).first(0));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, ansi("Ошибка создания файла"));
    // Message 12 names the full path of the table and the engine's error; it is fatal, so ended
    // must become 1.
    EXPECT_EQ(boxes.last().text, ansi("Ошибка: (Path Not Found (3)) создания ") + dir_ +
                                     "/no/such/!sec.tps.  Press OK to end this application");
    EXPECT_EQ(ended, 1);
    // The close still balances the open; the counting hook is the reason the test is still running
    // at this point.
    relation_manager(FileId::SEC).close();
}

TEST_F(FileManagerTest, RecordOperationBeforeAnyWindowOpenedTheFileIsMessage42) {
    // No relation manager opened SBY, so the read must fail with fatal message 42 and leave the
    // record buffer exactly as it was.
    SbyRecord before = thread_records().SBY;
    EXPECT_FALSE(file_manager(FileId::SBY).first(1));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, ansi("Попытка работы с файлом (") + dir_ + "/!sby.tps" +
                                     ansi(") до его открытия") +
                                     "  Press OK to end this application");
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(thread_records().SBY, before);
}

TEST_F(FileManagerTest, ReadsWalkAKeyAndAFailedReadLeavesTheBuffer) {
    relation_manager(FileId::SBY).open();
    FileManager& sby = file_manager(FileId::SBY);
    // key_index matches the label or registered name in any letter case and counts from 0; an
    // unknown key gives -1.
    EXPECT_EQ(sby.key_index("SBY:key2"), 1);
    EXPECT_EQ(sby.key_index("sby:KEY1"), 0);
    EXPECT_EQ(sby.key_index("SBY:key3"), -1);
    EXPECT_EQ(file_manager(FileId::SEC).key_index("sec:KEY_2"), 1);
    SbyRecord& r = thread_records().SBY;
    // Rows are added out of key order (300, 100, 200), so the walk below proves that the reads
    // follow key 1 and not the order of insertion.
    for (const char* nom : {"300", "100", "200"}) {
        ASSERT_TRUE(sby.prime());
        r.set_NOM(nom);
        ASSERT_TRUE(sby.insert());
    }
    ASSERT_TRUE(sby.first(1));
    EXPECT_EQ(r.NOM().substr(0, 3), "100");
    ASSERT_TRUE(sby.next());
    EXPECT_EQ(r.NOM().substr(0, 3), "200");
    // The saved position lets reposition() come back to row 200 after the walk has moved to the
    // last row.
    const std::string at200 = sby.position(1);
    ASSERT_TRUE(sby.next());
    // Stepping past the last row is quiet: no box, error 33, and the buffer keeps row 300.
    ASSERT_FALSE(sby.next());  // end: quiet, buffer kept
    EXPECT_EQ(sby.error(), 33);
    EXPECT_EQ(r.NOM().substr(0, 3), "300");
    ASSERT_TRUE(sby.last(1));
    EXPECT_EQ(r.NOM().substr(0, 3), "300");
    ASSERT_TRUE(sby.reposition(1, at200));
    EXPECT_EQ(r.NOM().substr(0, 3), "200");
    r.set_NOM("150");
    // seek() starts from the buffer's key value 150, which no row has, and lands on the next row
    // in key order, 200.
    ASSERT_TRUE(sby.seek(1));
    EXPECT_EQ(r.NOM().substr(0, 3), "200");
    r.set_NOM("999");
    const SbyRecord before = r;
    // fetch() needs an exact match: 999 gives error 35 and leaves the buffer untouched, unlike
    // seek().
    EXPECT_FALSE(sby.fetch(1));
    EXPECT_EQ(sby.error(), 35);
    EXPECT_EQ(r, before);
    // Counts row reads: first, next, next, the failed next, last, reposition, seek and the failed
    // fetch make 8; position() adds none.
    EXPECT_EQ(sby.reads(), 8u);
    EXPECT_EQ(boxes.count(), 0u);
    relation_manager(FileId::SBY).close();
}

// Steps that skip memos read the rows alone: the memo buffer keeps what it
// held until a whole read of a row fills it, and that read watches the row,
// body included, for its change.
TEST_F(FileManagerTest, StepsSkippingMemosLeaveTheirBuffersAndAWholeReadFillsThem) {
    // FBD has a memo, so its Skip reads both leave the memo buffer alone and do not watch the row.
    relation_manager(FileId::FBD).open();
    FileManager& fbd = file_manager(FileId::FBD);
    for (const char* body : {"first body", "second body", "third body"}) {
        ASSERT_TRUE(fbd.prime());
        fbd.memo() = body;
        ASSERT_TRUE(fbd.insert());
    }
    using Memos = FileManager::Memos;
    // A marker value that no row holds, so any read that filled the memo buffer would be caught by
    // the check in the loop.
    fbd.memo() = "untouched";
    struct Step {
        const char* what;
        std::function<bool()> read;
        std::uint32_t kod;
    } steps[] = {
        {"first", [&] { return fbd.first(0, Memos::Skip); }, 1},
        {"next", [&] { return fbd.next(Memos::Skip); }, 2},
        {"last", [&] { return fbd.last(0, Memos::Skip); }, 3},
        {"previous", [&] { return fbd.previous(Memos::Skip); }, 2},
        {"seek",
         [&] {
             thread_records().FBD.set_KOD(3);
             return fbd.seek(0, Memos::Skip);
         },
         3},
    };
    // SCOPED_TRACE labels each failure with the step's name, since all the steps share one loop
    // body.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.read());
        EXPECT_EQ(thread_records().FBD.KOD(), step.kod);
        EXPECT_EQ(fbd.memo(), "untouched");
    }
    ASSERT_TRUE(fbd.first(0, Memos::Skip));
    ASSERT_TRUE(fbd.next(Memos::Skip));
    const std::string second = fbd.position(0);
    ASSERT_TRUE(fbd.last(0, Memos::Skip));
    // reposition() with the default Read reads row 2 whole, which fills the memo and makes this
    // row the one watched for a later change.
    ASSERT_TRUE(fbd.reposition(0, second));
    EXPECT_EQ(trim_right(fbd.memo()), "second body");

    // The other thread builds its own managers and changes the memo of row 2 after this thread's
    // whole read of it.
    std::thread other([] {
        build_thread_managers();
        relation_manager(FileId::FBD).open();
        thread_records().FBD.set_KOD(2);
        ASSERT_TRUE(file_manager(FileId::FBD).fetch(0));
        file_manager(FileId::FBD).memo() = "theirs";
        EXPECT_TRUE(relation_manager(FileId::FBD).change());
        relation_manager(FileId::FBD).close();
        free_thread_managers();
    });
    other.join();
    fbd.memo() = "mine";
    // The change check includes the memo, so writing "mine" fails with one box, and the buffers
    // are read again, showing "theirs".
    EXPECT_FALSE(relation_manager(FileId::FBD).change());
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(trim_right(fbd.memo()), "theirs");
    fbd.memo() = "mine";
    // After the failed change the row has been read again, so a second try is checked against its
    // current state and succeeds.
    ASSERT_TRUE(relation_manager(FileId::FBD).change());
    thread_records().FBD.set_KOD(2);
    ASSERT_TRUE(fbd.fetch(0));
    EXPECT_EQ(trim_right(fbd.memo()), "mine");
    relation_manager(FileId::FBD).close();
}

// remove(true) asks first; the scripted No returns false and keeps the record, while Yes deletes
// it.
TEST_F(FileManagerTest, DeleteAsksFirstAndNoKeepsTheRecord) {
    relation_manager(FileId::GTV).open();
    add_group("kept");
    thread_records().GTV.set_KOD(1);
    ASSERT_TRUE(file_manager(FileId::GTV).fetch(0));
    boxes.script(MessageButton::No);
    EXPECT_FALSE(relation_manager(FileId::GTV).remove(true));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, ansi("Вы уверены что желаете удалить выделенную запись?"));
    EXPECT_EQ(count(FileId::GTV), 1u);
    boxes.script(MessageButton::Yes);
    EXPECT_TRUE(relation_manager(FileId::GTV).remove(true));
    EXPECT_EQ(count(FileId::GTV), 0u);

    // No relations: deleting an account operations use leaves them alone.
    relation_manager(FileId::SBY).open();
    // JOP's DEB holds the account number 123, yet deleting the SBY row leaves it, since there is
    // no relation between the two files.
    relation_manager(FileId::JOP).open();
    ASSERT_TRUE(file_manager(FileId::SBY).prime());
    thread_records().SBY.set_NOM("123");
    ASSERT_TRUE(file_manager(FileId::SBY).insert());
    ASSERT_TRUE(file_manager(FileId::JOP).prime());
    thread_records().JOP.set_DEB("123");
    ASSERT_TRUE(file_manager(FileId::JOP).insert());
    ASSERT_TRUE(file_manager(FileId::SBY).first(1));
    EXPECT_TRUE(relation_manager(FileId::SBY).remove());
    EXPECT_EQ(count(FileId::SBY), 0u);
    EXPECT_EQ(count(FileId::JOP), 1u);
    relation_manager(FileId::JOP).close();
    relation_manager(FileId::SBY).close();
    relation_manager(FileId::GTV).close();
}

// Sets up one account and reads it on the calling thread's managers.
void read_account(std::uint32_t kod) {
    // fetch(0) reads by the first key with the given KOD, and the read row becomes the one a later
    // change works on; ASSERT_TRUE needs a void function.
    thread_records().SBY.set_KOD(kod);
    ASSERT_TRUE(file_manager(FileId::SBY).fetch(0));
}

TEST_F(FileManagerTest, ChangeOfARecordAnotherThreadChangedIsMessage7AndNotWritten) {
    relation_manager(FileId::SBY).open();
    SbyRecord& r = thread_records().SBY;
    // The prime is the first in the file, so the account gets number 1, which read_account(1) then
    // fetches.
    ASSERT_TRUE(file_manager(FileId::SBY).prime());
    r.set_NAME("original");
    ASSERT_TRUE(file_manager(FileId::SBY).insert());
    read_account(1);

    // A second thread with its own managers reads the same row and changes it first, so this
    // thread's watched copy is stale.
    std::thread other([] {
        build_thread_managers();
        relation_manager(FileId::SBY).open();
        read_account(1);
        thread_records().SBY.set_NAME("theirs");
        EXPECT_TRUE(relation_manager(FileId::SBY).change());
        relation_manager(FileId::SBY).close();
        free_thread_managers();
    });
    other.join();

    r.set_NAME("mine");
    // The change fails with message 7 and is not written; the manager reads the row again, so the
    // buffer now shows the other thread's name.
    EXPECT_FALSE(relation_manager(FileId::SBY).change());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, ansi("Запись была изменена другой рабочей станцией."));
    EXPECT_EQ(r.NAME().substr(0, 6), "theirs");  // read again
    {
        // This manager reads into the same thread record buffer, so the buffer is saved before its
        // fetch and restored after it.
        FileManager other_view(FileId::SBY);  // what the file holds
        other_view.add_use();
        SbyRecord mine = r;
        ASSERT_TRUE(other_view.fetch(0));
        EXPECT_EQ(r.NAME().substr(0, 6), "theirs");
        r = mine;
    }
    // A second try works on the row as it is now.
    r.set_NAME("mine");
    // The buffer now matches the row as it is on disk, so the retry passes the change check.
    EXPECT_TRUE(relation_manager(FileId::SBY).change());
    relation_manager(FileId::SBY).close();
}

TEST_F(FileManagerTest, ChangeOfARecordAnotherProcessChangedIsMessage7AndNotWritten) {
    relation_manager(FileId::JOP).open();
    JopRecord& r = thread_records().JOP;
    ASSERT_TRUE(file_manager(FileId::JOP).prime());
    r.set_NAME("original");
    ASSERT_TRUE(file_manager(FileId::JOP).insert());
    r.set_KOD(1);
    ASSERT_TRUE(file_manager(FileId::JOP).fetch(0));

    // After fork only the calling thread exists in the child, so the child does its work in a new
    // thread with a fresh ThreadManagers.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A fresh thread: its own managers and open files.
        int status = 1;
        std::thread child([&] {
            ThreadManagers own;
            own.relation(FileId::JOP).open();
            thread_records().JOP.set_KOD(1);
            if (own.file(FileId::JOP).fetch(0)) {
                thread_records().JOP.set_NAME("theirs");
                if (own.relation(FileId::JOP).change()) status = 0;
            }
            own.relation(FileId::JOP).close();
        });
        child.join();
        // _exit ends the child without running the test framework's exit handling or the parent's
        // destructors.
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    r.set_NAME("mine");
    // The other process changed the row after this one read it, so the change is refused with a
    // message box and nothing is written.
    EXPECT_FALSE(relation_manager(FileId::JOP).change());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, ansi("Запись не обновляется"));
    relation_manager(FileId::JOP).close();

    // On disk: the other process's change.
    relation_manager(FileId::JOP).open();
    r.clear();
    r.set_KOD(1);
    ASSERT_TRUE(file_manager(FileId::JOP).fetch(0));
    EXPECT_EQ(r.NAME().substr(0, 6), "theirs");
    relation_manager(FileId::JOP).close();
}

// The system's files, with one interleaving forced: after an open that finds
// no file, the next folder test (the first step of the creation that follows)
// runs `between` once.
class InterleavingFileSystem : public platform::FileSystem {
  public:
    std::function<void()> between;

    // Delegates to the real file system and arms the hook when an open without create returns code
    // 2, the missing-file case of the class comment.
    platform::IoStatus open(const std::string& path, platform::Access access, platform::Share share,
                            bool create, std::unique_ptr<platform::File>& out) override {
        const platform::IoStatus io = os_.open(path, access, share, create, out);
        if (!create && io.code == 2) armed_ = true;
        return io;
    }
    bool exists(const std::string& path) override { return os_.exists(path); }
    // The next folder test after arming runs `between` once; armed_ and between are cleared before
    // the call, so a reentrant check made by `between` itself cannot run it again.
    bool is_directory(const std::string& path) override {
        if (armed_ && between) {
            armed_ = false;
            auto run = std::move(between);
            // A moved-from std::function is left in an unspecified state, so it is set to empty
            // here; the test relies on between being empty afterwards.
            between = nullptr;
            run();
        }
        return os_.is_directory(path);
    }
    platform::IoStatus remove(const std::string& path) override { return os_.remove(path); }
    platform::IoStatus rename(const std::string& from, const std::string& to) override {
        return os_.rename(from, to);
    }
    platform::IoStatus copy(const std::string& from, const std::string& to) override {
        return os_.copy(from, to);
    }

  private:
    platform::FileSystem& os_ = platform::os_file_system();
    bool armed_ = false;
};

// The hook runs after late's first open found no file and before its creation, so late must open
// the file another user made instead of replacing it.
TEST_F(FileManagerTest, MissingFileCreatedAndFilledByAnotherUserMeanwhileKeepsItsRecords) {
    InterleavingFileSystem fs;
    fs.between = [this] {
        // Another user finds the file missing too, creates it and saves two groups.
        FileManager other(FileId::GTV);
        other.add_use();
        ASSERT_TRUE(other.ensure_open());
        for (const char* name : {"first", "second"}) {
            ASSERT_TRUE(other.prime());
            thread_records().GTV.set_NAME1(name);
            ASSERT_TRUE(other.insert());
        }
        other.drop_use();
        EXPECT_EQ(count(FileId::GTV), 2u);
    };
    FileManager late(FileId::GTV, fs);
    late.add_use();
    ASSERT_TRUE(late.ensure_open());
    EXPECT_FALSE(fs.between);  // the other user came in between
    std::uint32_t n = 0;
    ASSERT_TRUE(late.table().records(n).ok());
    EXPECT_EQ(n, 2u);
    ASSERT_TRUE(late.prime());
    // Numbering follows the highest record already in the file, so after the other user's 1 and 2
    // the next is 3.
    EXPECT_EQ(thread_records().GTV.KOD(), 3);
    thread_records().GTV.set_NAME1("third");
    ASSERT_TRUE(late.insert());
    late.drop_use();
    EXPECT_EQ(count(FileId::GTV), 3u);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(ended, 0);
}

TEST_F(FileManagerTest, FileTakenWhollyByAnotherUserIsReadOnlyNoticeThenFatal) {
    // Another thread holds the file open with nobody else allowed in.
    relation_manager(FileId::TVR).open();
    // The first open creates the file, so the owner thread below can open an existing file.
    ASSERT_TRUE(file_manager(FileId::TVR).ensure_open());
    relation_manager(FileId::TVR).close();
    std::atomic<bool> taken{false}, done{false};
    std::thread owner([&] {
        tps::OpenTable exclusive;
        exclusive.set_per_thread(true);
        // A table of its own on a separate thread holds the file with mode 0x12, which the comment
        // above says lets nobody else in.
        EXPECT_TRUE(exclusive.open(dir_ + "/!tvr.tps", 0x12).ok());
        taken = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (void)exclusive.close();
    });
    // Busy-waits until the owner holds the file, so the read below certainly meets the refusal.
    while (!taken)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    relation_manager(FileId::TVR).open();
    // Write access is refused first (message 2, read-only notice), then reading is refused as
    // well, which ends in a fatal message: two boxes and one end.
    EXPECT_FALSE(file_manager(FileId::TVR).first(0));
    done = true;
    owner.join();
    ASSERT_EQ(boxes.count(), 2u);
    const auto shown = boxes.boxes();
    EXPECT_EQ(shown[0].title, ansi("Доступ запрещен"));
    EXPECT_EQ(shown[0].text, ansi("Невозможно производить запись в файл ") + dir_ + "/!tvr.tps" +
                                 ansi(" поэтому осуществляется только чтение."));
    EXPECT_EQ(shown[1].title, ansi("Ошибка доступа к файлу"));
    EXPECT_EQ(shown[1].text, ansi("Файл ") + dir_ + "/!tvr.tps" +
                                 ansi(" не может быть открыт.  Ошибка: Access Denied (5).") +
                                 "  Press OK to end this application");
    EXPECT_EQ(ended, 1);
    relation_manager(FileId::TVR).close();
}

TEST_F(FileManagerTest, FileOthersMayOnlyReadIsUsedReadOnlyAndNumberingGivesUpWhenAsked) {
    relation_manager(FileId::PRD).open();
    FileManager& prd = file_manager(FileId::PRD);
    // Creates the file with one record before another table takes it, so the read-only read below
    // has a row to find.
    ASSERT_TRUE(prd.prime());
    ASSERT_TRUE(prd.insert());
    relation_manager(FileId::PRD).close();

    std::atomic<bool> taken{false}, done{false};
    std::thread owner([&] {
        tps::OpenTable writer;
        writer.set_per_thread(true);
        // Mode 0x22 lets others only read, so this manager's open falls back to read-only.
        EXPECT_TRUE(writer.open(dir_ + "/!prd.tps", 0x22).ok());  // others may only read
        taken = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (void)writer.close();
    });
    while (!taken)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    relation_manager(FileId::PRD).open();
    // The read succeeds read-only with just the notice box, and the program goes on.
    EXPECT_TRUE(prd.first(0));
    EXPECT_TRUE(prd.read_only());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, ansi("Доступ запрещен"));
    EXPECT_EQ(ended, 0);

    // Numbering fails three times, then asks; No gives up, Yes starts again.
    boxes.script(MessageButton::Yes);
    boxes.script(MessageButton::No);
    EXPECT_FALSE(prd.prime());
    done = true;
    owner.join();
    ASSERT_EQ(boxes.count(), 3u);
    EXPECT_EQ(boxes.last().title, ansi("Ошибка автоматического увеличения"));
    EXPECT_NE(boxes.last().text.find(ansi("привела к ошибке: ")), std::string::npos);
    EXPECT_FALSE(prd.primed());
    relation_manager(FileId::PRD).close();
    // Counted after the owner has closed: the failed prime left no record, so the file still holds
    // just the first one.
    EXPECT_EQ(count(FileId::PRD), 1u);
}

TEST_F(FileManagerTest, PrimedRecordWrittenByAChangeIsKeptOnCancelAndAnUnsavedOneGoesAtClose) {
    relation_manager(FileId::JOP).open();
    FileManager& jop = file_manager(FileId::JOP);
    JopRecord& r = thread_records().JOP;
    ASSERT_TRUE(jop.prime());
    // A field posted from the form makes the relation manager's change write the primed record
    // back, so cancel_prime() keeps it.
    r.set_R_LONG1(1);  // posted from the form: written back at once
    ASSERT_TRUE(relation_manager(FileId::JOP).change());
    jop.cancel_prime();
    EXPECT_EQ(count(FileId::JOP), 1u);

    ASSERT_TRUE(jop.prime());
    EXPECT_EQ(r.KOD(), 2u);
    // Closing without saving cancels the primed record 2, so the count stays 1 and the next prime
    // hands out 2 again.
    relation_manager(FileId::JOP).close();  // the window went without saving
    EXPECT_EQ(count(FileId::JOP), 1u);
    relation_manager(FileId::JOP).open();
    ASSERT_TRUE(jop.prime());
    EXPECT_EQ(r.KOD(), 2u);
    r.set_R_LONG1(1);
    ASSERT_TRUE(relation_manager(FileId::JOP).change());
    r.set_NAME("saved after posting");
    // insert() after a change writes the same primed record rather than adding another, so the
    // count grows by one only.
    ASSERT_TRUE(jop.insert());  // the final save writes the same record
    EXPECT_EQ(count(FileId::JOP), 2u);

    // Written inside the thread's own transaction: rolled back, the cancel
    // removes the record; committed and kept, the cancel leaves it.
    ASSERT_TRUE(jop.prime());
    EXPECT_EQ(r.KOD(), 3u);
    {
        // The change is written inside a transaction of this thread; after the rollback,
        // cancel_prime() deletes primed record 3, so the count stays 2 and 3 is handed out again.
        tps::TableTransaction tx;
        ASSERT_TRUE(tx.logout(std::chrono::seconds(2), {&jop.table()}).ok());
        r.set_R_LONG1(1);
        ASSERT_TRUE(relation_manager(FileId::JOP).change());
        ASSERT_TRUE(tx.rollback().ok());
    }
    jop.cancel_prime();
    EXPECT_EQ(count(FileId::JOP), 2u);
    ASSERT_TRUE(jop.prime());
    EXPECT_EQ(r.KOD(), 3u);
    {
        tps::TableTransaction tx;
        ASSERT_TRUE(tx.logout(std::chrono::seconds(2), {&jop.table()}).ok());
        r.set_R_LONG1(1);
        ASSERT_TRUE(relation_manager(FileId::JOP).change());
        ASSERT_TRUE(tx.commit().ok());
        // keep_primed() is called after the commit, so the cancel below keeps record 3 and the
        // count becomes 3.
        jop.keep_primed();
    }
    jop.cancel_prime();
    EXPECT_EQ(count(FileId::JOP), 3u);
    EXPECT_EQ(boxes.count(), 0u);
    relation_manager(FileId::JOP).close();
}

TEST_F(FileManagerTest, InsertWithoutPrimingNumbersTheRecordAndNamesAnotherKeysDuplicate) {
    relation_manager(FileId::SBY).open();
    FileManager& sby = file_manager(FileId::SBY);
    SbyRecord& r = thread_records().SBY;
    ASSERT_TRUE(sby.prime());
    r.set_NOM("100");
    ASSERT_TRUE(sby.insert());
    r.clear();
    // insert() without prime() fills in the auto key because KOD is still 0, giving 2 after the
    // primed 1.
    r.set_NOM("200");
    ASSERT_TRUE(sby.insert());
    EXPECT_EQ(r.KOD(), 2u);
    r.clear();
    r.set_NOM("200");
    // The NOM 200 repeats, so the message names the second key as SBY:key2, its label, not a
    // registered name.
    EXPECT_FALSE(sby.insert());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text,
              ansi("Добавление этой записи создает дублирование для ключа: SBY:key2"));
    r.clear();
    // A nonzero KOD is left as given, so the file ends with numbers 1, 2 and 7.
    r.set_KOD(7);  // a number given by hand is kept
    ASSERT_TRUE(sby.insert());
    EXPECT_EQ(r.KOD(), 7u);
    EXPECT_EQ(count(FileId::SBY), 3u);
    relation_manager(FileId::SBY).close();
}

TEST_F(FileManagerTest, ReadOfADamagedFileIsMessage1WithTheCheckNumber) {
    relation_manager(FileId::GTV).open();
    for (int i = 0; i < 3; ++i)
        add_group("group");
    // Another program's commit left every page with a wrong record count.
    const std::string path = dir_ + "/!gtv.tps";
    std::string image;
    {
        std::ifstream in(path, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(image.size(), 512u);
    int damaged = 0;
    // Walks the image in 256-byte steps from offset 512 and alters byte 10 of each step whose
    // first four bytes equal its own offset; damaged counts them, and at least one must be found.
    for (std::size_t at = 512; at + 16 <= image.size(); at += 256) {
        std::uint32_t address = 0;
        std::memcpy(&address, image.data() + at, 4);
        if (address != at) continue;
        ++image[at + 10];
        ++damaged;
    }
    ASSERT_GT(damaged, 0);
    // One byte of the header is altered too before the whole image is written back over the file.
    ++image[0x18];
    {
        // Opening with in as well as out keeps the file from being truncated before the image is
        // written.
        std::ofstream out(path, std::ios::binary | std::ios::in);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
    }
    thread_records().GTV.set_KOD(1);
    const GtvRecord asked = thread_records().GTV;
    // The damaged read fails with engine code 90 and one box, and the buffer still holds the key
    // value asked for.
    EXPECT_FALSE(file_manager(FileId::GTV).fetch(0));
    EXPECT_EQ(file_manager(FileId::GTV).error(), 90);
    EXPECT_EQ(thread_records().GTV, asked);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, ansi("Ошибка доступа к записи"));
    const std::string text = boxes.last().text;
    // rfind with position 0 checks that the text begins with this prefix; the check number in the
    // message is left open.
    EXPECT_EQ(text.rfind(ansi("Ошибка: (Possible data corruption in file ("), 0), 0u) << text;
    EXPECT_NE(text.find(ansi(")) возникла при доступе к файлу ") + path +
                        ansi(".  Возвращаемся к предыдущему окну.")),
              std::string::npos)
        << text;
    relation_manager(FileId::GTV).close();
}

TEST_F(FileManagerTest, ChangeWhoseTransactionCannotStartInTimeIsMessage24) {
    relation_manager(FileId::SBY).open();
    SbyRecord& r = thread_records().SBY;
    ASSERT_TRUE(file_manager(FileId::SBY).prime());
    ASSERT_TRUE(file_manager(FileId::SBY).insert());
    read_account(1);

    // Another thread keeps the file in a transaction of its own.
    std::atomic<bool> taken{false}, done{false};
    // This table is opened with mode 0x42 and held in a transaction started by logout, so the
    // change below cannot start its own transaction in time.
    std::thread other([&] {
        tps::OpenTable t;
        t.set_per_thread(true);
        ASSERT_TRUE(t.open(dir_ + "/!sby.tps", 0x42).ok());
        tps::TableTransaction tx;
        EXPECT_TRUE(tx.logout(std::chrono::seconds(2), {&t}).ok());
        taken = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (void)tx.rollback();
        (void)t.close();
    });
    while (!taken)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    r.set_NAME("mine");
    EXPECT_FALSE(relation_manager(FileId::SBY).change());
    // The change and the remove each fail with their own box, two in all; the last one is the
    // cancelled-transaction message 24.
    EXPECT_FALSE(relation_manager(FileId::SBY).remove());
    done = true;
    other.join();
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().title, ansi("Транзакция отменена"));
    EXPECT_EQ(boxes.last().text.rfind(ansi("Ошибка: ("), 0), 0u);
    EXPECT_NE(boxes.last().text.find(ansi(") невозможно выполнить транзакцию для ") + dir_ +
                                     "/!sby.tps."),
              std::string::npos);
    // Once the file is free the change goes through.
    EXPECT_TRUE(relation_manager(FileId::SBY).change());
    relation_manager(FileId::SBY).close();
}

TEST_F(FileManagerTest, ChangeInsideTheThreadsOwnTransactionIsCommittedOrRolledBackWithIt) {
    relation_manager(FileId::SBY).open();
    SbyRecord& r = thread_records().SBY;
    FileManager& sby = file_manager(FileId::SBY);
    ASSERT_TRUE(sby.prime());
    r.set_NAME("before");
    ASSERT_TRUE(sby.insert());
    read_account(1);
    {
        tps::TableTransaction tx;
        // logout brings this thread's engine table into the transaction, and the change made
        // through the relation manager is rolled back or committed with it.
        ASSERT_TRUE(tx.logout(std::chrono::seconds(2), {&sby.table()}).ok());
        r.set_NAME("rolled back");
        ASSERT_TRUE(relation_manager(FileId::SBY).change());
        ASSERT_TRUE(tx.rollback().ok());
    }
    // Reading back after the rollback shows the old name, so the change was undone along with the
    // transaction.
    read_account(1);
    EXPECT_EQ(r.NAME().substr(0, 6), "before");
    {
        tps::TableTransaction tx;
        ASSERT_TRUE(tx.logout(std::chrono::seconds(2), {&sby.table()}).ok());
        r.set_NAME("committed");
        ASSERT_TRUE(relation_manager(FileId::SBY).change());
        ASSERT_TRUE(tx.commit().ok());
    }
    read_account(1);
    EXPECT_EQ(r.NAME().substr(0, 9), "committed");
    EXPECT_EQ(boxes.count(), 0u);
    relation_manager(FileId::SBY).close();
}

}  // namespace
}  // namespace fb::dict
