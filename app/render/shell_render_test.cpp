// The main frame, the sign-in and the main menu through the Qt renderer (offscreen), with
// the program's artwork; screenshots go to screenshots/ in the test's folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <string>

#include "app/environment.h"
#include "app/main_frame.h"
#include "app/main_menu.h"
#include "app/procedures.h"
#include "app/sign_in.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "platform/clock.h"
#include "platform/memory_file.h"
#include "ui/data_folder.h"
#include "ui/desktop.h"
#include "ui/procedure.h"
#include "ui/qt/artwork.h"
#include "ui/qt/jpeg_image.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_test_support.h"
#include "ui/qt/window_widget.h"
#include "ui/text.h"

namespace fb::app {
namespace {

using uiqt::test_support::application;

// Each test gets an in-memory file system as its environment and a manual clock set to a fixed
// moment, so the frame's status bar shows known text.
class ShellRender : public uiqt::test_support::RenderTest {
  protected:
    // Members are built in declaration order: fs_ comes before env_, which takes its address, and
    // clock_ comes before scoped_, which is built from it.
    ShellRender()
        : env_(Environment{&fs_, ""}), clock_({2026, 12, 13, 9, 5, 7, 0}), scoped_(clock_) {}
    void SetUp() override {
        RenderTest::SetUp();
        // Registers every window name before any test shows a window by that name.
        register_procedures();
    }
    platform::MemoryFileSystem fs_;
    ScopedEnvironment env_;
    platform::ManualClock clock_;
    platform::ScopedClock scoped_;
};

TEST_F(ShellRender, MainFrameShowsItsMenusWithIconsAndTheStatusBar) {
    uiqt::WindowWidget* w = show(kMainFrameProcedure);
    ASSERT_NE(w, nullptr);
    const auto menus = w->menuBar()->actions();
    // There are two top-level menus, and the first holds three items, each of which must carry an
    // icon.
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QString::fromUtf8("Установки(выход)"));
    const auto items = menus[0]->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    for (QAction* a : items)
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    EXPECT_EQ(items[0]->statusTip(), "Setup printer");
    EXPECT_TRUE(menus[1]->menu()->actions()[0]->isEnabled());  // "Запуск системы"
    EXPECT_FALSE(w->windowIcon().isNull());
    // The status bar's zones are its QLabel children, and the manual clock's date and time must
    // appear among their texts.
    QStringList zones;
    for (QLabel* l : w->statusBar()->findChildren<QLabel*>())
        zones << l->text();
    EXPECT_TRUE(zones.contains(QString::fromUtf8("Воскресенье, Декабрь 13, 2026")));
    EXPECT_TRUE(zones.contains("09:05:07"));
    // The frame's background is recognised only by its pixmap width: 720 is the width of
    // frame_back.jpg, which the Artwork test checks.
    bool background = false;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (!l->pixmap().isNull() && l->pixmap().width() == 720) background = true;
    EXPECT_TRUE(background);
    screenshot(w, "main_frame.png");
}

TEST_F(ShellRender, MainMenuShowsItsButtonsOnTheBackgroundPicture) {
    uiqt::WindowWidget* w = show(kMainMenuProcedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Ведение семейной(да и другой) бухгалтерии"));
    const auto buttons = w->findChildren<QPushButton*>();
    // findChildren counts every descendant button, so the count must be exactly eleven, and each
    // button needs an icon and the Arial font.
    ASSERT_EQ(buttons.size(), 11);
    for (QPushButton* b : buttons) {
        EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();
        EXPECT_EQ(b->font().family(), "Arial");
    }
    // Controls are found by their window names, which start with '?'. Five line breaks means this
    // tooltip has six lines.
    auto* tip = w->findChild<QPushButton*>("?Button4");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->toolTip().count('\n'), 5);
    // The background: the built-in JPEG, decoded, under the buttons.
    bool background = false;
    // 640 is the width of menu_back.jpg, which the Artwork test checks.
    for (QLabel* l : w->findChildren<QLabel*>())
        if (!l->pixmap().isNull() && l->pixmap().width() == 640) background = true;
    EXPECT_TRUE(background);
    screenshot(w, "main_menu.png");
}

TEST_F(ShellRender, SignInHidesThePasswordAndOffersTheStartOnlyAfterTheCheck) {
    // The data folder ends with the test: the windows' threads first, then the files.
    ui::DataFolder data;
    ASSERT_FALSE(data.path().empty());
    // One user is put into SEC so that the sign-in window finds a user and asks for code and
    // password instead of offering to create the first user.
    dict::relation_manager(dict::FileId::SEC).open();
    dict::SecRecord& r = dict::thread_records().SEC;
    r.clear();
    // The record is filled in this thread's SEC buffer, which file_manager(SEC).insert() then
    // stores. The relation is closed again before the window is shown.
    r.set_KOD(1);
    r.set_NAME(ui::ansi("Администратор"));
    r.set_PAROL("Secret");
    ASSERT_TRUE(dict::file_manager(dict::FileId::SEC).insert());
    dict::relation_manager(dict::FileId::SEC).close();

    uiqt::WindowWidget* w = show(kSignInProcedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Ввод кода пользователя и пароля "));
    EXPECT_FALSE(w->windowIcon().isNull());
    auto* password = w->findChild<QLineEdit*>("?PAROL");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    auto* check = w->findChild<QPushButton*>("?BUTTON2");
    auto* start = w->findChild<QPushButton*>("?BUTTON1");
    ASSERT_NE(check, nullptr);
    ASSERT_NE(start, nullptr);
    // Before any check, only the check button shows and the start button stays hidden.
    EXPECT_TRUE(check->isVisible());
    EXPECT_FALSE(start->isVisible());
    screenshot(w, "sign_in.png");
}

TEST(Artwork, EveryNamedIconAndTheBackgroundAreBuiltIn) {
    // Creates the Qt application first, since icons and pixmaps are made only after it exists.
    application();
    const char* icons[] = {"ptich.ico",    "pinter.ico",     "DOOR2.ICO",    "DYMINUS.ICO",
                           "ptich1.ico",   "kluch.ico",      "FAMILY.ICO",   "MONEY.ICO",
                           "DANGER.ICO",   "koshka.ico",     "kluch2.ico",   "pisma.ICO",
                           "karti.ico",    "parovoz2.ico",   "pivo.ico",     "DESKTOP2.ICO",
                           "BOOKS3.ICO",   "Strelrka_r.ICO", "LOCKEYS1.ICO", "WAOK.ICO",
                           "WACANCEL.ICO", "WAHELP.ICO"};
    for (const char* name : icons)
        EXPECT_FALSE(uiqt::icon_for(name).isNull()) << name;
    // An unknown name gives a null icon rather than an error.
    EXPECT_TRUE(uiqt::icon_for("NOSUCH.ICO").isNull());
    EXPECT_EQ(uiqt::picture_for("menu_back.jpg").size(), QSize(640, 432));
    EXPECT_EQ(uiqt::picture_for("frame_back.jpg").size(), QSize(720, 460));
}

TEST(Artwork, JpegDecodingRefusesWhatIsNotAWholeJpeg) {
    application();
    // Reads the raw bytes of the built-in menu background from the Qt resource system.
    QFile f(":/art/menu_back.jpg");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string bytes = f.readAll().toStdString();
    ASSERT_TRUE(uiqt::looks_like_jpeg(bytes));
    const QImage whole = uiqt::decode_jpeg(bytes);
    ASSERT_FALSE(whole.isNull());
    // A light pixel of the paper-coloured background.
    EXPECT_GT(qGray(whole.pixel(40, 20)), 180);
    // A 200-byte prefix is not a whole JPEG, so decoding gives a null image, as it does for
    // non-JPEG text and for empty input.
    EXPECT_TRUE(uiqt::decode_jpeg(bytes.substr(0, 200)).isNull());
    EXPECT_TRUE(uiqt::decode_jpeg("not a picture").isNull());
    EXPECT_TRUE(uiqt::decode_jpeg({}).isNull());
}

}  // namespace
}  // namespace fb::app
