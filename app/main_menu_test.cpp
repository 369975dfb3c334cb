#include "app/main_menu.h"

#include <mutex>

#include "app/test_fixture.h"
#include "ui/procedure.h"
#include "ui/window.h"

namespace fb::app {
namespace {

class MainMenu : public ShellTest {
  protected:
    ~MainMenu() override {
        ui::desktop().shutdown();
        for (const char* p : registered_)
            ui::unregister_procedure(p);
    }
    void open() {
        ASSERT_EQ(driver_.call(kMainMenuProcedure), "");
        ASSERT_EQ(procedure(), kMainMenuProcedure);
    }
    // A window that stands for the one a button opens: it records the list
    // mode it finds and its thread, and stays open until closed.
    void stand_in(const char* name) {
        registered_.push_back(name);
        ui::register_procedure(name, [this, name](const std::string&) {
            {
                std::lock_guard lk(mu_);
                called_ = name;
            }
            ui::Window w(name, name);
            // The loop ends when accept() yields nothing, that is, once the window is cancelled or
            // closed.
            while (w.accept()) {
            }
        });
    }
    std::string called() {
        std::lock_guard lk(mu_);
        return called_;
    }

    std::vector<const char*> registered_;
    std::mutex mu_;
    std::string called_;
};

TEST_F(MainMenu, ButtonsIconsAndTheAccessTooltip) {
    open();
    auto v = driver_.current();
    EXPECT_EQ(ui::utf8(v->caption), "Ведение семейной(да и другой) бухгалтерии");
    EXPECT_EQ(v->icon, "FAMILY.ICO");
    EXPECT_EQ(v->font.face, "Arial");
    EXPECT_EQ(v->background_image, "menu_back.jpg");
    const char* captions[] = {"Журнал операций ",
                              "Поставщики (контрагенты)",
                              "Сотрудники (участники)",
                              "Управление доступом",
                              "Ведение деловой переписки",
                              "Статьи учета(план счетов)",
                              "Группы товаров и услуг",
                              "Товары и услуги",
                              "Отчеты (Выписки)",
                              "Баланс доходов расходов",
                              "Закрыть"};
    const char* icons[] = {"MONEY.ICO",    "DANGER.ICO", "koshka.ico",    "kluch2.ico",
                           "pisma.ICO",    "karti.ico",  "parovoz2.ico",  "pivo.ico",
                           "DESKTOP2.ICO", "BOOKS3.ICO", "Strelrka_r.ICO"};
    ASSERT_EQ(v->controls.size(), 11u);
    for (int i = 0; i < 11; ++i) {
        const ui::ControlView& c = v->controls[i];
        EXPECT_EQ(c.kind, ui::ControlKind::Button);
        EXPECT_EQ(ui::utf8(c.text), captions[i]);
        EXPECT_EQ(c.icon, icons[i]);
        // Of buttons 1 to 10 only the access codes' window is part of the program
        // here; the others show disabled.
        EXPECT_EQ(ui::is_enabled(*v, c.id), i == 10 || i == 3) << i;
    }
    std::vector<std::string> tip;
    for (const std::string& l : v->controls[3].tooltip)
        tip.push_back(ui::utf8(l));
    EXPECT_EQ(
        tip, (std::vector<std::string>{"Внимание!!! завести пароли", "может только юзер с кодом 1.",
                                       "Только он видит все пароли.", "Остальные могут только ",
                                       "изменить или удалить ", "свой пароль"}));
    ASSERT_EQ(driver_.press("Закрыть"), "");
    EXPECT_TRUE(driver_.windows().empty());
    EXPECT_EQ(ui::desktop().running_threads(), 0);
}

TEST_F(MainMenu, OpeningTakesTheDatabasePathFromFnm) {
    // The trailing spaces are dropped before the file names are built, giving for example
    // "books\\!sec.tps", padded to 255 or 70 characters depending on the file.
    store_path("books\\   ");
    open();
    EXPECT_EQ(dict::globals().P_BAZA(), dict::fixed_width("books\\", 255));
    EXPECT_EQ(dict::globals().file_name(dict::FileId::SEC),
              dict::fixed_width("books\\!sec.tps", 255));
    EXPECT_EQ(dict::globals().file_name(dict::FileId::SBY),
              dict::fixed_width("books\\!sby.tps", 70));
}

TEST_F(MainMenu, ButtonsSetTheirListModeAndCallTheirWindowOnTheMenusThread) {
    struct Case {
        int button;
        const char* procedure;
        // nullptr marks a button that sets no list mode.
        std::function<int()> mode;  // nullptr: no list mode
    };
    dict::Globals& g = dict::globals();
    const Case cases[] = {
        {1, "jop_tab1", nullptr},
        {2, "prd_tab", [&] { return int(g.LIST_MODE_PRD); }},
        {3, "str_tab", [&] { return int(g.LIST_MODE_STR); }},
        {6, "sby_tab", [&] { return int(g.LIST_MODE_SBY); }},
        {7, "gtv_tab", [&] { return int(g.LIST_MODE_GTV); }},
        {8, "tvr_tab", [&] { return int(g.LIST_MODE_TVR); }},
        {10, "bal_men", nullptr},
    };
    // Registered before opening, so the refresh at opening enables these buttons.
    for (const Case& c : cases)
        stand_in(c.procedure);
    open();
    const int menu_thread = driver_.current()->thread;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        // Every mode is set to 2, so a 1 afterwards shows that the press set it.
        g.LIST_MODE_PRD = g.LIST_MODE_STR = g.LIST_MODE_SBY = g.LIST_MODE_GTV = g.LIST_MODE_TVR = 2;
        const std::string button = "?Button" + std::to_string(c.button);
        ASSERT_TRUE(driver_.enabled(button));
        ASSERT_EQ(driver_.press(button), "");
        EXPECT_EQ(called(), c.procedure);
        ASSERT_EQ(procedure(), c.procedure);
        EXPECT_EQ(driver_.current()->thread, menu_thread);
        if (c.mode) {
            EXPECT_EQ(c.mode(), 1);
        }
        // The menu takes no input while the window it called is open.
        EXPECT_EQ(driver_.window(kMainMenuProcedure), "no window of sis takes input");
        ASSERT_EQ(driver_.cancel(), "");
        EXPECT_EQ(procedure(), kMainMenuProcedure);
    }
    // Buttons whose windows are not part of the program stay disabled.
    EXPECT_FALSE(driver_.enabled("?Button9"));
}

TEST_F(MainMenu, MovingOntoButtonsTwoAndThreeSetsTheirListModes) {
    stand_in("prd_tab");
    stand_in("str_tab");
    open();
    dict::Globals& g = dict::globals();
    g.LIST_MODE_PRD = 2;
    g.LIST_MODE_STR = 2;
    ASSERT_EQ(driver_.focus("?Button2"), "");
    // Focus on button 2 sets only the suppliers' mode; the staff mode keeps its 2 until the focus
    // reaches button 3.
    EXPECT_EQ(g.LIST_MODE_PRD, 1);
    EXPECT_EQ(g.LIST_MODE_STR, 2);
    ASSERT_EQ(driver_.focus("?Button3"), "");
    EXPECT_EQ(g.LIST_MODE_STR, 1);
}

}  // namespace
}  // namespace fb::app
