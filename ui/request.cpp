#include "ui/request.h"

#include <atomic>

namespace fb::ui {
namespace {
std::atomic<int> g_request{0};
std::atomic<int> g_response{0};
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

}  // namespace fb::ui
