// SEC as the sign-in window uses it: opened through the thread's managers
// for the window's lifetime (the physical open comes with the first read, and
// a database folder that cannot hold SEC ends the program with message 12),
// users looked up by SEC:KEY_1, and the first user added.
#pragma once

#include <memory>

#include "app/sign_in_check.h"

namespace fb::app {

class UserFile : public UserLookup {
  public:
    // Whether SEC holds a user that can sign in (a record with a code).
    virtual bool has_users() = 0;
    // Adds the user; false once the failure has been reported (message 15
    // naming the unique key when the code or the password is taken).
    virtual bool add_user(const dict::SecRecord& user) = 0;
};

// SEC of the calling thread, opened until the object is destroyed.
std::unique_ptr<UserFile> open_user_file();

}  // namespace fb::app
