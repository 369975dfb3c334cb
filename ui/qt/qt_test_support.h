// What the offscreen Qt tests of every folder share: the one application
// object of the test program, waits that keep the GUI thread's events running
// while procedure threads answer, a procedure's window once it shows, a click
// on a button and a label's text found by use name, the check that no two
// visible buttons overlap, a window's screenshot, and the fixture that holds
// the renderer.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ui/desktop.h"
#include "ui/procedure.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/window_widget.h"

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

// Waits until every procedure thread waits for input, then lets the views
// they sent reach the widgets. False when the threads did not settle.
inline bool settle() {
    const bool idle =
        wait_for([] { return ui::desktop().wait_idle(std::chrono::milliseconds(1)); });
    QCoreApplication::processEvents();
    return idle;
}

// The widget of the latest window of `procedure` once it shows (the latest
// one found when none shows in time; nullptr when there is none).
inline WindowWidget* shown_window(const QtRenderer& renderer, const std::string& procedure) {
    WindowWidget* w = nullptr;
    wait_for([&] {
        if (!ui::desktop().wait_idle(std::chrono::milliseconds(1))) return false;
        w = nullptr;
        for (const ui::ViewPtr& v : ui::desktop().views())
            if (v->procedure == procedure) w = renderer.widget(v->id);
        return w != nullptr && w->isVisible();
    });
    QCoreApplication::processEvents();
    return w;
}

// Starts `procedure` with `argument` and returns its window once it shows.
inline WindowWidget* start_shown(const QtRenderer& renderer, const std::string& procedure,
                                 const std::string& argument = {}) {
    ui::start(procedure, argument);
    return shown_window(renderer, procedure);
}

// Clicks the window's button of this use name and waits until the program
// has settled on what the click did.
inline void click(QWidget* w, const char* use) {
    auto* b = w->findChild<QPushButton*>(QString::fromUtf8(use));
    ASSERT_NE(b, nullptr) << use;
    b->click();
    settle();
}

// The text of the window's label of this use name ("<none>" when it has none).
inline QString label(QWidget* w, const char* use) {
    auto* l = w->findChild<QLabel*>(QString::fromUtf8(use));
    return l ? l->text() : QStringLiteral("<none>");
}

// No two of the named places intersect.
inline void expect_apart(const std::vector<std::pair<QString, QRect>>& places) {
    for (std::size_t i = 0; i < places.size(); ++i)
        for (std::size_t k = i + 1; k < places.size(); ++k)
            EXPECT_FALSE(places[i].second.intersects(places[k].second))
                << places[i].first.toStdString() << " / " << places[k].first.toStdString();
}

// The window shows buttons, and no two of them overlap.
inline void expect_buttons_apart(QWidget* w) {
    std::vector<std::pair<QString, QRect>> places;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isVisible())
            places.emplace_back(b->text(), QRect(b->mapTo(w, QPoint(0, 0)), b->size()));
    ASSERT_FALSE(places.empty());
    expect_apart(places);
}

// Where a test program's screenshots go: the folder it is built with
// (FB_SCREENSHOT_DIR, screenshots/ under the build folder), screenshots/ in
// its working folder otherwise.
#ifdef FB_SCREENSHOT_DIR
inline constexpr const char* kScreenshotFolder = FB_SCREENSHOT_DIR;
#else
inline constexpr const char* kScreenshotFolder = "screenshots";
#endif

// Saves the window's picture as `name` in `folder` (made when missing) and
// returns it.
inline QImage screenshot(QWidget* w, const QString& folder, const QString& name) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    const QImage shot = w->grab().toImage();
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    return shot;
}

// A test of windows through the Qt renderer: the application and a renderer
// made before each test, and after it every window's thread ended before the
// renderer goes. A fixture that registers procedures calls SetUp first and
// TearDown before it unregisters them.
class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        renderer_ = std::make_unique<QtRenderer>();
    }
    void TearDown() override {
        ui::desktop().shutdown();
        renderer_.reset();
        QCoreApplication::processEvents();
    }

    // Starts `procedure` with `argument` and returns its window once it shows.
    WindowWidget* show(const std::string& procedure, const std::string& argument = {}) {
        return start_shown(*renderer_, procedure, argument);
    }
    // The latest window of `procedure` once it shows.
    WindowWidget* widget_of(const std::string& procedure) {
        return shown_window(*renderer_, procedure);
    }
    // Saves the window's picture as `name` among the screenshots and returns it.
    QImage screenshot(QWidget* w, const QString& name) {
        return test_support::screenshot(w, kScreenshotFolder, name);
    }

    std::unique_ptr<QtRenderer> renderer_;
};

}  // namespace fb::uiqt::test_support
