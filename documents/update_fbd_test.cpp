// The document form over real data files: the body's round trip and its
// limits, the calendar button, view mode and the cancel question.
#include "documents/update_fbd.h"

#include "documents/test_fixture.h"

namespace fb::documents {
namespace {

// Fixture that adds two helpers driving the form through driver_, where an empty string means a
// step succeeded.
class UpdateFbd : public DocumentsTest {
  protected:
    // Saves a new document with this body through the form; "" when it was saved.
    std::string save_new(const std::string& body) {
        // Each step returns its non-empty message at once, so the caller's ASSERT shows which step
        // failed.
        if (auto e = open_form(ui::Request::Insert); !e.empty()) return e;
        if (auto e = driver_.type("?FBD:NAME", "Документ"); !e.empty()) return e;
        if (auto e = driver_.type("?FBD:TDK", body); !e.empty()) return e;
        if (auto e = driver_.press("&OK"); !e.empty()) return e;
        // After OK, an empty procedure() means the form closed; otherwise the save was refused and
        // the form is still open.
        return procedure().empty() ? "" : "the form stayed open";
    }
    // The body the form shows for a stored document.
    std::string body_shown(std::uint32_t kod) {
        // Opens in Change mode and closes with Закрыть without typing anything, so no cancel
        // question may appear.
        EXPECT_EQ(open_form(ui::Request::Change, kod), "");
        const std::string shown = driver_.text("?FBD:TDK");
        EXPECT_EQ(driver_.press("&Закрыть"), "");
        EXPECT_FALSE(driver_.dialog()) << "nothing was changed";
        EXPECT_EQ(procedure(), "");
        return shown;
    }
};

// A body of `n` characters: Cyrillic and Latin letters, blanks and line breaks.
std::string body_of(std::size_t n) {
    // Seven pieces cycle, so body_of(n) has exactly n characters but more bytes, since Ж, ё and Я
    // each take two UTF-8 bytes.
    const std::string pattern[] = {"Ж", "ё", "a", " ", "\n", "Я", "7"};
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += pattern[i % 7];
    return out;
}

TEST_F(UpdateFbd, BodiesSaveAndLoadBackWhole) {
    // body_of(64000) ends on index 63999 % 7 = 5, which is "Я" and not a blank, so the right trim
    // in stored() leaves it whole. No case ends in a blank for the same reason.
    const std::string cases[] = {
        body_of(64000),                                // exactly the most
        "   с отступом\n\n  и пустой строкой\nконец",  // leading blanks, line breaks
        "",                                            // no body at all
    };
    std::uint32_t kod = 0;
    for (const std::string& body : cases) {
        SCOPED_TRACE(body.size());
        ASSERT_EQ(save_new(body), "");
        // In a fresh folder, documents are numbered 1, 2, 3 in the order they are saved, so the
        // counter follows the new number.
        ++kod;
        EXPECT_EQ(stored().back().body, body);
        EXPECT_EQ(body_shown(kod), body);
    }
}

TEST_F(UpdateFbd, BodyLongerThan64000IsRefusedAndKeptAsTyped) {
    // 64001 characters, one over kBodyChars.
    const std::string typed = body_of(64001);
    ASSERT_EQ(open_form(ui::Request::Insert), "");
    ASSERT_EQ(driver_.type("?FBD:TDK", typed), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    // The form is still open, so the save was refused.
    ASSERT_EQ(procedure(), "Updatefbd");
    EXPECT_EQ(driver_.text("?FBD:TDK"), typed);
    EXPECT_EQ(ui::utf8(driver_.find("?FBD:TDK")->refused), "Не более 64000 знаков");
    EXPECT_TRUE(driver_.has_focus("?FBD:TDK"));
    EXPECT_EQ(stored().front().body, "");  // the numbered record holds nothing of it
    // Cut to the limit by the person, it saves.
    ASSERT_EQ(driver_.type("?FBD:TDK", typed.substr(0, typed.size() - 1)), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(procedure(), "");
    ASSERT_EQ(stored().size(), 1u);
    // The sizes are compared in bytes, so they match only if nothing was trimmed or recoded on the
    // way.
    EXPECT_EQ(stored().front().body.size(), typed.size() - 1);
}

TEST_F(UpdateFbd, CharactersWindows1251LacksShowAndSaveAsQuestionMarks) {
    ASSERT_EQ(open_form(ui::Request::Insert), "");
    // The emoji and 和 have no ANSI form and turn into "?"; the Cyrillic letters and № are kept.
    ASSERT_EQ(driver_.type("?FBD:TDK", "Письмо 😀 和 №1"), "");
    EXPECT_EQ(driver_.text("?FBD:TDK"), "Письмо ? ? №1");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), "");
    EXPECT_EQ(stored().front().body, "Письмо ? ? №1");
}

TEST_F(UpdateFbd, CalendarButtonFillsThePickedDateAndCancellingKeepsIt) {
    ASSERT_EQ(open_form(ui::Request::Insert), "");
    const ui::ControlView* button = driver_.find("?Calendar");
    ASSERT_TRUE(button);
    std::vector<std::string> tip;
    for (const std::string& line : button->tooltip)
        tip.push_back(ui::utf8(line));
    EXPECT_EQ(tip, (std::vector<std::string>{"Выбор даты из календаря,", "будет вставлена",
                                             " автоматически"}));
    struct Case {
        const char* typed;  // into the date first ("" nothing)
        const char* title;  // the calendar opens on this month
        int d, m, y;        // picked; 0: cancelled
        const char* shown;  // the date field afterwards
    } cases[] = {
        {"", "Декабрь 2026", 15, 3, 2027, "15/03/2027"},       // empty field: today's month
        {"", "Март 2027", 0, 0, 0, "15/03/2027"},              // cancelled: as it was
        {"5.6.2024", "Июнь 2024", 29, 2, 2024, "29/02/2024"},  // typed first
    };
    // The cases run in order on one open form: the second starts from the first pick, and the
    // third types a date over it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (*c.typed) {
            ASSERT_EQ(driver_.type("?FBD:DATE1", c.typed), "");
        }
        ASSERT_EQ(driver_.press("?Calendar"), "");
        // While the calendar is open, its own procedure is the current one.
        ASSERT_EQ(procedure(), ui::kCalendarWindowProcedure);
        EXPECT_EQ(ui::utf8(driver_.current()->caption), "Выбрать дату");
        // The calendar opens on today's month when the field is empty, otherwise on the month of
        // the date in the field.
        EXPECT_EQ(driver_.text("?TITLE"), c.title);
        // A zero d means the calendar is cancelled instead of a day being picked.
        ASSERT_EQ(c.d ? driver_.date(c.d, c.m, c.y) : driver_.cancel(), "");
        ASSERT_EQ(procedure(), "Updatefbd");
        EXPECT_EQ(driver_.text("?FBD:DATE1"), c.shown);
    }
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), "");
    // The last pick is the one saved; 2024 is a leap year, so 29 February is valid.
    EXPECT_EQ(stored().front().date, day(29, 2, 2024));
}

TEST_F(UpdateFbd, ImpossibleDateIsRefusedByThePicture) {
    ASSERT_EQ(open_form(ui::Request::Insert), "");
    // 31 February never exists, so the d6b picture refuses it while keeping the typed text.
    ASSERT_EQ(driver_.type("?FBD:DATE1", "31.02.2026"), "");
    EXPECT_FALSE(driver_.find("?FBD:DATE1")->refused.empty());
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), "Updatefbd");
    // The refused text stays as typed, not reformatted, and the focus is on the date.
    EXPECT_EQ(driver_.text("?FBD:DATE1"), "31.02.2026");
    EXPECT_TRUE(driver_.has_focus("?FBD:DATE1"));
    ASSERT_EQ(driver_.type("?FBD:DATE1", "28.02.2026"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    ASSERT_EQ(procedure(), "");
    EXPECT_EQ(stored().front().date, day(28, 2, 2026));
}

TEST_F(UpdateFbd, ViewShowsTheDocumentLockedAndOkClosesWithoutSaving) {
    const std::uint32_t kod = add_document(day(1, 4, 2026), "Акт сверки", "Текст акта");
    ASSERT_EQ(open_form(ui::Request::View, kod), "");
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Просмотр записи");
    EXPECT_EQ(driver_.text("?FBD:TDK"), "Текст акта");
    // Every field, the body included, is read-only in view mode.
    for (const char* field : {"?FBD:KOD", "?FBD:DATE1", "?FBD:NAME", "?FBD:TDK"})
        EXPECT_TRUE(driver_.find(field)->read_only) << field;
    EXPECT_FALSE(driver_.enabled("?Calendar"));
    // Pressing a disabled button gives a non-empty driver message.
    EXPECT_NE(driver_.press("?Calendar"), "");
    // In view mode OK only closes the form; the lines below check that the stored record is
    // unchanged.
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(procedure(), "");
    const auto docs = stored();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].name, "Акт сверки");
    EXPECT_EQ(docs[0].body, "Текст акта");
}

TEST_F(UpdateFbd, ChangedBodyAsksBeforeClosingAndNoKeepsTheFormOnItsFirstField) {
    const std::uint32_t kod = add_document(day(1, 4, 2026), "Акт сверки", "Текст акта");
    ASSERT_EQ(open_form(ui::Request::Change, kod), "");
    ASSERT_EQ(driver_.type("?FBD:TDK", "Текст акта, исправленный"), "");
    // By its button, then by closing the window: both ask, and "no" stays.
    for (bool button : {true, false}) {
        SCOPED_TRACE(button);
        ASSERT_EQ(button ? driver_.press("&Закрыть") : driver_.cancel(), "");
        const auto question = driver_.dialog();
        ASSERT_TRUE(question);
        EXPECT_EQ(ui::utf8(question->box.title), "Изменения будут потеряны!");
        EXPECT_EQ(ui::utf8(question->box.text), "Вы уверены что желаете отменить?");
        ASSERT_EQ(driver_.answer("no"), "");
        ASSERT_EQ(procedure(), "Updatefbd");
        // Not confirming puts the focus on the number field, the form's first.
        EXPECT_TRUE(driver_.has_focus("?FBD:KOD"));
        EXPECT_EQ(driver_.text("?FBD:TDK"), "Текст акта, исправленный");
        // The focus goes back to the body so the next round starts from the same state.
        ASSERT_EQ(driver_.focus("?FBD:TDK"), "");
    }
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    // Confirming the cancel closes the form, and the stored body stays the original.
    ASSERT_EQ(driver_.answer("yes"), "");
    EXPECT_EQ(procedure(), "");
    EXPECT_EQ(stored().front().body, "Текст акта");
}

TEST_F(UpdateFbd, HistoryKeyRestoresTheNumberDateNameAndBodyLastSaved) {
    ASSERT_EQ(open_form(ui::Request::Insert), "");
    ASSERT_EQ(driver_.type("?FBD:DATE1", "2.3.2026"), "");
    ASSERT_EQ(driver_.type("?FBD:NAME", "Претензия"), "");
    ASSERT_EQ(driver_.type("?FBD:TDK", "  Текст\nпретензии"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    // A second insert in the same test, so the history key has a just-saved record to restore
    // from.
    ASSERT_EQ(open_form(ui::Request::Insert), "");
    struct Case {
        const char* field;
        const char* now;       // shown in the new document
        const char* restored;  // after Ctrl+H
    } cases[] = {
        {"?FBD:KOD", "2", "1"},
        {"?FBD:DATE1", "", "2/03/2026"},
        {"?FBD:NAME", "", "Претензия"},
        {"?FBD:TDK", "", "  Текст\nпретензии"},
    };
    // Each field in turn gets the focus and Ctrl+H. The new number is 2 and the saved one 1; the
    // date typed as 2.3.2026 comes back as 2/03/2026.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(driver_.text(c.field), c.now);
        ASSERT_EQ(driver_.focus(c.field), "");
        ASSERT_EQ(driver_.key("Ctrl+H"), "");
        EXPECT_EQ(driver_.text(c.field), c.restored);
    }
}

}  // namespace
}  // namespace fb::documents
