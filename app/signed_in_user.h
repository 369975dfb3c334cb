// The signed-in user of a main menu. A successful sign-in starts its main
// menu on a new thread carrying the accepted user's code; the main menu makes
// it the code of its thread for as long as it runs, and every window it opens
// runs on that thread and reads it here. Another sign-in, on its own thread,
// cannot change it. A thread that no sign-in started has no signed-in user
// (code 0).
#pragma once

#include <cstdint>

namespace fb::app {

// The signed-in user code of the calling thread; 0 when there is none.
std::uint8_t signed_in_code();

// Makes `code` the calling thread's signed-in code for the object's lifetime.
class SignedInUser {
  public:
    explicit SignedInUser(std::uint8_t code);
    ~SignedInUser();
    SignedInUser(const SignedInUser&) = delete;
    SignedInUser& operator=(const SignedInUser&) = delete;

  private:
    std::uint8_t previous_;
};

}  // namespace fb::app
