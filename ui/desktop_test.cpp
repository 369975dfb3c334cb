/*
 * Tests the desktop through the headless driver. Two parent procedures each open a child modally,
 * and the tests check which thread each one runs on, which windows are blocked, the order in which
 * children return, what shutdown ends, the thread and procedure-name hooks, and the request codes.
 * Threads collects each procedure's thread id and an ordered log of notes. The procedures write to
 * it from their own threads, so every write holds its mutex. The fixture registers the four
 * procedures in SetUp and removes them in TearDown, so each test starts from the same registry.
 */
#include "ui/desktop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "dictionary/error_reporter.h"
#include "ui/headless_driver.h"
#include "ui/procedure.h"
#include "ui/request.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::ui {
namespace {

// "parent_X" has a button that calls "child" modally on its own thread; the
// child shows the thread it runs on and closes with its button.
struct Threads {
    std::mutex mu;
    std::map<std::string, std::thread::id> thread_of;
    // Tests compare this with an exact sequence, so a note added anywhere, even for another event
    // kind, would break them.
    std::vector<std::string> order;  // "<procedure> returned"
    void note(const std::string& what) {
        std::lock_guard lk(mu);
        order.push_back(what);
    }
};

// Records its thread so the tests can compare it with the parent's. It sets a Completed response
// once its loop ends, before control goes back to the caller's call().
void child_procedure(Threads& t, const std::string& tag) {
    {
        std::lock_guard lk(t.mu);
        t.thread_of["child_" + tag] = std::this_thread::get_id();
    }
    Window w("child_" + tag, "child " + tag);
    int close = w.add(ControlKind::Button, "?CLOSE", "Close");
    while (auto e = w.accept()) {
        // Noted only on Opened, so the log shows the reporter naming the child while the child is
        // on top.
        if (e->kind == EventKind::Opened)
            t.note("reporter: " + dict::ErrorReporter::instance().procedure());
        if (e->kind == EventKind::Accepted && e->control == close) w.close();
    }
    set_response(Response::Completed);
}

// After the child returns it notes the reporter's procedure, which must name the parent again. It
// also sets "back" on ?MSG for the driver to read, and notes every Focus event, which arrives
// after the window above closes.
void parent_procedure(Threads& t, const std::string& tag) {
    {
        std::lock_guard lk(t.mu);
        t.thread_of["parent_" + tag] = std::this_thread::get_id();
    }
    Window w("parent_" + tag, "parent " + tag);
    int msg = w.add(ControlKind::Display, "?MSG");
    int open = w.add(ControlKind::Button, "?OPEN", "Open");
    std::string message;
    w.bind(msg, bind(message));
    while (auto e = w.accept()) {
        if (e->kind == EventKind::Accepted && e->control == open) {
            // Blocks this thread until the child ends; the child runs on this same thread, as the
            // first test checks.
            call("child_" + tag);
            t.note("child_" + tag + " returned to " + dict::ErrorReporter::instance().procedure());
            message = "back";
            w.display();
        }
        if (e->kind == EventKind::Focus) t.note("parent_" + tag + " regained focus");
    }
    t.note("parent_" + tag + " ended");
}

class ThreadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (std::string tag : {"a", "b"}) {
            register_procedure("parent_" + tag,
                               [this, tag](const std::string&) { parent_procedure(t, tag); });
            register_procedure("child_" + tag,
                               [this, tag](const std::string&) { child_procedure(t, tag); });
        }
    }
    void TearDown() override {
        for (std::string name : {"parent_a", "parent_b", "child_a", "child_b"})
            unregister_procedure(name);
    }
    // Leaves four windows open: each parent under its own child, both children waiting for input.
    void open_both() {
        ASSERT_EQ(d.call("parent_a"), "");
        ASSERT_EQ(d.call("parent_b"), "");
        ASSERT_EQ(d.window("parent_a"), "");
        ASSERT_EQ(d.press("?OPEN"), "");
        ASSERT_EQ(d.window("parent_b"), "");
        ASSERT_EQ(d.press("?OPEN"), "");
        ASSERT_EQ(d.windows().size(), 4u);
    }
    // A non-empty string is the driver's refusal and is returned before anything is pressed.
    std::string close_child(const std::string& tag) {
        if (auto e = d.window("child_" + tag); !e.empty()) return e;
        return d.press("?CLOSE");
    }
    Threads t;
    HeadlessDriver d;
};

TEST_F(ThreadsTest, ModalCallRunsOnTheCallersThreadAndBlocksOnlyItsWindows) {
    open_both();
    EXPECT_EQ(t.thread_of["parent_a"], t.thread_of["child_a"]);
    EXPECT_EQ(t.thread_of["parent_b"], t.thread_of["child_b"]);
    EXPECT_NE(t.thread_of["parent_a"], t.thread_of["parent_b"]);
    // parent_a waits under its child; parent_b's thread is not held by it.
    EXPECT_EQ(d.window("parent_a"), "no window of parent_a takes input");
    for (const ViewPtr& v : d.windows()) {
        bool parent = utf8(v->procedure).rfind("parent_", 0) == 0;
        EXPECT_EQ(v->blocked, parent) << utf8(v->procedure);
    }
    // Only the Opened notes appear, because neither child has closed yet.
    std::vector<std::string> expected = {"reporter: child_a", "reporter: child_b"};
    EXPECT_EQ(t.order, expected);  // each thread's reporter names its own top window
}

TEST_F(ThreadsTest, ChildrenCloseInEitherOrder) {
    // The round is run twice to show that closing one thread's child does not depend on the
    // other's. The cancels at the end of each round close both parents, so the next round starts
    // from an empty desktop.
    for (bool a_first : {true, false}) {
        SCOPED_TRACE(a_first ? "a first" : "b first");
        t.order.clear();
        open_both();
        std::string first = a_first ? "a" : "b", second = a_first ? "b" : "a";
        ASSERT_EQ(close_child(first), "");
        EXPECT_EQ(d.windows().size(), 3u);
        ASSERT_EQ(d.window("parent_" + first), "");  // takes input again
        EXPECT_EQ(d.text("?MSG"), "back");
        ASSERT_EQ(close_child(second), "");
        // Each return note comes before its parent's focus note: call() returns before the
        // parent's loop accepts the Focus event.
        std::vector<std::string> expected = {"reporter: child_a",
                                             "reporter: child_b",
                                             "child_" + first + " returned to parent_" + first,
                                             "parent_" + first + " regained focus",
                                             "child_" + second + " returned to parent_" + second,
                                             "parent_" + second + " regained focus"};
        EXPECT_EQ(t.order, expected);
        ASSERT_EQ(d.window("parent_" + second), "");
        ASSERT_EQ(d.cancel(), "");
        ASSERT_EQ(d.window("parent_" + first), "");
        ASSERT_EQ(d.cancel(), "");
        EXPECT_TRUE(d.windows().empty());
        EXPECT_EQ(desktop().running_threads(), 0);
    }
}

TEST_F(ThreadsTest, ShutdownEndsThreadsStillWaiting) {
    open_both();
    desktop().shutdown();
    EXPECT_TRUE(d.windows().empty());
    EXPECT_EQ(desktop().running_threads(), 0);
    // That is 2 reporter notes, 2 returns and 2 ends, with no focus notes: while the desktop shuts
    // down, the parents' loops receive no further input.
    EXPECT_EQ(t.order.size(), 6u);  // both children returned, both parents ended
}

TEST(DesktopHooks, ThreadHooksAndProcedureNames) {
    std::atomic<int> entered{0}, left{0};
    std::mutex mu;
    std::vector<std::string> names;
    // The desktop is process-wide, so both hooks are reset at the end of the test; later threads
    // would otherwise call lambdas that refer to these dead locals.
    desktop().set_thread_hooks({[&] { ++entered; }, [&] { ++left; }});
    desktop().set_procedure_name_hook([&](const std::string& n) {
        std::lock_guard lk(mu);
        names.push_back(n);
    });
    Threads t;
    register_procedure("parent_a", [&](const std::string&) { parent_procedure(t, "a"); });
    register_procedure("child_a", [&](const std::string&) { child_procedure(t, "a"); });
    {
        HeadlessDriver d;
        ASSERT_EQ(d.call("parent_a"), "");
        // Only one thread was entered: the child ran on the parent's thread.
        EXPECT_EQ(entered, 1);
        ASSERT_EQ(d.press("?OPEN"), "");
        ASSERT_EQ(d.press("?CLOSE"), "");
        ASSERT_EQ(d.cancel(), "");
    }
    EXPECT_EQ(left, 1);
    // The name changes to the parent, to the child on top, back to the parent, and to "" when the
    // thread's last window closed.
    std::vector<std::string> expected = {"parent_a", "child_a", "parent_a", ""};
    EXPECT_EQ(names, expected);
    desktop().set_thread_hooks({});
    desktop().set_procedure_name_hook({});
    unregister_procedure("parent_a");
    unregister_procedure("child_a");
}

TEST(RequestCodes, TakenOverAndCleared) {
    set_request(Request::Change);
    set_response(Response::Completed);
    // Taking the request clears the request and the response alike, as the next two checks show.
    EXPECT_EQ(take_request(), Request::Change);
    EXPECT_EQ(request(), Request::None);
    EXPECT_EQ(response(), Response::None);
    // These pin the numeric values of the codes.
    EXPECT_EQ(static_cast<int>(Request::View), 6);
    EXPECT_EQ(static_cast<int>(Response::Cancelled), 2);
}

}  // namespace
}  // namespace fb::ui
