// The operation check over real account files: every result and its
// refinements, the rounding of each site, and the texts of the message lines.
#include "journal/operation_check.h"

#include <fstream>
#include <functional>
#include <iterator>

#include "journal/posting_fixture.h"

namespace fb::journal {
namespace {

// Each test works on a data folder holding these accounts. Account numbers that are not listed
// here stand for accounts that are missing from the plan.
class OperationCheckTest : public PostingTest {
  protected:
    OperationCheckTest() {
        put_account({.nom = "10", .debr = 100});                // active RUR, 100
        put_account({.nom = "11", .krer = 200});                // active RUR, -200
        put_account({.nom = "20", .type = "П", .krer = 100});   // passive RUR, 100
        put_account({.nom = "21", .type = "П", .debr = 300});   // passive RUR, -300
        put_account({.nom = "30", .val = "USD"});               // active USD
        put_account({.nom = "31", .type = "П", .val = "USD"});  // passive USD
        put_account({.nom = "40", .val = "EUR"});               // active EUR
        put_account({.nom = "50"});                             // active RUR, 0
        // Type "Х" is neither active nor passive. Its large balance shows that such an account is
        // never tested for overdraft.
        put_account({.nom = "60", .type = "Х", .debr = -1e6});  // neither type
    }

    CheckVerdict check(CheckSite site) { return check_operation(records().JOP, site); }
};

TEST_F(OperationCheckTest, EveryResultAndRefinementAtTheCheckButton) {
    using Edit = std::function<void(dict::JopRecord&)>;
    struct Case {
        const char* name;
        Edit edit;
        int result;
        CurrencyCase refinement;
        const char* debit_currency;
        const char* credit_currency;
    };
    // Each case starts from a full operation; by default the amount is 60 and the currency is RUR.
    const auto accounts = [](const char* deb, const char* kre, double amount = 60,
                             const char* val = "RUR") {
        return [=](dict::JopRecord& op) { fill_operation(op, deb, kre, amount, val); };
    };
    // "both accounts missing" reaches 7 because the two empty currencies are equal and "USD"
    // differs from them. The last case stops at result 2 before any overdraft test, so even 1e9
    // against passive account "31" is not flagged.
    const std::vector<Case> cases = {
        {"no error", accounts("50", "10"), 0, CurrencyCase::None, "RUR", "RUR"},
        {"same account, even one not in the plan", accounts("777", "777"), 1, CurrencyCase::None,
         "", ""},
        {"two foreign currencies", accounts("30", "40", 60, "USD"), 2, CurrencyCase::None, "USD",
         "EUR"},
        {"one account missing, the other foreign", accounts("30", "999", 60, "USD"), 2,
         CurrencyCase::None, "USD", ""},
        {"currency operation", accounts("30", "10", 60, "USD"), 2, CurrencyCase::CurrencyOperation,
         "USD", "RUR"},
        {"debit missing, rouble credit: a currency operation", accounts("999", "10", 60, "USD"), 2,
         CurrencyCase::CurrencyOperation, "", "RUR"},
        {"currency-choice error", accounts("30", "10", 60, "RUR"), 2,
         CurrencyCase::CurrencyChoiceError, "USD", "RUR"},
        {"active debit below minus the amount", accounts("11", "50", 199.99), 3, CurrencyCase::None,
         "RUR", "RUR"},
        {"active debit at exactly minus the amount", accounts("11", "20", 200), 0,
         CurrencyCase::None, "RUR", "RUR"},
        {"passive debit", accounts("20", "50", 150), 4, CurrencyCase::None, "RUR", "RUR"},
        {"active credit below the amount", accounts("50", "10", 100.01), 5, CurrencyCase::None,
         "RUR", "RUR"},
        {"active credit at the amount", accounts("50", "10", 100), 0, CurrencyCase::None, "RUR",
         "RUR"},
        {"passive credit", accounts("50", "21", 100), 6, CurrencyCase::None, "RUR", "RUR"},
        {"account numbers compare space-padded", accounts("60", "60 "), 1, CurrencyCase::None, "",
         ""},
        {"an account of neither type is not tested", accounts("60", "10", 10), 0,
         CurrencyCase::None, "RUR", "RUR"},
        {"both USD, operation in RUR", accounts("30", "31", 60, "RUR"), 7, CurrencyCase::None,
         "USD", "USD"},
        {"both accounts missing", accounts("998", "999", 60, "USD"), 7, CurrencyCase::None, "", ""},
        {"currency operation is never tested for overdraft", accounts("31", "10", 1e9, "USD"), 2,
         CurrencyCase::CurrencyOperation, "USD", "RUR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is cleared so that fields set in an earlier case do not carry over into the
        // next one.
        records().JOP.clear();
        c.edit(records().JOP);
        const CheckVerdict v = check(CheckSite::CheckButton);
        EXPECT_EQ(v.result, c.result);
        EXPECT_EQ(v.currency_case, c.refinement);
        EXPECT_EQ(v.debit_currency, c.debit_currency);
        EXPECT_EQ(v.credit_currency, c.credit_currency);
        // A verdict is accepted only with result 0 or with a currency operation, so a
        // currency-choice error is refused.
        EXPECT_EQ(v.accepted(), c.result == 0 || c.refinement == CurrencyCase::CurrencyOperation);
    }
    // None of these checks may record anything in the fixture's boxes_.
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(OperationCheckTest, EveryRequiredFieldGivesResult99AndOnlyTheCheckButtonNeedsADescription) {
    using Edit = std::function<void(dict::JopRecord&)>;
    // The debit is made of spaces and the credit is empty: both count as blank.
    const std::vector<std::pair<const char*, Edit>> cases = {
        {"date", [](dict::JopRecord& op) { op.set_DATE1(0); }},
        {"sign", [](dict::JopRecord& op) { op.set_K_OP(0); }},
        {"debit", [](dict::JopRecord& op) { op.set_DEB("   "); }},
        {"credit", [](dict::JopRecord& op) { op.set_KRE(""); }},
        {"currency", [](dict::JopRecord& op) { op.set_VAL(""); }},
        {"rate", [](dict::JopRecord& op) { op.set_KURS(0); }},
        {"amount", [](dict::JopRecord& op) { op.set_SUMMA_V(0); }},
        {"goods group", [](dict::JopRecord& op) { op.set_K_GTV(0); }},
        {"goods", [](dict::JopRecord& op) { op.set_K_TOV(0); }},
        {"counterparty", [](dict::JopRecord& op) { op.set_K_PRO(0); }},
        {"participant", [](dict::JopRecord& op) { op.set_K_STR(0); }},
    };
    for (const CheckSite site : {CheckSite::CheckButton, CheckSite::PostButton,
                                 CheckSite::UnpostButton, CheckSite::Refresh}) {
        // Each case starts from an operation that passes, so that only the edited field can give
        // 99.
        for (const auto& [name, edit] : cases) {
            SCOPED_TRACE(name);
            records().JOP.clear();
            fill_operation(records().JOP, "50", "10", 60);
            edit(records().JOP);
            EXPECT_EQ(check(site).result, kFieldsMissing);
        }
        // A rouble equivalent of 0 is not tested; a blank description only
        // at the check button.
        records().JOP.clear();
        fill_operation(records().JOP, "50", "10", 60);
        // With the rouble equivalent at 0, the overdraft tests also see a sum of 0, so accounts 50
        // and 10 pass.
        records().JOP.set_SUMMA(0);
        records().JOP.set_NAME("");
        // Only the check button requires JOP:NAME; the other three sites pass with a blank
        // description.
        EXPECT_EQ(check(site).result, site == CheckSite::CheckButton ? kFieldsMissing : 0);
    }
}

// Each overdraft test rounds the balance after posting to its site's step
// before comparing it with zero.
TEST_F(OperationCheckTest, EachSiteRoundsItsOverdraftTestsToItsOwnStep) {
    struct Case {
        CheckSite site;
        int test;              // the result the test gives
        double balance_after;  // the tested account's rouble balance after posting
        bool flagged;
    };
    // Worked at step 0.01: -0.004 rounds to 0 and passes, -0.006 rounds to -0.01 and is flagged.
    // Refresh tests result 3 at 0.1, so -0.04 passes and -0.06 does not.
    const std::vector<Case> cases = {
        {CheckSite::CheckButton, 3, -0.004, false}, {CheckSite::CheckButton, 3, -0.006, true},
        {CheckSite::CheckButton, 4, -0.004, false}, {CheckSite::CheckButton, 5, -0.004, false},
        {CheckSite::CheckButton, 6, -0.006, true},  {CheckSite::CheckButton, 3, 0, false},
        {CheckSite::PostButton, 5, -0.006, true},   {CheckSite::PostButton, 6, -0.004, false},
        {CheckSite::UnpostButton, 5, -0.4, true},   {CheckSite::UnpostButton, 6, -0.4, false},
        {CheckSite::UnpostButton, 6, -0.5, true},   {CheckSite::Refresh, 3, -0.04, false},
        {CheckSite::Refresh, 3, -0.06, true},       {CheckSite::Refresh, 4, -0.4, false},
        {CheckSite::Refresh, 4, -0.5, true},        {CheckSite::Refresh, 5, -0.4, false},
        {CheckSite::Refresh, 5, -0.6, true},        {CheckSite::Refresh, 6, -0.4, false},
        {CheckSite::Refresh, 6, -0.5, true},
    };
    constexpr double kAmount = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "site " << static_cast<int>(c.site) << ", test "
                                          << c.test << ", balance " << c.balance_after);
        // The tested account is "1"; the other one ("2") is of neither type
        // and never tested.
        const bool debit = c.test <= 4;
        Account tested{.nom = "1", .type = (c.test == 3 || c.test == 5) ? "А" : "П"};
        // An active balance is debit minus credit. With a credit of 10.006 the balance is -10.006,
        // and debiting 10 raises it to -0.006.
        if (c.test == 3) tested.krer = kAmount - c.balance_after;
        // A passive balance is credit minus debit, and debiting 10 lowers it back to
        // balance_after.
        if (c.test == 4) tested.krer = c.balance_after + kAmount;
        // Crediting an active account lowers it by 10, from balance_after + 10 down to
        // balance_after.
        if (c.test == 5) tested.debr = c.balance_after + kAmount;
        // Crediting a passive account raises it by 10, from balance_after - 10 up to
        // balance_after.
        if (c.test == 6) tested.krer = c.balance_after - kAmount;
        put_account(tested);
        // Only account "1" can be flagged, so the result names the one test under trial.
        put_account({.nom = "2", .type = "Х"});
        records().JOP.clear();
        fill_operation(records().JOP, debit ? "1" : "2", debit ? "2" : "1", kAmount);
        EXPECT_EQ(check(c.site).result, c.flagged ? c.test : 0);
    }
}

TEST_F(OperationCheckTest, TheCheckChangesNoFileAndLeavesTheAccountBufferAsItWas) {
    const auto image = [this] {
        // The whole account file is read as bytes, so a write of any kind would show up as a
        // difference.
        std::ifstream in(folder_ + "/!sby.tps", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = image();
    records().SBY.clear();
    // Account number 555 is not one the check looks up. A buffer left at the last account fetched
    // would therefore not compare equal.
    records().SBY.set_NOM("555");
    const dict::SbyRecord buffer = records().SBY;
    fill_operation(records().JOP, "50", "10", 60);
    EXPECT_EQ(check(CheckSite::CheckButton).result, 0);
    EXPECT_EQ(records().SBY, buffer);
    EXPECT_EQ(image(), before);
}

// The verdicts are built by hand, so no data folder is needed.
TEST(OperationCheckTexts, EachResultHasTheTextsOfTheCheckButtonAndOfTheRefresh) {
    struct Case {
        int result;
        CurrencyCase refinement;
        const char* check_button;
        const char* refresh;
        bool message2;  // the second line shows the first line's text too
    };
    // Result 1 shows each account number padded to nine characters, separated by two spaces.
    const std::vector<Case> cases = {
        {99, CurrencyCase::None, "Не введены все поля ", "Не введены все поля ", false},
        {1, CurrencyCase::None, "Проводка счета на себя 12345      12345    ",
         "Проводка счета на себя 12345      12345    ", false},
        {2, CurrencyCase::None, "У счетов разные валюты", "У счетов разные валюты", false},
        {3, CurrencyCase::None, "Овердрафт по счету Дебет ???", "3 Овердрафт по счету Дебет ???",
         true},
        {4, CurrencyCase::None, "Овердрафт по счету Дебет ???", "4 Овердрафт по счету Дебет ???",
         true},
        {5, CurrencyCase::None, "Овердрафт по счету Кредит ???", "5 Овердрафт по счету Кредит ???",
         false},
        {6, CurrencyCase::None, "Овердрафт по счету Кредит ???", "6 Овердрафт по счету Кредит ???",
         false},
        {7, CurrencyCase::None, "Ошибка в выборе валюты ???", "Ошибка в выборе валюты ???", false},
        {0, CurrencyCase::None, "Ошибок не обнаружено", "Ошибок в реквизитах нет", false},
        {2, CurrencyCase::CurrencyOperation, "Ошибок нет-Валютная операция !!!",
         "Ошибок нет - Валютная операция!!!", false},
        {2, CurrencyCase::CurrencyChoiceError, "---Ошибки в выборе валют !!!",
         "&&& Ошибки в выборе валют !!!", false},
    };
    // Only result 1 reads the operation, and then only its two account numbers.
    dict::JopRecord op;
    op.set_DEB("12345");
    op.set_KRE("12345");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        CheckVerdict v;
        v.result = c.result;
        v.currency_case = c.refinement;
        // The post and un-post buttons must show exactly the check button's texts.
        for (const CheckSite site :
             {CheckSite::CheckButton, CheckSite::PostButton, CheckSite::UnpostButton}) {
            const CheckTexts t = check_texts(v, site, op);
            EXPECT_EQ(utf8(t.message1), c.check_button);
            EXPECT_EQ(t.message2.has_value(), c.message2);
            if (t.message2) {
                // These texts are shorter than 40 characters, so the second line repeats the first
                // in full.
                EXPECT_EQ(*t.message2, t.message1);
            }
        }
        const CheckTexts t = check_texts(v, CheckSite::Refresh, op);
        EXPECT_EQ(utf8(t.message1), c.refresh);
        EXPECT_EQ(t.message2.has_value(), c.message2);
        if (t.message2) {
            EXPECT_EQ(*t.message2, t.message1);
        }
    }
}

TEST(OperationCheckRefinement, OnlyAResult2WithOneRoubleAccountIsRefined) {
    struct Case {
        int result;
        const char *debit, *credit, *val;
        CurrencyCase expected;
    };
    // An empty currency counts as a non-rouble one: "RUR" against "" is refined, "" against "USD"
    // is not. Results other than 2 are never refined.
    const std::vector<Case> cases = {
        {2, "USD", "RUR", "USD", CurrencyCase::CurrencyOperation},
        {2, "RUR", "EUR", "JPY", CurrencyCase::CurrencyOperation},
        {2, "RUR", "", "GBP", CurrencyCase::CurrencyOperation},
        {2, "USD", "RUR", "RUR", CurrencyCase::CurrencyChoiceError},
        {2, "", "RUR", "RUR", CurrencyCase::CurrencyChoiceError},
        {2, "USD", "EUR", "RUR", CurrencyCase::None},
        {2, "", "USD", "USD", CurrencyCase::None},
        {7, "RUR", "RUR", "USD", CurrencyCase::None},
        {0, "RUR", "RUR", "RUR", CurrencyCase::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.debit << "/" << c.credit << " " << c.val);
        EXPECT_EQ(refine_currencies(c.result, c.debit, c.credit, c.val), c.expected);
    }
}

}  // namespace
}  // namespace fb::journal
