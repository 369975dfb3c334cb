/*
 * Tests the form that edits the database path stored in FNM, driving it through the ShellTest
 * fixture's driver while fnm_bytes, stored_path and store_path read and seed the file in the fake
 * file system fs_. The path runs from the ?P_BAZA entry through the OK press into the record, then
 * from the record back into the entry on the next open or on a refresh. Covered cases are the
 * first run on a missing file, truncation to sixty characters, a return from help, closing without
 * saving, failed writes that are reported and then retried, and a file held by another opener.
 */
#include "app/fnm_form.h"

#include "app/test_fixture.h"

namespace fb::app {
namespace {

class FnmForm : public ShellTest {
  protected:
    // Both checks must hold: the call returns no error text and the form becomes the current
    // procedure, so every test starts from an open form.
    void open() {
        ASSERT_EQ(driver_.call(kFnmFormProcedure), "");
        ASSERT_EQ(procedure(), kFnmFormProcedure);
    }
};

TEST_F(FnmForm, FirstRunCreatesTheRecordAndReopeningShowsIt) {
    open();
    // An empty string means the file now exists but holds no record yet.
    EXPECT_EQ(fnm_bytes(), "");  // created empty
    auto v = driver_.current();
    EXPECT_EQ(ui::utf8(v->caption), "Установки параметров запуска");
    EXPECT_EQ(v->icon, "FAMILY.ICO");
    EXPECT_EQ(v->font.face, "MS Sans Serif");
    EXPECT_EQ(driver_.text("?STRING2"), "Полный путь к базе данных");
    EXPECT_EQ(driver_.text("?P_BAZA"), "");
    EXPECT_EQ(driver_.text("?CANCEL"), "Закрыть ");
    EXPECT_EQ(driver_.find("?OK")->icon, "WAOK.ICO");
    EXPECT_EQ(driver_.find("?CANCEL")->icon, "WACANCEL.ICO");
    EXPECT_EQ(driver_.find("?HELP")->icon, "WAHELP.ICO");
    EXPECT_EQ(driver_.find("?HELP")->tooltip, std::vector<std::string>{"See Help Window"});

    // The value mixes Cyrillic letters with a trailing backslash, so the checks below show that
    // both are stored unchanged.
    ASSERT_EQ(driver_.type("?P_BAZA", "/home/семья/книги\\"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(procedure(), "");  // closed
    // The first save on an empty file adds exactly one fixed-size record.
    EXPECT_EQ(fnm_bytes().size(), dict::kFnmRecordSize);
    EXPECT_EQ(stored_path(), "/home/семья/книги\\");
    // PATH_BIK stays blank.
    EXPECT_EQ(fnm_bytes().substr(0, dict::kFnmFieldSize), std::string(dict::kFnmFieldSize, ' '));

    open();
    EXPECT_EQ(driver_.text("?P_BAZA"), "/home/семья/книги\\");
    // A second save writes the one record back instead of adding another.
    ASSERT_EQ(driver_.type("?P_BAZA", "data\\"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(fnm_bytes().size(), dict::kFnmRecordSize);
    // The shorter second path leaves nothing of the longer first one behind.
    EXPECT_EQ(stored_path(), "data\\");
}

TEST_F(FnmForm, TheEntryKeepsTheSixtyCharactersThatAreStored) {
    // The value is 50 ASCII letters, 10 Cyrillic letters and 10 'z', seventy characters in all.
    // The cut at sixty counts characters, not UTF-8 bytes, so it keeps all the Cyrillic letters
    // and drops only the z's.
    const std::string seventy = std::string(50, 'a') + "БВГДЕЖЗИЙК" + std::string(10, 'z');
    open();
    ASSERT_EQ(driver_.type("?P_BAZA", seventy), "");
    const std::string sixty = std::string(50, 'a') + "БВГДЕЖЗИЙК";
    EXPECT_EQ(driver_.text("?P_BAZA"), sixty);
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(stored_path(), sixty);
    EXPECT_EQ(fnm_bytes().size(), dict::kFnmRecordSize);
}

TEST_F(FnmForm, RefreshReplacesTypedTextWithTheStoredPath) {
    // The record is seeded before opening, so the form starts with a stored value.
    store_path("books\\");
    open();
    EXPECT_EQ(driver_.text("?P_BAZA"), "books\\");
    ASSERT_EQ(driver_.type("?P_BAZA", "other\\"), "");
    // The help window over the form, closed again: the form gets the focus back.
    ASSERT_EQ(driver_.press("&Help"), "");
    ASSERT_EQ(procedure(), kFnmHelpProcedure);
    // The help text mentions the sixty-character limit.
    EXPECT_NE(driver_.text("?TEXT").find("60"), std::string::npos);
    ASSERT_EQ(driver_.press("Закрыть"), "");
    ASSERT_EQ(procedure(), kFnmFormProcedure);
    // On the return from help, the typed "other\\" is replaced by the value read from the record.
    EXPECT_EQ(driver_.text("?P_BAZA"), "books\\");
    EXPECT_EQ(stored_path(), "books\\");
}

TEST_F(FnmForm, CloseDoesNotSave) {
    store_path("books\\");
    open();
    ASSERT_EQ(driver_.type("?P_BAZA", "other\\"), "");
    // The cancel button closes the form without writing the typed value.
    ASSERT_EQ(driver_.press("?CANCEL"), "");
    EXPECT_EQ(procedure(), "");
    EXPECT_EQ(stored_path(), "books\\");
}

TEST_F(FnmForm, FailedSaveIsReportedAndTheFormStaysOpen) {
    struct Case {
        const char* stored;  // nullptr: the file holds no record
        const char* title;
        const char* text;  // part of the message's text
    };
    const Case cases[] = {
        {nullptr, "Ошибка добавления записи", "при создании записи"},
        {"books\\", "Запись не обновляется", "в файл FNM.DAT"},
    };
    // An empty file exercises the failure to add a record; a file that already holds a record
    // exercises the failure to update it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.stored)
            store_path(c.stored);
        else
            ASSERT_TRUE(fs_.set_contents(std::string(dict::kFnmFileName), {}).ok());
        // This snapshot proves that the failed write left the file byte-for-byte unchanged.
        const std::string before = fnm_bytes();
        open();
        ASSERT_EQ(driver_.type("?P_BAZA", "new\\"), "");
        // Makes writes fail, so the OK press below takes the error path.
        fs_.fail_write(1, true);
        ASSERT_EQ(driver_.press("&OK"), "");
        auto d = driver_.dialog();
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(ui::utf8(d->box.title), c.title);
        EXPECT_NE(ui::utf8(d->box.text).find(c.text), std::string::npos);
        ASSERT_EQ(driver_.answer("ok"), "");
        fs_.clear_faults();
        EXPECT_EQ(procedure(), kFnmFormProcedure);
        EXPECT_EQ(driver_.text("?P_BAZA"), "new\\");
        EXPECT_EQ(fnm_bytes(), before);
        // ended_ counts program endings; a failed save must not end the program.
        EXPECT_EQ(ended_, 0);
        // Once the file takes writes again, the same save goes through.
        ASSERT_EQ(driver_.press("&OK"), "");
        EXPECT_EQ(procedure(), "");
        EXPECT_EQ(stored_path(), "new\\");
    }
}

TEST_F(FnmForm, AnFnmThatCannotBeOpenedEndsTheProgram) {
    // Held by another opener that lets nobody in.
    std::unique_ptr<platform::File> holder;
    // Opens FNM first with DenyAll sharing and keeps it open in holder, so the form's own open is
    // refused.
    ASSERT_TRUE(fs_.open(std::string(dict::kFnmFileName), platform::Access::ReadWrite,
                         platform::Share::DenyAll, true, holder)
                    .ok());
    // The call itself reports no error; the failure appears as a message box instead.
    ASSERT_EQ(driver_.call(kFnmFormProcedure), "");
    auto d = driver_.dialog();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(ui::utf8(d->box.title), "Ошибка доступа к файлу");
    EXPECT_NE(ui::utf8(d->box.text).find("Press OK to end this application"), std::string::npos);
    ASSERT_EQ(driver_.answer("ok"), "");
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(procedure(), "");
}

}  // namespace
}  // namespace fb::app
