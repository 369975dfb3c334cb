/*
 * Checks that each thread gets its own thread_records() set, starting cleared, and that bytes()
 * returns each file's own buffer with that file's record size.
 */
#include "dictionary/thread_records.h"

#include <gtest/gtest.h>

#include <thread>

namespace fb::dict {
namespace {

TEST(ThreadRecords, EachThreadHasItsOwnClearedBuffers) {
    ThreadRecords& mine = thread_records();
    mine.JOP.set_SUMMA_V(42.0);
    mine.SBY.set_NOM("1");
    EXPECT_EQ(&thread_records(), &mine);
    EXPECT_EQ(thread_records().JOP.SUMMA_V(), 42.0);

    // The other thread reads its buffer before writing 7.0, so a zero sum and a blank NOM show it
    // started cleared, while 42.0 staying in mine shows the write did not cross threads.
    const ThreadRecords* other_address = nullptr;
    double other_summa = -1;
    std::string other_nom;
    std::thread t([&] {
        ThreadRecords& other = thread_records();
        other_address = &other;
        other_summa = other.JOP.SUMMA_V();
        other_nom = std::string(other.SBY.NOM());
        other.JOP.set_SUMMA_V(7.0);
    });
    t.join();
    EXPECT_NE(other_address, &mine);
    EXPECT_EQ(other_summa, 0.0);
    EXPECT_EQ(other_nom, "         ");
    EXPECT_EQ(mine.JOP.SUMMA_V(), 42.0);  // untouched by the other thread
    // The thread_local set outlives this test, so it is cleared for later tests on the same
    // thread.
    mine.JOP.clear();
    mine.SBY.clear();
}

TEST(ThreadRecords, BytesByFile) {
    ThreadRecords& r = thread_records();
    for (FileId f : kAllFiles)
        EXPECT_EQ(r.bytes(f).size(), record_size(f)) << prefix(f);
    EXPECT_EQ(r.bytes(FileId::JOP).data(), r.JOP.data());
    EXPECT_EQ(r.bytes(FileId::FNM).data(), r.FNM.data());
    EXPECT_EQ(r.bytes(FileId::SEC).data(), r.SEC.data());
}

}  // namespace
}  // namespace fb::dict
