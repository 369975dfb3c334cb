/*
 * Exercises the process-wide reporter against a recording message box. It checks the title, text,
 * icon and buttons of the boxes shown, the levels and answers returned, the placeholder order and
 * the working-text cut, the per-thread context and nested procedure names. Each test starts and
 * ends with a cleared context on its thread. A hook counts program ends instead of exiting, so
 * fatal messages can be tested in-process.
 */
#include "dictionary/error_reporter.h"

#include <gtest/gtest.h>

#include <thread>

#include "dictionary/recording_message_box.h"
#include "platform/codepage.h"

namespace fb::dict {
namespace {

// Inputs and expected texts go through the same conversion, so the comparisons are made in one
// encoding.
std::string ansi(const char* utf8) {
    return platform::utf8_to_ansi(utf8);
}

class ErrorReporterTest : public ::testing::Test {
  protected:
    // The hook also records how many boxes existed when it ran. That lets a test show the end came
    // after the box, not before it.
    void SetUp() override {
        reporter.clear_context();
        previous_hook_ = ErrorReporter::set_terminate_hook([this] {
            ++ended;
            boxes_when_ended = boxes.count();
        });
    }
    void TearDown() override {
        // Puts back whatever hook was there before the test.
        ErrorReporter::set_terminate_hook(previous_hook_);
        reporter.clear_context();
    }

    ErrorReporter& reporter = ErrorReporter::instance();
    // Members are built in declaration order, so boxes exists before host takes it and outlives
    // host on destruction.
    RecordingMessageBox boxes;
    ScopedMessageBoxHost host{boxes};
    int ended = 0;
    std::size_t boxes_when_ended = 0;

  private:
    ErrorReporter::TerminateHook previous_hook_;
};

TEST_F(ErrorReporterTest, MissingFolderOnCreateIsFatalAndEndsTheProgramAfterOk) {
    // Error 3 fills %ErrorText as "Path Not Found (3)". Message 12 is fatal, so the suffix is
    // added and the counting hook runs once.
    reporter.name_file("/home/me/nodir/!sec.tps");
    reporter.set_error(3);
    EXPECT_EQ(reporter.raise(12), MessageLevel::Fatal);
    ASSERT_EQ(boxes.count(), 1u);
    MessageBoxRequest box = boxes.last();
    EXPECT_EQ(box.title, ansi("Ошибка создания файла"));
    EXPECT_EQ(box.text, ansi("Ошибка: (Path Not Found (3)) создания /home/me/nodir/!sec.tps.") +
                            "  Press OK to end this application");
    EXPECT_EQ(box.icon, MessageIcon::Information);
    EXPECT_EQ(box.buttons, static_cast<unsigned>(MessageButton::Ok));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(boxes_when_ended, 1u);  // the end comes after the box was answered

    // A program error ends it the same way.
    reporter.name_file("FNM");
    EXPECT_EQ(reporter.raise(42), MessageLevel::ProgramError);
    EXPECT_EQ(boxes.last().text, ansi("Попытка работы с файлом (FNM) до его открытия") +
                                     "  Press OK to end this application");
    EXPECT_EQ(ended, 2);
}

TEST_F(ErrorReporterTest, DefaultEndOfProgramExitsTheProcess) {
    // The empty hook restores the default. The raise inside the death-test child must therefore
    // end that process with status 1 rather than return.
    ErrorReporter::set_terminate_hook({});
    EXPECT_EXIT(
        {
            RecordingMessageBox child_boxes;
            ScopedMessageBoxHost child_host(child_boxes);
            ErrorReporter::instance().set_error(2);
            ErrorReporter::instance().raise(26);
        },
        ::testing::ExitedWithCode(1), "");
}

// Notices return Notice and never reach the hook. The extra text fills %Message and the field name
// fills %Field.
TEST_F(ErrorReporterTest, NoticesShowTheNamedKeyAndFieldChecks) {
    struct Case {
        int number;
        const char* field;
        const char* message;
        const char* text;
    } cases[] = {
        {15, "", "SBY:key2", "Добавление этой записи создает дублирование для ключа: SBY:key2"},
        {15, "", "sec:KEY_2", "Добавление этой записи создает дублирование для ключа: sec:KEY_2"},
        {17, "SBY:pri", "'А','П'", "Значение SBY:pri должно быть в списке: 'А','П'."},
        {18, "JOP:deb", "1 .. 999999999",
         "Значение поля JOP:deb должно быть в диапазоне 1 .. 999999999."},
    };
    for (const auto& c : cases) {
        reporter.name_field(ansi(c.field));
        EXPECT_EQ(reporter.raise(c.number, ansi(c.message)), MessageLevel::Notice) << c.number;
        EXPECT_EQ(boxes.last().text, ansi(c.text)) << c.message;
        EXPECT_EQ(boxes.last().icon, MessageIcon::Information);
    }
    EXPECT_EQ(ended, 0);
}

TEST_F(ErrorReporterTest, QuestionsReturnGoOnForYesAndCancelledForNo) {
    // script sets the answer the recording box will give to the next question.
    boxes.script(MessageButton::No);
    EXPECT_EQ(reporter.raise(11), MessageLevel::Cancelled);
    MessageBoxRequest box = boxes.last();
    EXPECT_EQ(box.title, ansi("Подтвердите Удаление"));
    EXPECT_EQ(box.icon, MessageIcon::Exclamation);
    EXPECT_EQ(box.buttons,
              static_cast<unsigned>(MessageButton::Yes) | static_cast<unsigned>(MessageButton::No));
    boxes.script(MessageButton::Yes);
    EXPECT_EQ(reporter.raise(36), MessageLevel::None);
    // Without anyone to answer, a question is not taken as Yes.
    set_message_box_host(nullptr);
    EXPECT_EQ(reporter.raise(11), MessageLevel::Cancelled);
    set_message_box_host(&boxes);
    EXPECT_EQ(ended, 0);
}

// A check status is stored as error 90, so %FileErrorCode and %FileError carry the driver's code
// and text. %ErrorText prefers them, while %Error still shows the general text of 90.
TEST_F(ErrorReporterTest, ErrorTextShowsTheDriversOwnForInternalFailures) {
    reporter.name_file("F");
    const std::string all = "%FileErrorCode;%FileError;%File;%ErrorCode;%ErrorText;%Error";
    reporter.set_error(tps::Status::check(1163));
    EXPECT_EQ(reporter.expand_text(all, ""),
              "1163;Possible data corruption in file;F;90;Possible data corruption in file "
              "(1163);File System Error");
    reporter.set_error(35);
    EXPECT_EQ(reporter.expand_text(all, ""), "0;;F;35;Record Not Found (35);Record Not Found");
    // Code 100 also takes its %ErrorText from the driver's text and code.
    reporter.set_error(100, 7, "Driver text");
    EXPECT_EQ(reporter.expand_text("%ErrorText", ""), "Driver text (7)");
}

TEST_F(ErrorReporterTest, PlaceholdersAreReplacedInOrderOnce) {
    // %Message comes after %File: a file name holding "%Message" gets the
    // extra text, an extra text holding "%File" stays as it is.
    reporter.name_file("name%Message");
    reporter.name_field("fld%File");
    reporter.register_procedure("Updatesby");
    reporter.set_category("cat");
    EXPECT_EQ(
        reporter.expand_text("[%File][%Message][%Field][%Procedure][%Category][%Key]", "msg%File"),
        "[namemsg%File][msg%File][fld%File][Updatesby][cat][]");
    // A value holding its own placeholder is not expanded again.
    reporter.name_file("a%Fileb");
    EXPECT_EQ(reporter.expand_text("%File %File", ""), "a%Fileb a%Fileb");
}

TEST_F(ErrorReporterTest, WorkingTextIsCutAtTwoThousandBytes) {
    // The 3000-byte name runs past the bound. The box text is exactly kWorkingTextSize bytes of
    // expansion followed by the untouched fatal suffix.
    reporter.set_error(3);
    reporter.name_file(std::string(3000, 'x'));
    EXPECT_EQ(reporter.raise(12), MessageLevel::Fatal);
    const std::string head = ansi("Ошибка: (Path Not Found (3)) создания ");
    const std::string expected =
        head + std::string(kWorkingTextSize - head.size(), 'x') + std::string(kFatalSuffix);
    EXPECT_EQ(boxes.last().text, expected);

    // The cut holds after every step: a later placeholder pushed past the
    // end is gone.
    reporter.name_file(std::string(1990, 'y'));
    // expand returns the text without the suffix, so its length is the cut itself.
    std::string text = reporter.expand(1);
    EXPECT_EQ(text.size(), kWorkingTextSize);
    EXPECT_EQ(text.find('%'), std::string::npos);
}

TEST_F(ErrorReporterTest, BarStartsANewLine) {
    // Message 9 contains a bar that raise turns into a line break; expand_text alone would keep
    // the bar.
    reporter.set_error(89);
    reporter.name_file("F");
    reporter.raise(9);
    EXPECT_EQ(boxes.last().text, ansi("Запись изменена или удалена с другого компьютера.\n"
                                      "Ошибка: (Record Changed By Another Station (89))  "
                                      "Попытка доступа к записи файла F."));
}

TEST_F(ErrorReporterTest, CurrentErrorAndUnknownNumbers) {
    reporter.set_current_message(31);
    reporter.name_file("F");
    EXPECT_EQ(reporter.raise_current(), MessageLevel::Notice);
    EXPECT_EQ(boxes.last().title, ansi("Запись не читается"));
    const auto shown = boxes.count();
    // Numbers 54 and 0 are not in the standard table: each returns Notice and adds no box.
    EXPECT_EQ(reporter.raise(54), MessageLevel::Notice);
    EXPECT_EQ(reporter.raise(0), MessageLevel::Notice);
    EXPECT_EQ(boxes.count(), shown);
}

TEST_F(ErrorReporterTest, ContextBelongsToTheThread) {
    reporter.name_file("main.tps");
    reporter.set_error(5);
    std::string other_text;
    int other_code = -1;
    // The new thread starts from an empty context, so its error code is 0 ("No Error (0)") and
    // only its own file name is set. The main thread's file and error stay as they were.
    std::thread t([&] {
        reporter.name_file("thread.tps");
        other_code = reporter.error_code();
        other_text = reporter.expand(26);
    });
    t.join();
    EXPECT_EQ(other_code, 0);
    EXPECT_EQ(other_text, ansi("Файл thread.tps не может быть открыт.  Ошибка: No Error (0)."));
    EXPECT_EQ(reporter.expand(26),
              ansi("Файл main.tps не может быть открыт.  Ошибка: Access Denied (5)."));
}

TEST_F(ErrorReporterTest, ProcedureNamesNestWithTheirWindows) {
    // No window is registered, so the name is empty.
    EXPECT_EQ(reporter.procedure(), "");
    {
        ProcedureName list("sby_tab");
        {
            ProcedureName form("Updatesby");
            EXPECT_EQ(reporter.expand_text("%Procedure", ""), "Updatesby");
        }
        EXPECT_EQ(reporter.procedure(), "sby_tab");
    }
    EXPECT_EQ(reporter.procedure(), "");
}

}  // namespace
}  // namespace fb::dict
