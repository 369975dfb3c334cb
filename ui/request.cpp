#include "ui/request.h"

#include <atomic>
#include <mutex>

namespace fb::ui {
namespace {
std::atomic<int> g_request{0};
std::atomic<int> g_response{0};
std::mutex g_result_mu;
std::string& result_text() {
    static std::string text;
    return text;
}
}  // namespace

void set_request(Request request) {
    g_request.store(static_cast<int>(request));
}
Request request() {
    return static_cast<Request>(g_request.load());
}

Request take_request() {
    Request r = static_cast<Request>(g_request.exchange(0));
    g_response.store(0);
    return r;
}

void set_response(Response response) {
    g_response.store(static_cast<int>(response));
}
Response response() {
    return static_cast<Response>(g_response.load());
}

void set_result(std::string text) {
    std::lock_guard lk(g_result_mu);
    result_text() = std::move(text);
}
std::string result() {
    std::lock_guard lk(g_result_mu);
    return result_text();
}

}  // namespace fb::ui
