/*
 * Checks the field tests of SBY and JOP records through the shared reporter and a recording box.
 * Valid records, and files with no checks, pass without any box. Each spoilt field returns its
 * number and shows message 17 or 18. Running without error handling gives the same result with no
 * box. The JOP case shows that only the first failing field, in field-number order, is reported.
 */
#include "dictionary/field_checks.h"

#include <gtest/gtest.h>

#include "dictionary/error_reporter.h"
#include "dictionary/recording_message_box.h"
#include "dictionary/records.h"
#include "platform/codepage.h"

namespace fb::dict {
namespace {

std::string ansi(const char* utf8) {
    return platform::utf8_to_ansi(utf8);
}

// A valid account and operation, to be spoilt one field at a time.
SbyRecord good_account() {
    // Every checked field holds a list member: PRI one letter of the list, VAL "RUR", R_LONG1 1
    // read as "1", and R_STR1 "2".
    SbyRecord r;
    r.set_PRI(ansi("А"));
    r.set_VAL("RUR");
    r.set_R_LONG1(1);
    r.set_R_STR1("2");
    return r;
}

JopRecord good_operation() {
    JopRecord r;
    r.set_K_OP(1);
    r.set_DEB("000000001");
    r.set_KRE("999999999");
    r.set_VAL("USD");
    return r;
}

class FieldChecksTest : public ::testing::Test {
  protected:
    // Clearing on both sides keeps a field name set by report_failure from showing up in another
    // test.
    void SetUp() override { ErrorReporter::instance().clear_context(); }
    void TearDown() override { ErrorReporter::instance().clear_context(); }
    RecordingMessageBox boxes;
    ScopedMessageBoxHost host{boxes};
};

TEST_F(FieldChecksTest, ValidRecordsAndFilesWithoutChecksPass) {
    EXPECT_EQ(validate_record(FileId::SBY, good_account().data()), 0);
    EXPECT_EQ(validate_record(FileId::JOP, good_operation().data()), 0);
    GtvRecord g;
    EXPECT_EQ(validate_record(FileId::GTV, g.data()), 0);
    EXPECT_TRUE(validate_field(FileId::SBY, 3, good_account().data()));  // no check
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(FieldChecksTest, AccountFieldsRefusedWithMessage17) {
    struct Case {
        void (*spoil)(SbyRecord&);
        int field;
        const char* text;  // UTF-8
    };
    // Failing values: "A" is given without ansi() and is not the list's letter; an empty text
    // gives "]["; "rur" fails because the match is case-sensitive; "RU" is only part of a member;
    // 4 and 0 are not in the list; "12" is not a member; " 1" keeps its leading space.
    const Case cases[] = {
        {[](SbyRecord& r) { r.set_PRI("A"); }, 2,
         "Значение SBY:pri должно быть в списке: 'А','П'."},
        {[](SbyRecord& r) { r.set_PRI(""); }, 2, "Значение SBY:pri должно быть в списке: 'А','П'."},
        {[](SbyRecord& r) { r.set_VAL("rur"); }, 5,
         "Значение SBY:val должно быть в списке: 'RUR','USD','EUR','GBP','CHF','JPY'."},
        {[](SbyRecord& r) { r.set_VAL("RU"); }, 5,
         "Значение SBY:val должно быть в списке: 'RUR','USD','EUR','GBP','CHF','JPY'."},
        {[](SbyRecord& r) { r.set_R_LONG1(4); }, 10,
         "Значение SBY:r_long1 должно быть в списке: '1','2','3'."},
        {[](SbyRecord& r) { r.set_R_LONG1(0); }, 10,
         "Значение SBY:r_long1 должно быть в списке: '1','2','3'."},
        {[](SbyRecord& r) { r.set_R_STR1("12"); }, 11,
         "Значение SBY:r_str1 должно быть в списке: '1','2','3','4','5'."},
        {[](SbyRecord& r) { r.set_R_STR1(" 1"); }, 11,
         "Значение SBY:r_str1 должно быть в списке: '1','2','3','4','5'."},
    };
    for (const Case& c : cases) {
        SbyRecord r = good_account();
        c.spoil(r);
        // Clearing first makes a count of 1 mean exactly this failure.
        boxes.clear();
        EXPECT_EQ(validate_record(FileId::SBY, r.data()), c.field) << c.text;
        ASSERT_EQ(boxes.count(), 1u) << c.text;
        EXPECT_EQ(boxes.last().title, ansi("Ошибка значения"));
        EXPECT_EQ(boxes.last().text, ansi(c.text));
        // With report off, the same field fails and the box count stays at 1.
        EXPECT_FALSE(
            validate_field(FileId::SBY, static_cast<std::uint16_t>(c.field), r.data(), false));
        EXPECT_EQ(boxes.count(), 1u);  // without error handling: no message
    }
}

TEST_F(FieldChecksTest, OperationAccountsMustLieInTheRangeAndOtherFieldsInTheirLists) {
    struct Case {
        const char* deb;
        bool passes;
    };
    // "1" parses whole and passes. "", "abc" and "12abc" all read as 0, like "000000000", and fail
    // the low bound of 1; "-5" fails it too.
    const Case cases[] = {
        {"000000001", true},  {"999999999", true}, {"1", true},   {"123456789", true},
        {"", false},          {"0", false},        {"-5", false}, {"12abc", false},
        {"000000000", false}, {"abc", false},
    };
    for (const Case& c : cases) {
        JopRecord r = good_operation();
        r.set_DEB(c.deb);
        boxes.clear();
        EXPECT_EQ(validate_record(FileId::JOP, r.data()), c.passes ? 0 : 4) << c.deb;
        if (c.passes) continue;
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().title, ansi("Ошибка интервала"));
        EXPECT_EQ(boxes.last().text,
                  ansi("Значение поля JOP:deb должно быть в диапазоне 1 .. 999999999."));
    }

    // The first failing field in field-number order is the one reported.
    JopRecord r = good_operation();
    // Fields 3, 5 and 6 are all spoilt, yet only field 3's message appears.
    r.set_K_OP(3);
    r.set_KRE("");
    r.set_VAL("usd");
    boxes.clear();
    EXPECT_EQ(validate_record(FileId::JOP, r.data()), 3);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, ansi("Значение JOP:k_op должно быть в списке: '1','2'."));
    r.set_K_OP(2);
    // With field 3 fixed, the empty KRE reads as 0 and fails the range check.
    EXPECT_EQ(validate_record(FileId::JOP, r.data()), 5);
    EXPECT_NE(boxes.last().text.find("JOP:kre"), std::string::npos);
    r.set_KRE("42");
    // Lowercase "usd" fails field 6 with report off, so the count stays at the two boxes from
    // fields 3 and 5.
    EXPECT_EQ(validate_record(FileId::JOP, r.data(), false), 6);
    EXPECT_EQ(boxes.count(), 2u);
}

}  // namespace
}  // namespace fb::dict
