// The request and response codes that lists and update forms hand each other:
// the caller sets the request before the call, the form takes it over and
// clears it, and the response is left when the form or list ends.
//
// They belong to the calling thread. A modal call (a form from its list, a
// list from a form) runs on the caller's thread, so caller and callee share
// them; two main menus on two threads never see each other's codes. A
// procedure started on a thread of its own takes over the request its
// starter had set, and what it leaves when it ends is kept as the last
// outcome (what a script's `result` prints).
#pragma once

#include <string>

namespace fb::ui {

enum class Request : int { None = 0, Insert = 1, Change = 2, Delete = 3, Select = 4, View = 6 };
enum class Response : int { None = 0, Completed = 1, Cancelled = 2 };

void set_request(Request request);
Request request();
// The request, with request and response cleared (what a form does when it starts).
Request take_request();

void set_response(Response response);
Response response();

// The value a procedure called by name leaves for its caller beside the
// response, as text (a calculator's value, a picked date); "" when none.
void set_result(std::string text);
std::string result();

// What the procedure started last on a thread of its own left when it ended.
struct Outcome {
    Response response = Response::None;
    std::string result;
};
Outcome last_outcome();
// Keeps the calling thread's response and result as the last outcome.
void keep_outcome();

}  // namespace fb::ui
