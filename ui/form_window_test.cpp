// A form with a memo field over real data files: the body shown and taken
// back, the change check over it, its length limit.
#include "ui/form_window.h"

#include "ui/data_folder_test.h"
#include "ui/layout.h"
#include "ui/procedure.h"
#include "ui/request.h"

namespace fb::ui {
namespace {

using dict::FileId;

// The form over document 1, read on its own thread; the body holds at most 20 characters.
void run_memo_form(const std::string&) {
    dict::FileUse use(FileId::FBD);
    dict::thread_records().FBD.set_KOD(1);
    if (!use.file().fetch(0)) return;
    FormWindow f(FormSpec{
        .procedure = "Updatememo",
        .caption = "Документ",
        .file = FileId::FBD,
        .tab = "Документ",
        .fields = {{.prompt = {"Текст"}, .kind = FieldKind::Memo, .lines = 4, .max_chars = 20}},
    });
    f.run();
}

// A form over document 1 that counts its refreshes on screen (?COUNT); with
// the argument "quiet" a value taken from a field does not refresh it.
void run_counting_form(const std::string& argument) {
    dict::FileUse use(FileId::FBD);
    dict::thread_records().FBD.set_KOD(1);
    if (!use.file().fetch(0)) return;
    int refreshes = 0;
    FormWindow f(FormSpec{
        .procedure = "Updatecount",
        .caption = "Документ",
        .file = FileId::FBD,
        .tab = "Документ",
        .fields = {{.prompt = {"Имя"}, .field = &dict::field(dict::fld::FBD::NAME)},
                   {.variable = "COUNT",
                    .value = bind(refreshes),
                    .kind = FieldKind::Display,
                    .picture = "n3"}},
        .refresh_after_value = argument != "quiet",
    });
    f.on_refresh([&] { ++refreshes; });
    f.run();
}

// A form whose two fields have a caption of two lines between them.
void run_caption_form(const std::string&) {
    dict::FileUse use(FileId::FBD);
    double n = 7;
    FormWindow f(FormSpec{
        .procedure = "Updatecaption",
        .caption = "Документ",
        .file = FileId::FBD,
        .tab = "Документ",
        .fields = {{.prompt = {"Имя"}, .field = &dict::field(dict::fld::FBD::NAME)},
                   {.prompt = {"(первая строка пояснения, длиннее колонки подписей)",
                               "(вторая  строка)"},
                    .kind = FieldKind::Caption},
                   {.prompt = {"Число"},
                    .variable = "N",
                    .value = bind(n),
                    .kind = FieldKind::Display,
                    .picture = "n3"}},
    });
    f.run();
}

// A dialog over no record (no request): a heading alone, an entry, a button
// row with a display beside it that the button fills.
void run_dialog_form(const std::string&) {
    std::string name(20, ' '), message(30, ' ');
    FormWindow f(FormSpec{
        .procedure = "demo_dialog",
        .caption = "Запрос",
        .file = FileId::FBD,
        .tab = "Запрос",
        .fields = {{.prompt = {"-------- Заголовок --------"}, .kind = FieldKind::None},
                   {.prompt = {"Имя:"}, .variable = "NAME", .value = bind(name), .picture = "s20"},
                   {.kind = FieldKind::None, .buttons = {{.use = "?Go", .caption = "Выполнить"}}},
                   {.variable = "MESSAGE",
                    .value = bind(message),
                    .kind = FieldKind::Display,
                    .picture = "s30",
                    .beside = true}},
    });
    f.on_event([&](const Event& e) {
        if (e.kind != EventKind::Accepted || e.control != f.control("?Go")) return false;
        f.window().update();
        message = "> " + std::string(trim_right(name));
        return true;
    });
    f.run();
}

class FormWindowTest : public DataFolderTest {
  protected:
    FormWindowTest() {
        register_procedure("Updatememo", run_memo_form);
        register_procedure("Updatecount", run_counting_form);
        register_procedure("Updatecaption", run_caption_form);
        register_procedure("demo_dialog", run_dialog_form);
        add(FileId::FBD, [](dict::ThreadRecords&) {
            dict::file_manager(FileId::FBD).memo() = ansi("  Две\nстроки");
        });
    }
    ~FormWindowTest() override {
        unregister_procedure("Updatememo");
        unregister_procedure("Updatecount");
        unregister_procedure("Updatecaption");
        unregister_procedure("demo_dialog");
    }

    std::string stored_body() {
        std::string body;
        each(FileId::FBD, 0, [&](dict::ThreadRecords&) {
            body = utf8(trim_right(dict::file_manager(FileId::FBD).memo()));
        });
        return body;
    }
    void open_for_change() {
        set_request(Request::Change);
        ASSERT_EQ(driver_.call("Updatememo"), "");
        ASSERT_EQ(procedure(), "Updatememo");
    }
};

TEST_F(FormWindowTest, MemoShowsItsBodyAndCancelAsksOnlyWhenTheBodyChanged) {
    open_for_change();
    EXPECT_EQ(driver_.text("?FBD:TDK"), "  Две\nстроки");
    ASSERT_EQ(driver_.type("?FBD:TDK", "  Две\nстроки"), "");  // taken back as it was
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_FALSE(driver_.dialog());
    EXPECT_EQ(procedure(), "");

    open_for_change();
    ASSERT_EQ(driver_.type("?FBD:TDK", "Другой текст"), "");
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    ASSERT_TRUE(driver_.dialog());
    ASSERT_EQ(driver_.answer("yes"), "");
    EXPECT_EQ(procedure(), "");
    EXPECT_EQ(stored_body(), "  Две\nстроки");
}

TEST_F(FormWindowTest, MemoLongerThanItsLimitIsRefusedAndKeptOnScreen) {
    open_for_change();
    const std::string too_long(21, 'x');
    ASSERT_EQ(driver_.type("?FBD:TDK", too_long), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(procedure(), "Updatememo");
    EXPECT_EQ(driver_.text("?FBD:TDK"), too_long);
    EXPECT_EQ(utf8(driver_.find("?FBD:TDK")->refused), "Не более 20 знаков");
    EXPECT_TRUE(driver_.has_focus("?FBD:TDK"));
    ASSERT_EQ(driver_.type("?FBD:TDK", std::string(20, 'x')), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(procedure(), "");
    EXPECT_EQ(stored_body(), std::string(20, 'x'));
}

TEST_F(FormWindowTest, AValueTakenRefreshesTheFormUnlessItsDeclarationTurnsItOff) {
    struct Case {
        const char* argument;
        const char* after_typing;  // refreshes counted
    } cases[] = {{"", "2"}, {"quiet", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        set_request(Request::Change);
        ASSERT_EQ(driver_.call("Updatecount", c.argument), "");
        EXPECT_EQ(driver_.text("?COUNT"), "1");  // when it opened
        ASSERT_EQ(driver_.type("?FBD:NAME", "Письмо"), "");
        EXPECT_EQ(driver_.text("?COUNT"), c.after_typing);
        ASSERT_EQ(driver_.press("&Закрыть"), "");
        ASSERT_EQ(driver_.answer("yes"), "");
        ASSERT_EQ(procedure(), "");
    }
}

TEST_F(FormWindowTest, ACaptionRowIsItsLinesAloneBetweenTheFieldsAroundIt) {
    ASSERT_EQ(driver_.call("Updatecaption"), "");
    ASSERT_EQ(procedure(), "Updatecaption");
    const ControlView* name = driver_.find("?FBD:NAME:Prompt");
    const ControlView* first = driver_.find("(первая строка пояснения, длиннее колонки подписей)");
    const ControlView* second = driver_.find("(вторая  строка)");
    const ControlView* number = driver_.find("?N");
    ASSERT_TRUE(name && first && second && number);
    EXPECT_EQ(first->kind, ControlKind::Prompt);
    EXPECT_EQ(second->kind, ControlKind::Prompt);
    EXPECT_TRUE(driver_.visible("(вторая  строка)"));
    // Under the name, one line after the other, above the number; from the
    // prompts' edge and wide enough for the text.
    EXPECT_GE(first->at.y, driver_.find("?FBD:NAME")->at.y + driver_.find("?FBD:NAME")->at.h);
    EXPECT_GE(second->at.y, first->at.y + first->at.h);
    EXPECT_GE(number->at.y, second->at.y + second->at.h);
    EXPECT_EQ(first->at.x, name->at.x);
    EXPECT_GE(first->at.w, static_cast<int>(first->text.size()) * layout::kCharWidth);
    // Text alone: no control beside it takes a value.
    int values = 0;
    for (const ControlView& c : driver_.current()->controls)
        if (c.kind == ControlKind::Entry || c.kind == ControlKind::Display) ++values;
    EXPECT_EQ(values, 2);
    EXPECT_EQ(driver_.text("?N"), "7");
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_FALSE(driver_.dialog());
    EXPECT_EQ(procedure(), "");
}

TEST_F(FormWindowTest, RowsOfTextAndButtonsWithoutAControlOfTheirOwn) {
    ASSERT_EQ(driver_.call("demo_dialog"), "");
    const ViewPtr v = driver_.current();
    ASSERT_TRUE(v);
    EXPECT_EQ(utf8(v->caption), "Запрос");  // no request: the caption stays
    const ControlView* heading = nullptr;
    for (const ControlView& c : v->controls)
        if (utf8(c.text) == "-------- Заголовок --------") heading = &c;
    ASSERT_TRUE(heading);
    const Rect entry = driver_.find("?NAME")->at, go = driver_.find("?Go")->at,
               message = driver_.find("?MESSAGE")->at;
    // The heading and the button start at the prompt column, under each other.
    EXPECT_EQ(heading->at.x, driver_.find("?NAME:Prompt")->at.x);
    EXPECT_EQ(go.x, heading->at.x);
    EXPECT_LT(heading->at.y, entry.y);
    EXPECT_GT(go.y, entry.y);
    EXPECT_EQ(message.y, go.y);
    EXPECT_GT(message.x, go.x + go.w);
    // Nothing but the prompts, the entry, the display and the buttons.
    int others = 0;
    for (const ControlView& c : v->controls)
        if (c.kind != ControlKind::Prompt && c.kind != ControlKind::Button &&
            c.kind != ControlKind::Sheet && c.kind != ControlKind::Tab)
            ++others;
    EXPECT_EQ(others, 2);

    ASSERT_EQ(driver_.type("?NAME", "Пётр"), "");
    ASSERT_EQ(driver_.press("Выполнить"), "");
    EXPECT_EQ(driver_.text("?MESSAGE"), "> Пётр");
    ASSERT_EQ(driver_.press("&Закрыть"), "");  // nothing to save: no question
    EXPECT_FALSE(driver_.dialog());
    EXPECT_EQ(procedure(), "");
    EXPECT_EQ(last_outcome().response, Response::Cancelled);
}

}  // namespace
}  // namespace fb::ui
