// Helpers shared by the pager's tests: another program's change to the same
// file, and the keys a pager reads.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tps/pager.h"

namespace fb::tps::testing {

// A status as one number: its error code and its check, for comparing the
// outcomes of two pagers.
inline int code(const Status& s) {
    return static_cast<int>(s.code) * 10000 + s.extended_code;
}

// Opens path as another program would (read/write, deny none), runs change
// inside one access of its own and closes it; the first failure is returned.
inline Status as_other_program(platform::FileSystem& fs, const std::string& path,
                               const std::function<Status(Pager&)>& change) {
    std::unique_ptr<Pager> other;
    FB_TRY(Pager::open(fs, path, platform::Access::ReadWrite, platform::Share::DenyNone, false,
                       other));
    FB_TRY(other->begin_access());
    Status s = change(*other);
    Status e = other->end_access();
    FB_TRY(s);
    FB_TRY(e);
    return other->close();
}

// The key parts of every record, in order, read by a pager outside an access,
// which then ends its read.
inline std::vector<std::string> all_keys(Pager& p) {
    std::vector<std::string> out;
    Cursor c;
    bool found = false;
    EXPECT_TRUE(p.first(c, found).ok());
    while (found) {
        out.emplace_back(c.key_view());
        EXPECT_TRUE(p.next(c, found).ok());
    }
    EXPECT_TRUE(p.end_access().ok());
    return out;
}

}  // namespace fb::tps::testing
