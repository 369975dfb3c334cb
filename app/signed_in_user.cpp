/*
 * Keeps each thread's signed-in user code in a thread-local byte, which SignedInUser sets and
 * later restores.
 */
#include "app/signed_in_user.h"

namespace fb::app {
namespace {

thread_local std::uint8_t t_code = 0;

}  // namespace

std::uint8_t signed_in_code() {
    return t_code;
}

SignedInUser::SignedInUser(std::uint8_t code) : previous_(t_code) {
    t_code = code;
}

SignedInUser::~SignedInUser() {
    t_code = previous_;
}

}  // namespace fb::app
