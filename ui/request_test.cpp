#include "ui/request.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "ui/desktop.h"
#include "ui/headless_driver.h"
#include "ui/procedure.h"

namespace fb::ui {
namespace {

// Two main menus on two threads call their forms at the same moment: each
// form takes over the request its own caller set, and each caller reads the
// response its own form left, whatever the other thread did in between.
TEST(Request, TwoMenusCallingFormsAtOnceKeepTheirOwnCodes) {
    register_procedure("form_of", [](const std::string&) {
        const Request taken = take_request();
        set_response(taken == Request::Insert ? Response::Completed : Response::Cancelled);
        set_result(std::to_string(static_cast<int>(taken)));
    });
    std::barrier both(2);
    auto menu = [&](Request mine, Request& seen, Response& answered) {
        set_request(mine);
        both.arrive_and_wait();  // both have set their request before either form starts
        call("form_of");
        both.arrive_and_wait();  // both forms have ended before either reads its response
        seen = static_cast<Request>(std::stoi(result()));
        answered = response();
    };
    Request seen_a{}, seen_b{};
    Response answer_a{}, answer_b{};
    std::thread a(menu, Request::Insert, std::ref(seen_a), std::ref(answer_a));
    std::thread b(menu, Request::Delete, std::ref(seen_b), std::ref(answer_b));
    a.join();
    b.join();
    EXPECT_EQ(seen_a, Request::Insert);
    EXPECT_EQ(seen_b, Request::Delete);
    EXPECT_EQ(answer_a, Response::Completed);
    EXPECT_EQ(answer_b, Response::Cancelled);
    EXPECT_EQ(request(), Request::None);  // the test thread's own codes were never touched
    unregister_procedure("form_of");
}

// A procedure started on a thread of its own takes the starter's request
// over, and what it leaves is the last outcome.
TEST(Request, AStartedProcedureTakesTheRequestOverAndLeavesItsOutcome) {
    HeadlessDriver d;
    register_procedure("taker", [](const std::string&) {
        set_result(std::to_string(static_cast<int>(take_request())));
        set_response(Response::Completed);
    });
    set_request(Request::View);
    ASSERT_EQ(d.call("taker"), "");
    EXPECT_EQ(request(), Request::None);  // handed over, not shared
    desktop().shutdown();
    EXPECT_EQ(last_outcome().result, "6");
    EXPECT_EQ(last_outcome().response, Response::Completed);
    unregister_procedure("taker");
}

}  // namespace
}  // namespace fb::ui
