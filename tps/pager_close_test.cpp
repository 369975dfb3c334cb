// Closing a pager whose commit passed phase 1 inside a transaction that never
// finished: the close gives the changes up (the file keeps its state before
// them) and releases every lock, without waiting on its own commit lock for
// the reader slot it reads the header under.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "tps/integrity.h"
#include "tps/pager.h"
#include "tps/pager_testing.h"

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;

constexpr const char* kPath = "/closing.tps";

TEST(PagerClose, PreparedChangesOfAnUnfinishedTransactionAreGivenUp) {
    for (const Share share : {Share::DenyNone, Share::DenyWrite}) {
        SCOPED_TRACE(static_cast<int>(share));
        platform::MemoryFileSystem fs;
        std::unique_ptr<Pager> p;
        ASSERT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, share, true, p).ok());
        ASSERT_TRUE(p->begin_access().ok());
        ASSERT_TRUE(p->insert(std::string("k1-data"), 2).ok());
        ASSERT_TRUE(p->end_access().ok());

        ASSERT_TRUE(p->begin_access().ok());
        p->set_in_transaction(true);
        ASSERT_TRUE(p->insert(std::string("k2-data"), 2).ok());
        ASSERT_TRUE(p->prepare().ok());
        ASSERT_TRUE(p->close().ok());

        // Another program can commit: no lock of the closed pager is left.
        std::unique_ptr<Pager> next;
        ASSERT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, share, false, next).ok());
        EXPECT_EQ(testing::all_keys(*next), std::vector<std::string>{"k1"});
        ASSERT_TRUE(next->begin_access().ok());
        ASSERT_TRUE(next->insert(std::string("k3-data"), 2).ok());
        ASSERT_TRUE(next->end_access().ok());
        IntegrityReport r = check_integrity(*next);
        EXPECT_TRUE(r.ok) << r.fault;
        EXPECT_EQ(testing::all_keys(*next), (std::vector<std::string>{"k1", "k3"}));
        ASSERT_TRUE(next->close().ok());
    }
}

}  // namespace
}  // namespace fb::tps
