/*
 * Holds the process-wide message box host in an atomic pointer; it stays null until
 * set_message_box_host stores one.
 */
#include "dictionary/message_box.h"

#include <atomic>

namespace fb::dict {
namespace {
std::atomic<MessageBoxHost*> g_host{nullptr};
}

void set_message_box_host(MessageBoxHost* host) {
    g_host.store(host);
}
MessageBoxHost* message_box_host() {
    return g_host.load();
}

}  // namespace fb::dict
