// What the offscreen Qt tests of every folder share: the one application
// object of the test program and a wait that keeps the GUI thread's events
// running while procedure threads answer.
#pragma once

#include <QApplication>
#include <chrono>
#include <functional>
#include <thread>

namespace fb::uiqt::test_support {

// The test program's application, made on first use and never destroyed (Qt's
// own objects must not outlive it at process exit).
inline QApplication& application() {
    static int argc = 1;
    static char name[] = "familybooks_qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs the GUI thread's events until `done` holds or ten seconds pass; a
// loaded machine can take seconds to schedule a procedure thread.
inline bool wait_for(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

}  // namespace fb::uiqt::test_support
