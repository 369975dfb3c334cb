/*
 * Keeps request, response and result in thread_local variables, so a caller and the form it calls
 * on the same thread share them, while the last outcome is one process-wide value guarded by a
 * mutex.
 */
#include "ui/request.h"

#include <mutex>

namespace fb::ui {
namespace {

thread_local Request t_request = Request::None;
thread_local Response t_response = Response::None;
thread_local std::string t_result;

std::mutex g_outcome_mu;
// Built on first use; read and written only under g_outcome_mu.
Outcome& outcome() {
    static Outcome o;
    return o;
}

}  // namespace

void set_request(Request request) {
    t_request = request;
}
Request request() {
    return t_request;
}

// The response is cleared too, so a response left by an earlier form is not read as this one's.
Request take_request() {
    const Request r = t_request;
    t_request = Request::None;
    t_response = Response::None;
    return r;
}

void set_response(Response response) {
    t_response = response;
}
Response response() {
    return t_response;
}

void set_result(std::string text) {
    t_result = std::move(text);
}
std::string result() {
    return t_result;
}

Outcome last_outcome() {
    std::lock_guard lk(g_outcome_mu);
    return outcome();
}

void keep_outcome() {
    std::lock_guard lk(g_outcome_mu);
    outcome() = Outcome{t_response, t_result};
}

}  // namespace fb::ui
