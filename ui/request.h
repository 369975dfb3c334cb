// The request and response codes that lists and update forms hand each other
// through process-wide variables: the caller sets the request before the
// call, the form takes it over and clears it, and the response is left when
// the form or list ends.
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

}  // namespace fb::ui
