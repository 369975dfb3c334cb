// The operation check: whether the operation in a JOP record may be posted,
// as the operation form asks it at each of its four sites, and the texts the
// form's message lines show for the verdict.
//
// The result is the first rule that fires, in this order:
//   99  a required field is empty: no date, JOP:K_OP 0, JOP:DEB, JOP:KRE or
//       JOP:VAL blank, JOP:KURS, JOP:SUMMA_V, JOP:K_GTV, JOP:K_TOV, JOP:K_PRO
//       or JOP:K_STR 0, and (where the site requires it) JOP:NAME blank; the
//       rouble equivalent is not tested;
//    1  debit and credit are the same account number (even one not in the
//       plan);
//    2  the two accounts' currencies differ (a missing account has an empty
//       currency, so one missing account differs from any found one);
//  3-6  overdraft: the rouble balance the account would have after posting,
//       rounded to the site's step, is below zero (3 debit active, 4 debit
//       passive, 5 credit active, 6 credit passive; an account of another
//       type, or one not found, is never tested);
//    7  the operation's currency differs from the accounts' common one;
//    0  no error.
// Accounts are found by number (SBY:NOM through SBY:key2) with the calling
// thread's SBY file manager; the check changes no file and leaves the
// thread's SBY record buffer as it was.
//
// A result 2 is refined when one of the two account currencies is "RUR": a
// currency operation when JOP:VAL is not "RUR" (the form accepts it), a
// currency-choice error when it is.
//
//   const CheckVerdict v = check_operation(thread_records().JOP, CheckSite::Refresh);
//   const CheckTexts t = check_texts(v, CheckSite::Refresh, thread_records().JOP);
//   message1 = t.message1; if (t.message2) message2 = *t.message2;
#pragma once

#include <optional>
#include <string>

#include "dictionary/records.h"

namespace fb::journal {

// The four places of the operation form that run the check.
enum class CheckSite {
    CheckButton,   // "Проверить": description required, every step 0.01
    PostButton,    // "Провести": every step 0.01
    UnpostButton,  // "Удалить проводку": 0.01, but 1 for result 6
    Refresh,       // the form's refresh: 0.1 for result 3, 1 for results 4 to 6
};

// The rounding step of each overdraft test.
struct OverdraftSteps {
    double debit_active = 0.01;    // result 3
    double debit_passive = 0.01;   // result 4
    double credit_active = 0.01;   // result 5
    double credit_passive = 0.01;  // result 6
};

OverdraftSteps overdraft_steps(CheckSite site);
// Only the check button requires the description (JOP:NAME).
bool description_required(CheckSite site);

// The result numbers.
inline constexpr int kCheckPassed = 0;
inline constexpr int kSameAccount = 1;
inline constexpr int kCurrenciesDiffer = 2;
inline constexpr int kDebitActiveOverdraft = 3;
inline constexpr int kDebitPassiveOverdraft = 4;
inline constexpr int kCreditActiveOverdraft = 5;
inline constexpr int kCreditPassiveOverdraft = 6;
inline constexpr int kCurrencyChoice = 7;
inline constexpr int kFieldsMissing = 99;

// The refinement of a result 2.
enum class CurrencyCase {
    None,                 // any other result, or a plain result 2
    CurrencyOperation,    // one account in "RUR", the operation not in "RUR"
    CurrencyChoiceError,  // one account in "RUR", the operation in "RUR" too
};

struct CheckVerdict {
    int result = kFieldsMissing;
    // SBY:VAL of the debit and credit account as found (3 characters,
    // Windows-1251); empty when the account was not found or the check
    // ended before looking it up (results 99 and 1).
    std::string debit_currency;
    std::string credit_currency;
    CurrencyCase currency_case = CurrencyCase::None;

    bool currency_operation() const { return currency_case == CurrencyCase::CurrencyOperation; }
    bool currency_choice_error() const {
        return currency_case == CurrencyCase::CurrencyChoiceError;
    }
    // What the form accepts for saving: result 0 or a currency operation.
    bool accepted() const { return result == kCheckPassed || currency_operation(); }
};

// The check of `operation` with explicit rules.
CheckVerdict check_operation(const dict::JopRecord& operation, bool require_description,
                             const OverdraftSteps& steps);
// The check as a site runs it.
CheckVerdict check_operation(const dict::JopRecord& operation, CheckSite site);

// The refinement of result 2 from the two account currencies and JOP:VAL
// (each compared as stored, trailing blanks ignored).
CurrencyCase refine_currencies(int result, std::string_view debit_currency,
                               std::string_view credit_currency,
                               std::string_view operation_currency);

// What the message lines show for a verdict (Windows-1251). MESSAGE1 always
// changes; MESSAGE2 only for results 3 and 4 (otherwise it keeps what it
// held). Texts are cut to the lines' widths (60 and 40 characters).
struct CheckTexts {
    std::string message1;
    std::optional<std::string> message2;
};

inline constexpr std::size_t kMessage1Width = 60;
inline constexpr std::size_t kMessage2Width = 40;

// The texts of the check button's and the refresh's columns; the post and
// un-post buttons show the check button's texts (the form then ends their
// message line with its final text). `operation` supplies the two account
// numbers of result 1, all nine characters each.
CheckTexts check_texts(const CheckVerdict& verdict, CheckSite site,
                       const dict::JopRecord& operation);

}  // namespace fb::journal
