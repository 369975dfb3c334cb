/*
 * Implements the recording host. show appends each request to boxes_ and returns the next scripted
 * answer, or the request's default_button once the script is empty. Every member locks mu_, so
 * scripting and inspection may run on other threads. ScopedMessageBoxHost saves the current host
 * before installing its own and restores it on destruction.
 */
#include "dictionary/recording_message_box.h"

namespace fb::dict {

MessageButton RecordingMessageBox::show(const MessageBoxRequest& request) {
    std::lock_guard lock(mu_);
    boxes_.push_back(request);
    if (answers_.empty()) return request.default_button;
    MessageButton answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void RecordingMessageBox::script(MessageButton answer) {
    std::lock_guard lock(mu_);
    answers_.push_back(answer);
}

std::vector<MessageBoxRequest> RecordingMessageBox::boxes() const {
    std::lock_guard lock(mu_);
    return boxes_;
}

std::size_t RecordingMessageBox::count() const {
    std::lock_guard lock(mu_);
    return boxes_.size();
}

MessageBoxRequest RecordingMessageBox::last() const {
    std::lock_guard lock(mu_);
    return boxes_.empty() ? MessageBoxRequest{} : boxes_.back();
}

void RecordingMessageBox::clear() {
    std::lock_guard lock(mu_);
    boxes_.clear();
    answers_.clear();
}

// previous_ is read before the new host is set, so nested scopes unwind in reverse order.
ScopedMessageBoxHost::ScopedMessageBoxHost(MessageBoxHost& host) : previous_(message_box_host()) {
    set_message_box_host(&host);
}

ScopedMessageBoxHost::~ScopedMessageBoxHost() {
    set_message_box_host(previous_);
}

}  // namespace fb::dict
