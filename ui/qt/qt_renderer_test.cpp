/*
 * Drives the Qt renderer end to end. A procedure runs on the desktop's procedure thread, builds
 * windows through ui::Window, and loops on accept while the tests act on the resulting widgets
 * from the GUI thread. Widgets are found by object name, which is the control's use string such as
 * "?NAME". The tests then wait for the model to change or for its changes to come back. The list
 * tests use a million-row source that counts its reads, to check that a browse reads only what the
 * list shows.
 */
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ui/ask.h"
#include "ui/browse.h"
#include "ui/desktop.h"
#include "ui/procedure.h"
#include "ui/qt/window_widget.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::uiqt {
namespace {

using uiqt::test_support::application;
using uiqt::test_support::settle;
using uiqt::test_support::wait_for;

using ui::ansi;
using ui::ControlKind;
using ui::Rect;

// The procedure's variables bound to controls. Their starting values are what
// EveryControlKindRenders expects to see: the name in the entry, flag 1 as checked, "USD" as the
// selected radio, and the two-line notes.
struct Shown {
    std::string message;
    std::string name = ansi("Иван");
    int flag = 1;
    std::string currency = "USD";
    std::string notes = ansi("Первая строка\nвторая");
};

// One window with a control of every kind, laid out by hints.
void every_control(Shown& s) {
    ui::Window w("every", ansi("Все элементы"));
    w.set_size(600, 420);
    // Two status zones: 200 wide, and -1 for the rest. Zone 1 gets the day text the first test
    // looks for.
    w.set_status_zones({200, -1});
    w.set_status(1, ansi("Воскресенье, Март 1, 2026"));
    int menu = w.add(ControlKind::Menu, {}, ansi("Установки(выход)"));
    int exit = w.add(ControlKind::MenuItem, "?EXIT", ansi("&Выход"), {}, menu);
    w.control(exit).status_text = "Exit this application";
    int msg = w.add(ControlKind::Display, "?MESSAGE1", {}, Rect{10, 10, 300, 20});
    // The "s60" picture gives the bound string's screen form.
    w.bind(msg, ui::bind(s.message), "s60");
    int total = w.add(ControlKind::Display, "?TOTAL", {}, Rect{320, 10, 90, 20});
    w.control(total).screen = "1,234.50";
    // Right alignment is what the first test checks on ?TOTAL, against the default left alignment
    // of ?MESSAGE1.
    w.control(total).align = ui::Column::Align::Right;
    w.add(ControlKind::Prompt, "?PROMPT", ansi("&Имя:"), Rect{10, 40, 60, 20});
    int name = w.add(ControlKind::Entry, "?NAME", {}, Rect{80, 40, 200, 22});
    w.bind(name, ui::bind(s.name), "s20");
    // The tooltip's two lines reach Qt joined by '\n'.
    w.set_tooltip(name, {ansi("Первая"), ansi("вторая")});
    int check = w.add(ControlKind::Check, "?FLAG", ansi("Флаг"), Rect{300, 40, 100, 22});
    w.bind(check, ui::bind(s.flag));
    int option = w.add(ControlKind::Option, "?VAL", ansi("Валюта"), Rect{10, 70, 250, 50});
    w.bind(option, ui::bind(s.currency), "s3");
    w.add_radio(option, "RUR", {}, Rect{20, 90, 60, 20});
    w.add_radio(option, "USD", {}, Rect{90, 90, 60, 20});
    int sheet = w.add(ControlKind::Sheet, "?SHEET", {}, Rect{10, 130, 580, 200});
    int tab1 = w.add(ControlKind::Tab, "?TAB1", ansi("Счета"), {}, sheet);
    w.add(ControlKind::Tab, "?TAB2", ansi("Заметки"), {}, sheet);
    int list = w.add(ControlKind::List, "?LIST", {}, Rect{20, 170, 400, 120}, tab1);
    w.set_columns(list, {{ansi("Номер"), "n09", 80, ui::Column::Align::Right},
                         {ansi("Наименование"), "s255", 200, ui::Column::Align::Left}});
    // The final 1 makes the second row current, as table->currentRow() == 1 checks.
    w.set_rows(list, {{"000000001", ansi("Касса")}, {"000000002", ansi("Банк")}}, 1);
    int text = w.add(ControlKind::Text, "?NOTES", {}, Rect{430, 170, 150, 60}, tab1);
    w.bind(text, ui::bind(s.notes));
    int rich = w.add(ControlKind::RichText, "?RICH", {}, Rect{430, 240, 150, 50}, tab1);
    w.control(rich).screen = ansi("Текст письма");
    int image = w.add(ControlKind::Image, "?IMAGE", {}, Rect{420, 10, 60, 60});
    (void)image;
    w.add(ControlKind::Group, "?GROUP", ansi("Итоги"), Rect{10, 340, 300, 40});
    w.add(ControlKind::Region, "?REGION", {}, Rect{320, 340, 40, 40});
    int hidden = w.add(ControlKind::Button, "?HIDDEN", ansi("Скрытая"), Rect{370, 340, 80, 24});
    w.hide(hidden);
    int ask = w.add(ControlKind::Button, "?ASK", ansi("Спросить"), Rect{460, 340, 60, 24});
    int ok = w.add(ControlKind::Button, "?OK", ansi("&OK"), Rect{530, 340, 60, 24});
    int lock = w.add(ControlKind::Button, "?LOCK", ansi("Замок"), Rect{530, 380, 60, 24});
    w.display();
    // accept blocks this procedure thread until the person acts, and ends the loop when the window
    // closes.
    while (auto e = w.accept()) {
        if (e->kind == ui::EventKind::Accepted && e->control == ok) {
            s.message = ansi("Нажата ") + s.name;
            w.disable(check);
        }
        if (e->kind == ui::EventKind::Accepted && e->control == ask) {
            dict::MessageBoxRequest r;
            r.title = ansi("Изменения будут потеряны!");
            r.text = ansi("Вы уверены что желаете отменить?");
            r.icon = dict::MessageIcon::Exclamation;
            r.buttons = unsigned(dict::MessageButton::Yes) | unsigned(dict::MessageButton::No);
            r.default_button = dict::MessageButton::Yes;
            // The host's show blocks here until the Qt message box is answered on the GUI thread;
            // the No button leaves "no" in ?MESSAGE1.
            bool yes = dict::message_box_host()->show(r) == dict::MessageButton::Yes;
            s.message = yes ? "yes" : "no";
        }
        if (e->kind == ui::EventKind::Accepted && e->control == lock) w.disable(option);
        if (e->kind == ui::EventKind::Accepted && e->control == exit) w.close();
        // Redisplaying after each event is how changed bound values and states return to the
        // widgets.
        w.display();
    }
}

class QtRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        // The renderer exists before the procedure starts, so the desktop has somewhere to send
        // the first window.
        renderer = std::make_unique<QtRenderer>();
        ui::register_procedure("every", [this](const std::string&) { every_control(shown); });
        ui::start("every");
        // Ready means the widget exists and the desktop is idle, that is, the procedure is waiting
        // in accept.
        ASSERT_TRUE(wait_for(
            [&] { return window() && ui::desktop().wait_idle(std::chrono::milliseconds(1)); }));
        w = window();
    }
    void TearDown() override {
        // Threads end before the renderer goes, and processEvents then runs the deleteLater calls
        // and queued work left behind.
        ui::desktop().shutdown();
        renderer.reset();
        QCoreApplication::processEvents();
        ui::unregister_procedure("every");
    }
    WindowWidget* window() {
        auto views = ui::desktop().views();
        // Only the first view is looked at; each test here opens a single window.
        return views.empty() ? nullptr : renderer->widget(views.front()->id);
    }
    template <class T>
    T* find(const char* use) {
        return w->findChild<T*>(QString::fromUtf8(use));
    }
    Shown shown;
    std::unique_ptr<QtRenderer> renderer;
    WindowWidget* w = nullptr;
};

TEST_F(QtRendererTest, EveryControlKindRenders) {
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Все элементы"));
    ASSERT_TRUE(find<QLabel>("?MESSAGE1"));
    EXPECT_EQ(find<QLabel>("?PROMPT")->text(), QString::fromUtf8("Имя:"));
    // A display's text sits where the control says: a total under its column on the right.
    EXPECT_EQ(find<QLabel>("?TOTAL")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(find<QLabel>("?MESSAGE1")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    ASSERT_TRUE(find<QLineEdit>("?NAME"));
    EXPECT_EQ(find<QLineEdit>("?NAME")->text(), QString::fromUtf8("Иван"));
    EXPECT_EQ(find<QLineEdit>("?NAME")->toolTip(), QString::fromUtf8("Первая\nвторая"));
    EXPECT_TRUE(find<QCheckBox>("?FLAG")->isChecked());
    EXPECT_TRUE(find<QGroupBox>("?VAL"));
    auto radios = w->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    for (QRadioButton* r : radios)
        EXPECT_EQ(r->isChecked(), r->text() == "USD");
    auto* tabs = find<QTabWidget>("?SHEET");
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("Счета"));
    auto* table = find<QTableWidget>("?LIST");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 1)->text(), QString::fromUtf8("Банк"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QString::fromUtf8("Наименование"));
    EXPECT_EQ(table->currentRow(), 1);
    EXPECT_EQ(find<QPlainTextEdit>("?NOTES")->toPlainText(),
              QString::fromUtf8("Первая строка\nвторая"));
    auto* rich = find<QTextBrowser>("?RICH");
    ASSERT_TRUE(rich);
    EXPECT_TRUE(rich->isReadOnly());
    EXPECT_EQ(rich->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(find<QLabel>("?IMAGE"));
    EXPECT_TRUE(find<QGroupBox>("?GROUP"));
    EXPECT_TRUE(find<QWidget>("?REGION"));
    EXPECT_TRUE(find<QPushButton>("?HIDDEN")->isHidden());
    EXPECT_EQ(w->menuBar()->actions().size(), 1);
    EXPECT_EQ(w->menuBar()->actions().front()->text(), QString::fromUtf8("Установки(выход)"));
    auto labels = w->statusBar()->findChildren<QLabel*>();
    bool day_shown = false;
    for (QLabel* l : labels)
        day_shown = day_shown || l->text() == QString::fromUtf8("Воскресенье, Март 1, 2026");
    EXPECT_TRUE(day_shown);

    // Saves a screenshot of the window in the working directory. The 1000-byte floor only shows
    // that something was drawn.
    QString shot = QDir::currentPath() + "/qt_every_control.png";
    ASSERT_TRUE(w->grab().save(shot));
    EXPECT_GT(QFile(shot).size(), 1000);
}

TEST_F(QtRendererTest, ActionsReachTheProcedureAndItsChangesComeBack) {
    auto* name = find<QLineEdit>("?NAME");
    name->setText(QString::fromUtf8("Пётр"));
    // setModified plus editingFinished stands in for the person finishing an edit, which is what
    // sends the text to the model.
    name->setModified(true);
    emit name->editingFinished();
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown.name, ansi("Пётр"));
    find<QPushButton>("?OK")->click();
    ASSERT_TRUE(wait_for(
        [&] { return find<QLabel>("?MESSAGE1")->text() == QString::fromUtf8("Нажата Пётр"); }));
    EXPECT_FALSE(find<QCheckBox>("?FLAG")->isEnabled());
    for (QRadioButton* r : w->findChildren<QRadioButton*>())
        if (r->text() == "RUR") r->click();
    ASSERT_TRUE(wait_for([&] { return shown.currency == "RUR"; }));
}

TEST_F(QtRendererTest, RadiosOfADisabledOptionAreDisabled) {
    auto radios = w->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    for (QRadioButton* r : radios)
        EXPECT_TRUE(r->isEnabled());
    // ?LOCK disables the option group in the model; its radios must follow.
    find<QPushButton>("?LOCK")->click();
    ASSERT_TRUE(settle());
    for (QRadioButton* r : radios) {
        EXPECT_FALSE(r->isEnabled()) << r->text().toStdString();
        // Clicks on disabled radios must not reach the model, so the currency stays "USD".
        r->click();
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown.currency, "USD");
}

TEST_F(QtRendererTest, MessageBoxUsesTheLocaleCaptions) {
    find<QPushButton>("?ASK")->click();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(wait_for([&] {
        // The box is searched for among the window's children, because the window is its parent.
        auto boxes = w->findChildren<QMessageBox*>();
        box = boxes.isEmpty() ? nullptr : boxes.front();
        return box && box->isVisible();
    }));
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Изменения будут потеряны!"));
    // The captions come from the locale's button texts, not from Qt's.
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QString::fromUtf8("&Да"));
    EXPECT_EQ(box->button(QMessageBox::No)->text(), QString::fromUtf8("&Нет"));
    box->button(QMessageBox::No)->click();
    ASSERT_TRUE(wait_for([&] { return find<QLabel>("?MESSAGE1")->text() == "no"; }));
}

TEST_F(QtRendererTest, ControlsKeepTheirRelativePlacesOnResize) {
    auto* ok = find<QPushButton>("?OK");
    QWidget* canvas = w->centralWidget();
    double before = double(ok->x()) / canvas->width();
    // Doubling the width must move ?OK in proportion: its x of 530 in a 600-wide window stays near
    // 0.883 of the canvas.
    w->resize(w->width() * 2, w->height());
    QCoreApplication::processEvents();
    double after = double(ok->x()) / canvas->width();
    EXPECT_NEAR(before, after, 0.02);
    EXPECT_NEAR(before, 530.0 / 600.0, 0.02);
}

TEST_F(QtRendererTest, KeyboardAliasesCopyPasteAndCut) {
    auto* name = find<QLineEdit>("?NAME");
    name->setFocus();
    name->selectAll();
    // Ctrl+Insert copies the selected "Иван" to the clipboard through the locale's alias.
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_Insert, Qt::ControlModifier);
    QApplication::sendEvent(name, &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("Иван"));
    // With the cursor at the end and nothing selected, the Shift+Insert paste appends, giving
    // "ИванИван".
    name->setCursorPosition(name->text().size());
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
    QApplication::sendEvent(name, &paste);
    EXPECT_EQ(name->text(), QString::fromUtf8("ИванИван"));
    name->selectAll();
    // Shift+Delete cuts the whole selection: the entry empties and the clipboard holds the cut
    // text.
    QKeyEvent cut(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::sendEvent(name, &cut);
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("ИванИван"));
}

TEST_F(QtRendererTest, ClosingTheWindowAsksTheProcedure) {
    w->close();  // the person's close: the model decides, and it closes
    ASSERT_TRUE(wait_for([&] { return ui::desktop().views().empty(); }));
    // Zero running threads shows that accept ended the procedure's loop and the procedure
    // returned.
    EXPECT_TRUE(wait_for([&] { return ui::desktop().running_threads() == 0; }));
}

TEST(QtRendererTimer, WindowTimersTickByTheClock) {
    application();
    QtRenderer renderer;
    std::atomic<int> ticks{0};
    ui::register_procedure("ticker", [&](const std::string&) {
        ui::Window w("ticker", "ticker");
        // Ticks come from a real clock here because the renderer's real_timers is true; the
        // procedure closes on the third tick.
        w.set_timer(1);  // a hundredth of a second
        while (auto e = w.accept())
            if (e->kind == ui::EventKind::Timer && ++ticks == 3) w.close();
    });
    ui::start("ticker");
    EXPECT_TRUE(wait_for([&] { return ticks >= 3 && ui::desktop().running_threads() == 0; }));
    ui::desktop().shutdown();
    ui::unregister_procedure("ticker");
}

// Ends the procedure threads and forgets the procedure however the test ends.
struct EndProcedure {
    std::string name;
    ~EndProcedure() {
        ui::desktop().shutdown();
        ui::unregister_procedure(name);
    }
};

// Rows numbered 1..1000000 in one order; every step that reads a row is counted.
class MillionRows : public ui::RowSource {
  public:
    long id = 0;
    std::atomic<long> reads{0};
    int orders() const override { return 1; }
    void set_order(int) override {}
    int order() const override { return 0; }
    bool first() override { return at(1); }
    bool last() override { return at(kRows); }
    bool next() override { return at(id + 1); }
    bool previous() override { return at(id - 1); }
    // A seek text that does not read as a positive number lands on row 1.
    bool seek(const std::string& v) override { return at(std::max(1L, std::atol(v.c_str()))); }
    bool reposition(const ui::Position& p) override { return at(std::atol(p.c_str())); }
    bool reposition_buffer() override { return at(id); }
    ui::Position position() const override { return std::to_string(id); }

  private:
    static constexpr long kRows = 1000000;
    bool at(long wanted) {
        // Failed moves are counted too, so reads counts every attempt the browse makes.
        ++reads;
        if (wanted < 1 || wanted > kRows) return false;
        id = wanted;
        return true;
    }
};

TEST(QtRendererList, TheListReadsWhatItShowsAsThePersonResizesAndScrolls) {
    application();
    QtRenderer renderer;
    MillionRows rows;
    ui::register_procedure("big_tab", [&](const std::string&) {
        ui::Window w("big_tab", ansi("Большой список"));
        w.set_size(400, 300);
        int list = w.add(ControlKind::List, "?LIST", {}, Rect{10, 10, 380, 280});
        double number = 0;
        ui::Browse b(w, list, rows);
        b.add_column(ui::Column{ansi("Номер"), "n_7", 100}, ui::bind(number));
        b.set_prepare([&] {
            number = static_cast<double>(rows.id);
            return true;
        });
        w.select(list);
        while (auto e = w.accept())
            b.take(*e);
    });
    EndProcedure ending{"big_tab"};
    ui::start("big_tab");
    WindowWidget* w = nullptr;
    ASSERT_TRUE(wait_for([&] {
        auto views = ui::desktop().views();
        w = views.empty() ? nullptr : renderer.widget(views.front()->id);
        return w != nullptr;
    }));
    auto* table = w->findChild<QTableWidget*>("?LIST");
    ASSERT_TRUE(table);
    // The rows that fit are the viewport height divided by the row height, never less than 1.
    auto fits = [&] {
        return std::max(
            1, table->viewport()->height() / table->verticalHeader()->defaultSectionSize());
    };
    auto shows = [&](int count, const char* first) {
        return wait_for([&] {
            return table->rowCount() == count && table->item(0, 0) &&
                   table->item(0, 0)->text() == QString::fromUtf8(first);
        });
    };
    // The page is as many rows as the list has room for, whatever the list started with.
    int room = fits();
    ASSERT_GT(room, 3);
    EXPECT_TRUE(shows(room, "1"));
    // Fewer than 200 reads for the first page shows the browse never walks the million rows.
    EXPECT_LT(rows.reads.load(), 200);

    w->resize(w->width(), w->height() * 2);
    QCoreApplication::processEvents();
    int taller = fits();
    ASSERT_GT(taller, room);
    // A taller list gets a longer page that still starts at row 1.
    EXPECT_TRUE(shows(taller, "1"));

    table->setFocus();
    QKeyEvent page_down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(table, &page_down);
    // Page Down moves by a whole page, so the first row shown becomes taller + 1.
    EXPECT_TRUE(shows(taller, std::to_string(taller + 1).c_str()));
    // Up on the first row shown reads the row above it.
    table->setCurrentCell(0, 0);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(table, &up);
    // After Page Down the top row is taller + 1; Up from there scrolls one row back, to taller.
    EXPECT_TRUE(shows(taller, std::to_string(taller).c_str()));
    // The wheel turns the page by three rows.
    QPointF at(10, 10);
    // An angle delta of -120 is one wheel notch away from the person, that is, scrolling down.
    QWheelEvent wheel(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table->viewport(), &wheel);
    EXPECT_TRUE(shows(taller, std::to_string(taller + 3).c_str()));

    for (char c : std::string("500000")) {  // the locator gathers what is typed
        // Each digit is sent with its text, since the locator collects the typed characters and
        // then seeks with them.
        QKeyEvent k(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(table, &k);
    }
    EXPECT_TRUE(shows(taller, "500000"));
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(table, &end);
    EXPECT_TRUE(wait_for([&] {
        // End puts the last row, 1000000, at the bottom of a full page.
        return table->rowCount() == taller &&
               table->item(taller - 1, 0)->text() == QString::fromUtf8("1000000");
    }));
    // Resizing, paging, the locator and End together stay under 1000 reads.
    EXPECT_LT(rows.reads.load(), 1000);
}

// A list on a tab that is not current has no room while hidden; once its tab is shown, its page
// must grow to the rows that then fit.
TEST(QtRendererList, AListOnATabBehindTakesItsPageWhenItShows) {
    application();
    QtRenderer renderer;
    MillionRows rows;
    ui::register_procedure("tab_tab", [&](const std::string&) {
        ui::Window w("tab_tab", ansi("Список на вкладке"));
        w.set_size(400, 320);
        int sheet = w.add(ControlKind::Sheet, "?SHEET", {}, Rect{10, 10, 380, 300});
        w.add(ControlKind::Tab, "?TAB1", ansi("Первая"), {}, sheet);
        int second = w.add(ControlKind::Tab, "?TAB2", ansi("Вторая"), {}, sheet);
        int list = w.add(ControlKind::List, "?LIST", {}, Rect{20, 50, 360, 250}, second);
        double number = 0;
        ui::Browse b(w, list, rows);
        b.add_column(ui::Column{ansi("Номер"), "n_7", 100}, ui::bind(number));
        b.set_prepare([&] {
            number = static_cast<double>(rows.id);
            return true;
        });
        while (auto e = w.accept())
            b.take(*e);
    });
    EndProcedure ending{"tab_tab"};
    ui::start("tab_tab");
    WindowWidget* w = nullptr;
    ASSERT_TRUE(wait_for([&] {
        auto views = ui::desktop().views();
        w = views.empty() ? nullptr : renderer.widget(views.front()->id);
        return w != nullptr && w->isVisible();
    }));
    auto* table = w->findChild<QTableWidget*>("?LIST");
    auto* tabs = w->findChild<QTabWidget*>("?SHEET");
    ASSERT_TRUE(table && tabs);
    // Switching the page in Qt has to reach the model as the sheet's tab index 1 before the list
    // gets its page.
    tabs->setCurrentIndex(1);  // as Ctrl+Tab would: the page the person turns reaches the model
    EXPECT_TRUE(wait_for([&] {
        auto views = ui::desktop().views();
        if (views.empty()) return false;
        for (const ui::ControlView& c : views.front()->controls)
            if (c.use == "?SHEET") return c.tab == 1;
        return false;
    }));
    auto fits = [&] {
        // Unlike the first list test, this count has no floor of 1, so the wait also requires more
        // than 3 rows of room.
        return table->viewport()->height() / table->verticalHeader()->defaultSectionSize();
    };
    ASSERT_TRUE(wait_for([&] { return table->isVisible() && fits() > 3; }));
    EXPECT_TRUE(wait_for([&] { return table->rowCount() == fits(); }))
        << table->rowCount() << " rows for room of " << fits();
}

}  // namespace
}  // namespace fb::uiqt
